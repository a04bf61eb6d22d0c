#pragma once
// Where everything sits on the main panel. The panel is always laid out at
// its design size and the editor scales it as a whole, so these are pure
// functions of the section sizes and the pedal chain order, testable without
// any component.
#include "shell/ChainOrder.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vrig
{

using Bounds = juce::Rectangle<int>;

constexpr int panelWidth = 1440;
constexpr int panelHeight = 780;
constexpr int headerHeight = 46;

// The sixteen sections, in creation order.
enum class SectionId
{
    input,
    output,
    gate,
    compressor,
    drive,
    boost,
    ampHead,
    graphicEq,
    cabinet,
    micA,
    micB,
    postEq,
    modulation,
    delay,
    doubler,
    reverb
};

constexpr int numSections = 16;
constexpr int numPages = 4;
constexpr int numEqBands = 5;

// 0 PEDALS, 1 AMP, 2 CAB & MICS, 3 EFFECTS; -1 for the two sections shown on every page.
int pageOfSection (SectionId section) noexcept;

// The pedal kind (0 gate ... 3 boost) a section holds, or -1.
int pedalKindOfSection (SectionId section) noexcept;

namespace PanelBounds
{
// The header's controls (editor/Header.h lays them out inside).
const Bounds header { 262, 11, 762, 26 };
const Bounds chainStrip { 12, 54, 1416, 50 };
const Bounds speakerView { 12, 112, 330, 278 };
const Bounds responseDisplay { 350, 112, 600, 278 };
const Bounds tunerPanel { 958, 112, 396, 278 };
const Bounds levelMeters { 1362, 116, 66, 270 };
const Bounds pedalArea { 148, 430, 1124, 338 };
const Bounds statusLine { 1036, 6, 392, 34 };
const Bounds latencyLine { 1036, 10, 392, 26 };
} // namespace PanelBounds

Bounds pageButtonBounds (int page) noexcept;

// Where the page hint is drawn: beside the last page button.
Bounds pageHintBounds() noexcept;

// A section's rectangle in panel pixels. The pedal sections stand in chain
// order; an order that is not a permutation of the four kinds is read as the
// default one.
Bounds sectionBounds (SectionId section, const ChainOrder& order) noexcept;

// The part of a section under its title row.
Bounds sectionContentArea (int width, int height) noexcept;

// Fills `columns` columns row by row with cells of equal size.
std::vector<Bounds> layoutGrid (int count, int columns, Bounds area);

// The rectangles of a section's contents for a section of the given size,
// section-relative, in the creation order of its controls:
//   Input: inGain
//   Output: outGain, outWidth, limCeiling, limOn
//   Noise Gate: gateThreshold, gateRelease, gateTrack
//   Compressor: compSustain, compAttack, compLevel, compBlend
//   Drive: drvType, drvDrive, drvTone, drvLevel, drvBlend
//   Boost: bstGain, bstTight, bstTone
//   Amp Head: ampModel, eight knobs of the first row, ampSag, ampBlend,
//             ampBright, ampUltraLo, ampUltraHi, ampMidFreq, ampSource, the capture row,
//             ampCaptureSize
//   Graphic EQ: geq1 ... geq5
//   Cabinet: cabModel, cabLowCut, cabHighCut, micMix
//   Mic A: source, type, position, distance, impulse loader
//   Mic B: source, type, position, distance, polarity pill, impulse loader
//   Post EQ: freq, gain, Q of band 1 ... band 5, then the five band buttons
//   Modulation: modMode, four knobs
//   Delay: dlyMode, dlySync, seven knobs
//   Doubler: five knobs
//   Reverb: revType, eight knobs
std::vector<Bounds> layoutSectionContents (SectionId section, int width, int height);

} // namespace vrig
