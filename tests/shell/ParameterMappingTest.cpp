// Each parameter reaches exactly its own engine setting. The list of
// parameters, the layout, the raw values and the settings snapshot must all
// agree; a parameter inserted or moved in one of them without the others
// would send a value to a neighbour's field, and this test names it.
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

using namespace vrig;

namespace
{
// How a setting is held in the engine struct, and so how many bytes fieldValue decodes and what
// conversion expectedField applies to the parameter's real value. A row with the wrong kind fails
// even when the parameter reaches the right field.
enum class Read
{
    value,
    // Stored as a float fraction: a parameter at 70 is expected as 0.7 in the settings.
    percent,
    flag,
    // Decoded as a 32-bit integer, so a field listed with this kind must be four bytes wide.
    index
};

// One row of the table: a parameter's id and the byte range of the settings it is allowed to
// change.
struct Field
{
    const char* id;
    // Bytes from the start of EngineSettings; the range is half open, from offset up to but not
    // including offset + size.
    size_t offset, size;
    Read read;
};

// The engine field named like its parameter.
#define SAME_NAME(name, read)                                                                                          \
    {                                                                                                                  \
#name, offsetof(EngineSettings, name), sizeof(EngineSettings::name), Read::read                                \
    }
// Band b (from 0) of a post EQ array.
#define EQ_BAND(id, array, b)                                                                                          \
    {                                                                                                                  \
        id, offsetof (EngineSettings, array) + (b) * sizeof (float), sizeof (float), Read::value                       \
    }

// Each parameter is looked up by its id, so a row's place only affects the value movedValue picks
// for it. A new parameter needs a row here, because the test compares the row count with
// numParameters. Bands count from 0: "eq2Gain" is eqGain with b = 1, four bytes past the start of
// that array.
const Field fields[] = {
    SAME_NAME (inGain, value),      SAME_NAME (gateOn, flag),         SAME_NAME (gateThreshold, value),
    SAME_NAME (gateRelease, value), SAME_NAME (gateTrack, flag),      SAME_NAME (compOn, flag),
    SAME_NAME (compSustain, value), SAME_NAME (compAttack, value),    SAME_NAME (compLevel, value),
    SAME_NAME (compBlend, percent), SAME_NAME (drvOn, flag),          SAME_NAME (drvType, index),
    SAME_NAME (drvDrive, value),    SAME_NAME (drvTone, value),       SAME_NAME (drvLevel, value),
    SAME_NAME (drvBlend, percent),  SAME_NAME (bstOn, flag),          SAME_NAME (bstGain, value),
    SAME_NAME (bstTight, value),    SAME_NAME (bstTone, value),       SAME_NAME (ampOn, flag),
    SAME_NAME (ampModel, index),    SAME_NAME (ampGain, value),       SAME_NAME (ampBass, value),
    SAME_NAME (ampMid, value),      SAME_NAME (ampTreble, value),     SAME_NAME (ampPresence, value),
    SAME_NAME (ampDepth, value),    SAME_NAME (ampMaster, value),     SAME_NAME (ampLevel, value),
    SAME_NAME (ampBright, flag),    SAME_NAME (ampSag, percent),      SAME_NAME (ampBlend, percent),
    SAME_NAME (ampMidFreq, index),  SAME_NAME (ampUltraLo, flag),     SAME_NAME (ampUltraHi, flag),
    SAME_NAME (geqOn, flag),        SAME_NAME (geq1, value),          SAME_NAME (geq2, value),
    SAME_NAME (geq3, value),        SAME_NAME (geq4, value),          SAME_NAME (geq5, value),
    SAME_NAME (modOn, flag),        SAME_NAME (modMode, index),       SAME_NAME (modRate, value),
    SAME_NAME (modDepth, percent),  SAME_NAME (modFeedback, percent), SAME_NAME (modMix, percent),
    SAME_NAME (dlyOn, flag),        SAME_NAME (dlyMode, index),       SAME_NAME (dlyTime, value),
    SAME_NAME (dlySync, index),     SAME_NAME (dlyFeedback, percent), SAME_NAME (dlyHp, value),
    SAME_NAME (dlyLp, value),       SAME_NAME (dlyDuck, percent),     SAME_NAME (dlyWidth, percent),
    SAME_NAME (dlyMix, percent),    SAME_NAME (cabOn, flag),          SAME_NAME (cabModel, index),
    SAME_NAME (cabLowCut, value),   SAME_NAME (cabHighCut, value),    SAME_NAME (micASource, index),
    SAME_NAME (micAType, index),    SAME_NAME (micAPos, percent),     SAME_NAME (micADist, value),
    SAME_NAME (micBOn, flag),       SAME_NAME (micBSource, index),    SAME_NAME (micBType, index),
    SAME_NAME (micBPos, percent),   SAME_NAME (micBDist, value),      SAME_NAME (micBInvert, flag),
    SAME_NAME (micMix, percent),    SAME_NAME (eqOn, flag),           EQ_BAND ("eq1Freq", eqFreq, 0),
    EQ_BAND ("eq1Gain", eqGain, 0), EQ_BAND ("eq1Q", eqQ, 0),         EQ_BAND ("eq2Freq", eqFreq, 1),
    EQ_BAND ("eq2Gain", eqGain, 1), EQ_BAND ("eq2Q", eqQ, 1),         EQ_BAND ("eq3Freq", eqFreq, 2),
    EQ_BAND ("eq3Gain", eqGain, 2), EQ_BAND ("eq3Q", eqQ, 2),         EQ_BAND ("eq4Freq", eqFreq, 3),
    EQ_BAND ("eq4Gain", eqGain, 3), EQ_BAND ("eq4Q", eqQ, 3),         EQ_BAND ("eq5Freq", eqFreq, 4),
    EQ_BAND ("eq5Gain", eqGain, 4), EQ_BAND ("eq5Q", eqQ, 4),         SAME_NAME (dblOn, flag),
    SAME_NAME (dblAmount, percent), SAME_NAME (dblDetune, value),     SAME_NAME (dblDelay, value),
    SAME_NAME (dblWidth, percent),  SAME_NAME (dblDrift, percent),    SAME_NAME (revOn, flag),
    SAME_NAME (revType, index),     SAME_NAME (revDecay, value),      SAME_NAME (revPredelay, value),
    SAME_NAME (revSize, percent),   SAME_NAME (revDamp, percent),     SAME_NAME (revLowCut, value),
    SAME_NAME (revDuck, percent),   SAME_NAME (revWidth, percent),    SAME_NAME (revMix, percent),
    SAME_NAME (outGain, value),     SAME_NAME (outWidth, percent),    SAME_NAME (limOn, flag),
    SAME_NAME (limCeiling, value),  SAME_NAME (ampSource, index),     SAME_NAME (ampCaptureSize, percent),
};

#undef SAME_NAME
#undef EQ_BAND

// The snapshot's bytes, from storage zeroed beforehand so that padding
// compares equal between two snapshots.
std::vector<unsigned char> snapshotBytes (RigmontProcessor& p)
{
    // A plain byte array has no alignment of its own, so alignas is needed before a settings
    // object may be built in it.
    alignas (EngineSettings) unsigned char storage[sizeof (EngineSettings)] {};
    auto* settings = new (storage) EngineSettings;
    snapshotSettings (p.getRawParameters().data(), *settings);
    // Copies the whole object, padding included, so the result's indices are the same byte offsets
    // that the table holds.
    return { storage, storage + sizeof (storage) };
}

// The name of the listed field holding a byte of the settings.
std::string fieldAt (size_t byte)
{
    for (const auto& f : fields)
        if (byte >= f.offset && byte < f.offset + f.size)
            return f.id;
    // Padding, or a member that no row lists: the failure message can still say where the stray
    // write landed.
    return "byte " + std::to_string (byte);
}

// Decodes one field from a snapshot as a float, so that all kinds can be compared with
// expectedField. The memcpy calls avoid reading a typed value through a pointer into a byte
// vector.
float fieldValue (const std::vector<unsigned char>& bytes, const Field& f)
{
    switch (f.read)
    {
        case Read::flag:
        {
            bool b;
            std::memcpy (&b, bytes.data() + f.offset, sizeof b);
            return b ? 1.0f : 0.0f;
        }
        case Read::index:
        {
            int32_t i;
            std::memcpy (&i, bytes.data() + f.offset, sizeof i);
            return (float) i;
        }
        // Both are stored as floats and share the read below; the division by 100 belongs to
        // expectedField alone.
        case Read::value:
        case Read::percent: break;
    }
    float v;
    std::memcpy (&v, bytes.data() + f.offset, sizeof v);
    return v;
}

// States the conversion independently of snapshotSettings, from the parameter's value in its own
// units.
float expectedField (float realValue, Read read)
{
    switch (read)
    {
        case Read::value: return realValue;
        case Read::percent: return realValue / 100.0f;
        case Read::flag: return realValue > 0.5f ? 1.0f : 0.0f;
        // Rounds rather than truncates, so a choice that converts to 2.9999 still counts as 3.
        case Read::index: return (float) std::lround (realValue);
    }
    return realValue;
}

// A normalised value away from the parameter's default, different for
// every position in the list: switches flip, choices step to the next item.
float movedValue (const juce::RangedAudioParameter& parameter, int position)
{
    const float current = parameter.getDefaultValue();
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return current > 0.5f ? 0.0f : 1.0f;
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // The step wraps round: with four items, index 3 goes to 0, and index 1 goes to 2, which
        // is 2/3 normalised. The division needs at least two items.
        const int items = choice->choices.size();
        const int next = (choice->getIndex() + 1) % items;
        return (float) next / (float) (items - 1);
    }
    // Runs from 0.15 to just under 0.85, which keeps clear of both ends of the range. A value
    // within 0.05 of the default is mirrored: with a default of 0.2, 0.18 becomes 0.82.
    const float spread = 0.15f + 0.7f * (float) position / (float) numParameters;
    return std::abs (spread - current) > 0.05f ? spread : 1.0f - spread;
}
} // namespace

// Moves one parameter at a time from its default, compares the settings byte by byte with a
// baseline taken at the defaults, and sorts each differing byte into the parameter's own field or
// another's.
TEST (ParameterMapping, EveryParameterMovesItsOwnSettingAndNothingElse)
{
    // Must stop the test here, since the loop indexes the table up to numParameters and would read
    // past the end of a shorter one.
    ASSERT_EQ ((int) std::size (fields), numParameters);

    RigmontProcessor p;
    const auto baseline = snapshotBytes (p);

    for (int position = 0; position < numParameters; ++position)
    {
        const auto& field = fields[position];
        SCOPED_TRACE (field.id);
        auto* parameter = p.getParameterState().getParameter (field.id);
        ASSERT_NE (parameter, nullptr);

        parameter->setValueNotifyingHost (movedValue (*parameter, position));
        // Read back from the parameter instead of computed from the requested value, because a
        // range with steps may snap it.
        const float real = parameter->convertFrom0to1 (parameter->getValue());
        const auto moved = snapshotBytes (p);
        // Restored only after the value and the snapshot are taken, and before any check, so the
        // next parameter starts from the baseline again.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

        bool ownChanged = false;
        std::string othersChanged;
        for (size_t byte = 0; byte < baseline.size(); ++byte)
        {
            if (baseline[byte] == moved[byte])
                continue;
            if (byte >= field.offset && byte < field.offset + field.size)
                ownChanged = true;
            else
            {
                // A float can differ in up to four bytes, so each name is added once. The leading
                // space and the semicolon keep a name from matching inside a longer one, as "byte
                // 1" would in "byte 12".
                const auto other = " " + fieldAt (byte) + ";";
                if (othersChanged.find (other) == std::string::npos)
                    othersChanged += other;
            }
        }
        EXPECT_TRUE (othersChanged.empty()) << "it also moved" << othersChanged;
        EXPECT_TRUE (ownChanged) << "its own setting did not change";

        // A changed field can still hold the wrong value: a percentage stored as 70 instead of 0.7
        // passes the checks above and fails here.
        EXPECT_FLOAT_EQ (fieldValue (moved, field), expectedField (real, field.read));
    }

    // Every parameter went back to its default, and so did every setting.
    EXPECT_EQ (snapshotBytes (p), baseline);
}
