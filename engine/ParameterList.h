/*
 * Expands one macro list twice at compile time, once into the enumerators of an enum and once into
 * an array of their names as text, so that an entry's number and its ID share one position. The
 * small constexpr functions then convert between the three forms: enumerator to position,
 * enumerator to text, and text back to position by a search. Nothing here holds values or changes
 * at run time. An array of raw values handed to snapshotSettings has to follow this same order,
 * because it is indexed by these positions. An added parameter therefore needs one new line in the
 * list, and the enum, the text table and the count follow from it.
 */
#pragma once
// The one list of the rig's parameters, in host order. Everything that maps
// a parameter to a position (the layout, the raw values the audio thread
// snapshots, the renderer's list) takes the position from here by name, so
// inserting or moving a parameter moves every user of it together.
#include <iterator>
#include <string_view>

namespace vrig
{

// X (id) for every parameter; the ID text is the enumerator's name.
#define VRIG_PARAMETER_LIST(X)                                                                                         \
    /* Input */                                                                                                        \
    X (inGain)                                                                                                         \
    /* Noise gate */                                                                                                   \
    X (gateOn)                                                                                                         \
    X (gateThreshold)                                                                                                  \
    X (gateRelease)                                                                                                    \
    X (gateTrack)                                                                                                      \
    /* Compressor */                                                                                                   \
    X (compOn)                                                                                                         \
    X (compSustain)                                                                                                    \
    X (compAttack)                                                                                                     \
    X (compLevel)                                                                                                      \
    X (compBlend)                                                                                                      \
    /* Drive */                                                                                                        \
    X (drvOn)                                                                                                          \
    X (drvType)                                                                                                        \
    X (drvDrive)                                                                                                       \
    X (drvTone)                                                                                                        \
    X (drvLevel)                                                                                                       \
    X (drvBlend)                                                                                                       \
    /* Boost */                                                                                                        \
    X (bstOn)                                                                                                          \
    X (bstGain)                                                                                                        \
    X (bstTight)                                                                                                       \
    X (bstTone)                                                                                                        \
    /* Amp head */                                                                                                     \
    X (ampOn)                                                                                                          \
    X (ampModel)                                                                                                       \
    X (ampGain)                                                                                                        \
    X (ampBass)                                                                                                        \
    X (ampMid)                                                                                                         \
    X (ampTreble)                                                                                                      \
    X (ampPresence)                                                                                                    \
    X (ampDepth)                                                                                                       \
    X (ampMaster)                                                                                                      \
    X (ampLevel)                                                                                                       \
    X (ampBright)                                                                                                      \
    X (ampSag)                                                                                                         \
    X (ampBlend)                                                                                                       \
    X (ampMidFreq)                                                                                                     \
    X (ampUltraLo)                                                                                                     \
    X (ampUltraHi)                                                                                                     \
    /* Graphic EQ */                                                                                                   \
    X (geqOn)                                                                                                          \
    X (geq1)                                                                                                           \
    X (geq2)                                                                                                           \
    X (geq3)                                                                                                           \
    X (geq4)                                                                                                           \
    X (geq5)                                                                                                           \
    /* Modulation */                                                                                                   \
    X (modOn)                                                                                                          \
    X (modMode)                                                                                                        \
    X (modRate)                                                                                                        \
    X (modDepth)                                                                                                       \
    X (modFeedback)                                                                                                    \
    X (modMix)                                                                                                         \
    /* Delay */                                                                                                        \
    X (dlyOn)                                                                                                          \
    X (dlyMode)                                                                                                        \
    X (dlyTime)                                                                                                        \
    X (dlySync)                                                                                                        \
    X (dlyFeedback)                                                                                                    \
    X (dlyHp)                                                                                                          \
    X (dlyLp)                                                                                                          \
    X (dlyDuck)                                                                                                        \
    X (dlyWidth)                                                                                                       \
    X (dlyMix)                                                                                                         \
    /* Cabinet and microphones */                                                                                      \
    X (cabOn)                                                                                                          \
    X (cabModel)                                                                                                       \
    X (cabLowCut)                                                                                                      \
    X (cabHighCut)                                                                                                     \
    X (micASource)                                                                                                     \
    X (micAType)                                                                                                       \
    X (micAPos)                                                                                                        \
    X (micADist)                                                                                                       \
    X (micBOn)                                                                                                         \
    X (micBSource)                                                                                                     \
    X (micBType)                                                                                                       \
    X (micBPos)                                                                                                        \
    X (micBDist)                                                                                                       \
    X (micBInvert)                                                                                                     \
    X (micMix)                                                                                                         \
    /* Post EQ */                                                                                                      \
    X (eqOn)                                                                                                           \
    X (eq1Freq)                                                                                                        \
    X (eq1Gain)                                                                                                        \
    X (eq1Q)                                                                                                           \
    X (eq2Freq)                                                                                                        \
    X (eq2Gain)                                                                                                        \
    X (eq2Q)                                                                                                           \
    X (eq3Freq)                                                                                                        \
    X (eq3Gain)                                                                                                        \
    X (eq3Q)                                                                                                           \
    X (eq4Freq)                                                                                                        \
    X (eq4Gain)                                                                                                        \
    X (eq4Q)                                                                                                           \
    X (eq5Freq)                                                                                                        \
    X (eq5Gain)                                                                                                        \
    X (eq5Q)                                                                                                           \
    /* Doubler */                                                                                                      \
    X (dblOn)                                                                                                          \
    X (dblAmount)                                                                                                      \
    X (dblDetune)                                                                                                      \
    X (dblDelay)                                                                                                       \
    X (dblWidth)                                                                                                       \
    X (dblDrift)                                                                                                       \
    /* Reverb */                                                                                                       \
    X (revOn)                                                                                                          \
    X (revType)                                                                                                        \
    X (revDecay)                                                                                                       \
    X (revPredelay)                                                                                                    \
    X (revSize)                                                                                                        \
    X (revDamp)                                                                                                        \
    X (revLowCut)                                                                                                      \
    X (revDuck)                                                                                                        \
    X (revWidth)                                                                                                       \
    X (revMix)                                                                                                         \
    /* Output */                                                                                                       \
    X (outGain)                                                                                                        \
    X (outWidth)                                                                                                       \
    X (limOn)                                                                                                          \
    X (limCeiling)                                                                                                     \
    /* Captures: appended last, so that every earlier position stays */                                                \
    X (ampSource)                                                                                                      \
    X (ampCaptureSize)

// No enumerator has an initialiser, so the values run from 0 upward without gaps, which is what
// lets them serve directly as array positions: inGain is 0, gateOn 1, compOn 5 and the last entry,
// ampCaptureSize, 110. An entry inserted in the middle raises every later value by one, so code
// must name the enumerator and not write its number. The enum is scoped, which keeps short names
// such as geq1 out of the namespace and stops a Param from turning into an int unnoticed; toIndex
// does that step.
enum class Param : int
{
// Turns X (inGain) into "inGain,". The comma belongs to the helper because the list itself has no
// separators; the one left after the last entry is legal in an enum and in an array initialiser
// alike. The helper is undefined straight after use, so it does not leak into the files that
// include this header.
#define VRIG_PARAMETER_ENUMERATOR(id) id,
    // The helper is passed by name, without arguments, and is expanded only when the list's body
    // is scanned again with X replaced. The whole list is a single logical line joined by
    // backslashes, and that joining happens before comments are removed. Group headings inside it
    // must therefore be block comments: a double-slash comment would swallow every entry after it.
    // Each line but the last needs its backslash too, or the macro ends there and the remaining
    // entries fall outside it.
    VRIG_PARAMETER_LIST (VRIG_PARAMETER_ENUMERATOR)
#undef VRIG_PARAMETER_ENUMERATOR
};

// Built from the same list as Param, so element i is the text of the enumerator with value i; the
// two must keep coming from the one macro for toIndex to be a valid subscript here. The # operator
// takes the spelling of the entry as it stands, so the text matches the name letter for letter,
// capitals included. Renaming an entry thus changes its ID as well, and a lookup of the old text
// then finds nothing. The elements point to string literals, which live as long as the program and
// need no freeing. Being inline, the array is one object shared by all files that include the
// header.
inline constexpr const char* parameterIds[] = {
#define VRIG_PARAMETER_ID_TEXT(id) #id,
    VRIG_PARAMETER_LIST (VRIG_PARAMETER_ID_TEXT)
#undef VRIG_PARAMETER_ID_TEXT
};

// Counted from the text table, so it grows with the list and needs no upkeep: 111 entries now,
// with valid positions 0 to 110. The count is kept out of Param on purpose of type: each
// enumerator stays a real parameter, and a switch over Param has no extra case to handle. The cast
// brings the unsigned size to int, the type used for positions throughout, so that loops compare
// like with like.
constexpr int numParameters = (int) std::size (parameterIds);

// A scoped enum needs this explicit cast. A listed enumerator gives a position from 0 to
// numParameters - 1, for example 10 for Param::drvOn. There is no range check: a Param made by
// casting some other int comes out as that same int.
constexpr int toIndex (Param p) noexcept { return static_cast<int> (p); }
// Goes through the position into the text table: Param::drvType is 11, and element 11 is
// "drvType". The subscript is unchecked, so p has to be a listed enumerator; a value outside the
// list is rejected by the compiler in a constant expression but is undefined behaviour at run
// time. For listed parameters findParameterIndex is the inverse and returns toIndex (p) again.
constexpr const char* parameterId (Param p) noexcept { return parameterIds[toIndex (p)]; }

// The position of a parameter ID, or -1 for an unknown one.
constexpr int findParameterIndex (std::string_view id) noexcept
{
    // A plain scan in list order, up to 111 comparisons for an ID near the end or an unknown one,
    // so a caller that needs a position repeatedly does better to keep it. Each comparison covers
    // the full length and is case-sensitive: "geq" does not match "geq1". For "gateOn" the scan
    // fails at 0 against "inGain" and returns 1. The first match is the only one, since a name
    // listed twice would already fail to compile as a repeated enumerator.
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterIds[i])
            return i;
    // Reached when no entry matched, for example for "GateOn" with its wrong capital or for an
    // empty id. As -1 lies outside the valid positions it cannot be confused with inGain at 0, but
    // it is not a usable subscript: test for it before indexing an array or casting the result to
    // Param.
    return -1;
}

} // namespace vrig
