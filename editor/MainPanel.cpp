/*
 * Builds the editor's main panel and keeps it in step with the processor. The constructor makes
 * one section per row of a static table, fills them with controls bound to parameters by id, and
 * hands over to layoutPanel, which pairs controls with layout cells purely by index, so the order
 * of adding is the order on screen. tick then polls the processor, forwards levels and messages,
 * disables controls that have no effect, and lays the panel out again when the chain order
 * changes. Controls carry their parameter id as component ID, and tooltips, MIDI learn and the
 * inert rules find them through it. The sections of all pages exist from the start; changing page
 * only changes which are visible.
 */
#include "editor/MainPanel.h"

#include "editor/AudioStatus.h"
#include "editor/Choice.h"
#include "editor/DrawingHelpers.h"
#include "editor/Fader.h"
#include "editor/InertControls.h"
#include "editor/Knob.h"
#include "editor/MicFiles.h"
#include "editor/Palette.h"
#include "editor/ParamPill.h"
#include "editor/StatusText.h"
#include "engine/AmpModels.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
// One row of the section table. Text fields are compared as strings, so an absent value is written
// as "" and not as a null pointer; only shortTitle may be left out of a row.
struct SectionInfo
{
    const char* title;
    const char* enableId; // empty: no power switch
    juce::Colour accent;
    const char* key;             // empty: not reachable from the chain strip
    const char* shortTitle = ""; // drawn when the title does not fit its card
};

// The section number is used directly as the row index, so the rows must stay in the order of
// SectionId. A surplus row fails to compile, but a missing one would leave the last entry with
// null texts.
const SectionInfo& sectionInfo (SectionId section)
{
    static const SectionInfo table[numSections] {
        { "Input", "", Palette::teal, "input" },
        { "Output", "", Palette::teal, "output" },
        { "Noise Gate", "gateOn", Palette::teal, "p0" },
        { "Compressor", "compOn", Palette::blue, "p1" },
        { "Drive", "drvOn", Palette::yellow, "p2" },
        { "Boost", "bstOn", Palette::red, "p3" },
        { "Amp Head", "ampOn", Palette::amber, "amp" },
        { "Graphic EQ (Loop)", "geqOn", Palette::amber, "geq" },
        { "Cabinet", "cabOn", Palette::teal, "cab" },
        { "Mic A", "", Palette::teal, "" },
        { "Mic B", "micBOn", Palette::violet, "" },
        { "Post EQ", "eqOn", Palette::amber, "eq" },
        { "Modulation (Loop)", "modOn", Palette::blue, "mod", "Mod (Loop)" },
        { "Delay (Loop)", "dlyOn", Palette::yellow, "delay" },
        { "Doubler", "dblOn", Palette::violet, "doubler" },
        { "Reverb", "revOn", Palette::teal, "reverb" },
    };
    return table[(size_t) section];
}

// Compared with the rounded value of the ampModel parameter, so it has to follow that model if the
// list of models is reordered.
constexpr int ampModelWithSwitches = 5; // the bass amp with ULTRA LO/HI and the mid sweep
// Counted down once per tick. At 60 ticks a second, 360 keeps a message up for six seconds.
constexpr int statusShowTicks = 360;
// Buttons with the same non-zero group id under one parent switch each other off. The number
// itself only has to differ from other groups in this panel.
constexpr int pageRadioGroup = 77;

// The position in this list is the page number used by selectPage, pageHints and the stored last
// page. The texts double as component IDs of the page buttons.
const char* const pageNames[numPages] { "PEDALS", "AMP", "CAB & MICS", "EFFECTS" };
const char* const bandNames[numEqBands] { "LOW", "L-MID", "MID", "H-MID", "HIGH" };

// The id is matched against component IDs by findControl, so a section's power switch can be named
// here as well as a knob.
struct Tip
{
    const char* id;
    const char* text;
};

// Applied once, after all controls exist. An id that matches no control is skipped silently.
// ampModel has no row because watchAmpModel writes its tooltip whenever the model changes.
const Tip controlTooltips[] {
    { "inGain", "Input gain: aim for DI peaks around -12 to -6 dBFS (watch the IN meter)" },
    { "gateTrack",
      "Tracking gate: the gate listens to the clean input but also closes after the amp, removing its hiss" },
    { "drvType",
      "Screamer: mid-hump overdrive, the classic metal boost. Distortion: op-amp hard clipping. Fuzz: saturated wall "
      "of fuzz. Bass Drive: distorts the highs, keeps the lows clean" },
    { "bstTight", "Cuts the low end before the amp so palm mutes stay tight" },
    { "ampMaster", "Master: how hard the power amp is driven (power tube saturation and sag)" },
    { "ampDepth", "Resonance / depth: low end bump from the power amp's feedback loop" },
    { "ampSag", "Power supply sag: compression and bloom when you dig in" },
    { "ampBlend",
      "Blends in the clean low end (below ~180 Hz) under the amp: keeps bass tight and full when distorted" },
    { "micMix", "Blend between mic A and mic B (when mic B is on)" },
    { "micBInvert", "Flip mic B's polarity (try it when the two mics sound thin together)" },
    { "dlySync", "Sync the delay to the host tempo (Free = use the Time knob)" },
    { "dlyDuck", "Ducking: echoes get quieter while you play and bloom in the gaps" },
    { "dblAmount", "Doubler: fakes a second, double-tracked take panned wide (the classic rhythm wall)" },
    { "ampSource",
      "Model: the amp head above. Capture: the loaded neural capture plays in its place; the pedals, EQs, "
      "cabinet and effects stay around it" },
    { "ampCaptureSize",
      "For a capture made in several sizes (A2, slimmable captures): smaller sizes take less CPU, 100 % plays the "
      "full capture" },
};

// A null control is allowed: dynamic_cast of null gives null, so every branch fails and nothing
// happens. Knob, Fader and Choice are wrappers that take the tooltip through their own method;
// other component types are ignored.
void setControlTooltip (juce::Component* control, const juce::String& text)
{
    if (auto* knob = dynamic_cast<Knob*> (control))
        knob->setTooltip (text);
    else if (auto* fader = dynamic_cast<Fader*> (control))
        fader->setTooltip (text);
    else if (auto* choice = dynamic_cast<Choice*> (control))
        choice->setTooltip (text);
    else if (auto* button = dynamic_cast<juce::Button*> (control))
        button->setTooltip (text);
}

// Buttons are not in the list, so pills and the EQ band buttons keep full opacity when their
// section is switched off.
bool isDimmable (juce::Component* child)
{
    return dynamic_cast<Knob*> (child) != nullptr || dynamic_cast<Choice*> (child) != nullptr
        || dynamic_cast<Fader*> (child) != nullptr || dynamic_cast<IrLoader*> (child) != nullptr
        || dynamic_cast<CaptureLoader*> (child) != nullptr;
}
} // namespace

// Indexed by currentPage in paint, so the order must match pageNames.
const char* const MainPanel::pageHints[numPages] {
    "Pedals run in the order of the chain strip - drag the pedal tiles to reorder",
    "Knobs go 0-10 like on the amp. The graphic EQ sits in the effects loop",
    "Drag the mics on the speaker. Load your own IRs per mic slot",
    "Modulation and delay are in the loop; doubler and reverb come after the cab",
};

// The order of steps matters. Sections come first because controls are parented to them, controls
// before tooltips and dimming, and setSize last because it triggers the first layout. The lookup
// given to midiLearn goes through findControl, which dereferences every section, so it must not be
// called before buildSections has run.
MainPanel::MainPanel (RigmontProcessor& p)
    : processor (p),
      parameters (p.getParameterState()),
      midiLearn (p.getMidiControl(), p, [this] (const juce::String& id) { return findControl (id); })
{
    setTitle ("Velmor-Rigmont");
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // These point at the live parameter values, so each tick can read them without a lookup by
    // name. An unknown id gives null, which the watch methods test for.
    ampModelValue = parameters.getRawParameterValue ("ampModel");
    delaySyncValue = parameters.getRawParameterValue ("dlySync");
    ampSourceValue = parameters.getRawParameterValue ("ampSource");

    // Header and displays.
    chainStrip.setTooltip (
        "Click a stage to edit it, click its dot to switch it on/off, drag the pedals to change their order");
    speakerView.setTooltip ("Drag a mic across the speaker (centre = bright, edge = dark). Mouse wheel or the rail on "
                            "the right sets the distance");

    header.getPresetBar().onMessage = [this] (juce::Component& about, const juce::String& message) {
        showNoteBeside (about, message);
    };
    header.midiMenu = [this] { return midiLearn.bindingsMenu(); };
    // The page is selected before the flash so that the section is already visible when it lights
    // up.
    chainStrip.onStageClicked = [this] (int page, const juce::String& key) {
        selectPage (page);
        flashSection (key);
    };
    // A drag in the strip is laid out at once. Order changes from elsewhere are caught in tick, by
    // comparison with lastChainOrder.
    chainStrip.onOrderChanged = [this] { layoutPanel(); };
    responseDisplay.onBandSelected = [this] (int band) { selectEqBand (band); };
    // The response display shows the real cabinet even before audio runs
    // (a standalone without an audio device, a host yet to prepare).
    processor.getCabinetImpulses().requestResponseCurve();

    for (auto* c : std::initializer_list<juce::Component*> { &header, &chainStrip, &speakerView, &responseDisplay,
                                                             &tunerPanel, &levelMeters })
        addAndMakeVisible (c);

    for (int i = 0; i < numPages; ++i)
    {
        auto& button = pageButtons[(size_t) i];
        button = std::make_unique<PillButton> (pageNames[i], Palette::teal);
        button->setComponentID (pageNames[i]);
        button->setRadioGroupId (pageRadioGroup);
        button->setClickingTogglesState (true);
        button->onClick = [this, i] { selectPage (i); };
        addAndMakeVisible (*button);
    }

    buildSections();
    buildControls();

    for (auto& tip : controlTooltips)
        setControlTooltip (findControl (tip.id), tip.text);

    // Sections with an empty key, Mic A and Mic B, are left out, so findSectionByKey never returns
    // them.
    for (int i = 0; i < numSections; ++i)
        if (auto key = juce::String (sectionInfo ((SectionId) i).key); key.isNotEmpty())
            sectionsByKey[key] = sections[(size_t) i].get();

    // Sections without a power switch are skipped: they have no off state to show. The first
    // applyDimming call covers a section that is already off when the editor opens.
    for (int i = 0; i < numSections; ++i)
    {
        const auto id = (SectionId) i;
        if (sections[(size_t) i]->getPowerButton() != nullptr)
        {
            sections[(size_t) i]->onToggle = [this, id] { applyDimming (id); };
            applyDimming (id);
        }
    }

    // The MIDI badges over every card, and a note beside any control over them.
    addAndMakeVisible (midiLearn);
    addChildComponent (fileNote);

    // Inert controls look inert from the first paint, not from the first tick.
    watchAmpModel();
    watchMicSources();
    updateDelayTime();

    // addControl made the knobs of every band visible, and this hides all but one band's set.
    // Without it the sets would all show at once.
    selectEqBand (2);
    // A reopened editor shows the page the player left, like its size.
    selectPage (processor.getLastEditorPage());
    // The change from zero size calls resized and so layoutPanel, which needs every section,
    // button and loader to exist. It also records the chain order, so the first tick does not lay
    // out again unless the order changed meanwhile.
    setSize (panelWidth, panelHeight);
}

MainPanel::~MainPanel() = default;

// Sections are added hidden, so none appears before its page is chosen; selectPage later decides
// the visibility of each one.
void MainPanel::buildSections()
{
    for (int i = 0; i < numSections; ++i)
    {
        const auto& info = sectionInfo ((SectionId) i);
        auto& section = sections[(size_t) i];
        section = std::make_unique<Section> (info.title, &parameters, info.enableId, info.accent);
        section->setShortTitle (info.shortTitle);
        section->setComponentID (info.title);
        // The power switch takes the id of its parameter, which is how findControl reaches it even
        // though it is not among ownedControls.
        if (auto* power = section->getPowerButton())
            power->setComponentID (info.enableId);
        addChildComponent (*section);
    }
    getSection (SectionId::input).setVisible (true);
    getSection (SectionId::output).setVisible (true);
}

// Ownership goes to ownedControls, while the section's list keeps a plain pointer that stays valid
// because the object itself never moves. The place in that list decides which layout cell the
// control gets.
void MainPanel::addControl (SectionId section, std::unique_ptr<juce::Component> control, const juce::String& id)
{
    control->setComponentID (id);
    getSection (section).addAndMakeVisible (*control);
    sectionControls[(size_t) section].push_back (control.get());
    // Must stay last: after the move the local pointer is empty, and the lines above still use it.
    ownedControls.push_back (std::move (control));
}

// Within a section, the order of these calls has to match the cells from layoutSectionContents.
// Inserting a control in the middle shifts all later ones by one cell unless the layout gets a
// cell in the same place.
void MainPanel::buildControls()
{
    auto& tree = parameters;
    // Returns the new knob so that the EQ code below can remember the three knobs of each band;
    // other callers ignore the result.
    const auto knob = [&] (SectionId s, const char* id, const char* caption, juce::Colour colour,
                           bool bipolar = false) {
        addControl (s, std::make_unique<Knob> (tree, id, caption, colour, bipolar), id);
        return sectionControls[(size_t) s].back();
    };
    const auto fader = [&] (SectionId s, const char* id, const char* caption, juce::Colour colour) {
        addControl (s, std::make_unique<Fader> (tree, id, caption, colour), id);
    };
    const auto choice = [&] (SectionId s, const char* id, const char* caption = "") {
        addControl (s, std::make_unique<Choice> (tree, id, caption), id);
    };
    const auto pill = [&] (SectionId s, const char* id, const juce::String& text, juce::Colour colour) {
        addControl (s, std::make_unique<ParamPill> (tree, id, text, colour), id);
    };

    using S = SectionId;
    knob (S::input, "inGain", "Gain", Palette::teal, true);

    knob (S::output, "outGain", "Gain", Palette::teal, true);
    knob (S::output, "outWidth", "Width", Palette::teal);
    knob (S::output, "limCeiling", "Ceiling", Palette::red);
    pill (S::output, "limOn", "LIMIT", Palette::red);

    knob (S::gate, "gateThreshold", "Threshold", Palette::amber);
    knob (S::gate, "gateRelease", "Release", Palette::teal);
    pill (S::gate, "gateTrack", "TRACK AMP", Palette::teal);

    knob (S::compressor, "compSustain", "Sustain", Palette::blue);
    knob (S::compressor, "compAttack", "Attack", Palette::blue);
    knob (S::compressor, "compLevel", "Level", Palette::blue, true);
    knob (S::compressor, "compBlend", "Blend", Palette::blue);

    choice (S::drive, "drvType");
    knob (S::drive, "drvDrive", "Drive", Palette::yellow);
    knob (S::drive, "drvTone", "Tone", Palette::yellow);
    knob (S::drive, "drvLevel", "Level", Palette::yellow, true);
    knob (S::drive, "drvBlend", "Blend", Palette::yellow);

    knob (S::boost, "bstGain", "Gain", Palette::red);
    knob (S::boost, "bstTight", "Tight", Palette::red);
    knob (S::boost, "bstTone", "Tone", Palette::red, true);

    choice (S::ampHead, "ampModel");
    knob (S::ampHead, "ampGain", "Gain", Palette::red);
    knob (S::ampHead, "ampBass", "Bass", Palette::amber);
    knob (S::ampHead, "ampMid", "Middle", Palette::amber);
    knob (S::ampHead, "ampTreble", "Treble", Palette::amber);
    knob (S::ampHead, "ampPresence", "Presence", Palette::amber);
    knob (S::ampHead, "ampDepth", "Resonance", Palette::amber);
    knob (S::ampHead, "ampMaster", "Master", Palette::red);
    knob (S::ampHead, "ampLevel", "Output", Palette::teal, true);
    knob (S::ampHead, "ampSag", "Sag", Palette::amber);
    knob (S::ampHead, "ampBlend", "Clean Blend", Palette::teal);
    pill (S::ampHead, "ampBright", "BRIGHT", Palette::amber);
    pill (S::ampHead, "ampUltraLo", "ULTRA LO", Palette::amber);
    pill (S::ampHead, "ampUltraHi", "ULTRA HI", Palette::amber);
    choice (S::ampHead, "ampMidFreq", "Mid Freq");
    choice (S::ampHead, "ampSource");
    // The loader belongs to its own member and not to ownedControls, so it is parented and listed
    // by hand here, and findControl does not see it. Its cell falls between ampSource and
    // ampCaptureSize.
    captureLoader = std::make_unique<CaptureLoader> (processor);
    captureLoader->onMessage = [this] (const juce::String& message) { showNoteBeside (*captureLoader, message); };
    getSection (S::ampHead).addAndMakeVisible (*captureLoader);
    sectionControls[(size_t) S::ampHead].push_back (captureLoader.get());
    knob (S::ampHead, "ampCaptureSize", "Capture Size", Palette::teal);

    fader (S::graphicEq, "geq1", "80", Palette::amber);
    fader (S::graphicEq, "geq2", "240", Palette::amber);
    fader (S::graphicEq, "geq3", "750", Palette::amber);
    fader (S::graphicEq, "geq4", "2.2k", Palette::amber);
    fader (S::graphicEq, "geq5", "6.6k", Palette::amber);

    choice (S::cabinet, "cabModel");
    knob (S::cabinet, "cabLowCut", "Low Cut", Palette::teal);
    knob (S::cabinet, "cabHighCut", "High Cut", Palette::teal);
    knob (S::cabinet, "micMix", "Mic Blend", Palette::violet);

    // Slot 0 gives the ids micASource, micAType, micAPos and micADist; slot 1 gives the micB ones
    // plus micBInvert. Mic B therefore has one more cell, ahead of its file loader. Each id is a
    // temporary string that dies when the statement ends, so nothing may hold on to the raw
    // pointer.
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto s = slot == 0 ? S::micA : S::micB;
        const juce::String mic = slot == 0 ? "micA" : "micB";
        const auto colour = slot == 0 ? Palette::teal : Palette::violet;
        choice (s, (mic + "Source").toRawUTF8());
        choice (s, (mic + "Type").toRawUTF8());
        knob (s, (mic + "Pos").toRawUTF8(), "Position", colour);
        knob (s, (mic + "Dist").toRawUTF8(), "Distance", colour);
        // Character 0x00d8 is the slashed O, the customary sign for a polarity switch.
        if (slot == 1)
            pill (s, "micBInvert", juce::String::charToString ((juce::juce_wchar) 0x00d8), Palette::violet);

        // Owned by irLoaders, so findControl does not find it. The callback holds a plain pointer
        // to the loader, which is valid whenever it runs because the loader owns the callback.
        auto& loader = irLoaders[(size_t) slot];
        loader = std::make_unique<IrLoader> (processor, slot);
        loader->onMessage = [this, l = loader.get()] (const juce::String& message) { showNoteBeside (*l, message); };
        getSection (s).addAndMakeVisible (*loader);
        sectionControls[(size_t) s].push_back (loader.get());
    }

    // Band 0 gives eq1Freq, eq1Gain and eq1Q. The first and last bands are shelves, so their Q
    // knob is captioned Slope although the parameter id still ends in Q.
    for (int band = 0; band < numEqBands; ++band)
    {
        const juce::String prefix = "eq" + juce::String (band + 1);
        const bool shelf = band == 0 || band == numEqBands - 1;
        // Items in a braced list are evaluated left to right, which guarantees that the knobs are
        // added as Freq, Gain, Q. Ordinary function arguments would not promise that order, and
        // the layout cells depend on it.
        eqBandKnobs[(size_t) band] = { knob (S::postEq, (prefix + "Freq").toRawUTF8(), "Freq", Palette::amber),
                                       knob (S::postEq, (prefix + "Gain").toRawUTF8(), "Gain", Palette::amber, true),
                                       knob (S::postEq, (prefix + "Q").toRawUTF8(), shelf ? "Slope" : "Q",
                                             Palette::amber) };
    }
    // A second loop, so that the buttons take the cells after all the band knobs and not between
    // them.
    for (int band = 0; band < numEqBands; ++band)
    {
        auto& button = eqBandButtons[(size_t) band];
        button = std::make_unique<PillButton> (bandNames[band], Palette::amber);
        button->setComponentID (bandNames[band]);
        button->onClick = [this, band] { selectEqBand (band); };
        getSection (S::postEq).addAndMakeVisible (*button);
        sectionControls[(size_t) S::postEq].push_back (button.get());
    }

    choice (S::modulation, "modMode");
    knob (S::modulation, "modRate", "Rate", Palette::blue);
    knob (S::modulation, "modDepth", "Depth", Palette::blue);
    knob (S::modulation, "modFeedback", "Feedback", Palette::blue);
    knob (S::modulation, "modMix", "Mix", Palette::blue);

    choice (S::delay, "dlyMode");
    choice (S::delay, "dlySync");
    knob (S::delay, "dlyTime", "Time", Palette::yellow);
    knob (S::delay, "dlyFeedback", "Feedback", Palette::yellow);
    knob (S::delay, "dlyHp", "Low Cut", Palette::yellow);
    knob (S::delay, "dlyLp", "High Cut", Palette::yellow);
    knob (S::delay, "dlyDuck", "Duck", Palette::yellow);
    knob (S::delay, "dlyWidth", "Width", Palette::yellow);
    knob (S::delay, "dlyMix", "Level", Palette::yellow);

    knob (S::doubler, "dblAmount", "Amount", Palette::violet);
    knob (S::doubler, "dblDetune", "Detune", Palette::violet);
    knob (S::doubler, "dblDelay", "Delay", Palette::violet);
    knob (S::doubler, "dblWidth", "Width", Palette::violet);
    knob (S::doubler, "dblDrift", "Humanize", Palette::violet);

    choice (S::reverb, "revType");
    knob (S::reverb, "revDecay", "Decay", Palette::teal);
    knob (S::reverb, "revPredelay", "Pre-Delay", Palette::teal);
    knob (S::reverb, "revSize", "Size", Palette::teal);
    knob (S::reverb, "revDamp", "Damping", Palette::teal);
    knob (S::reverb, "revLowCut", "Low Cut", Palette::teal);
    knob (S::reverb, "revDuck", "Duck", Palette::teal);
    knob (S::reverb, "revWidth", "Width", Palette::teal);
    knob (S::reverb, "revMix", "Level", Palette::teal);
}

// Gives null for an unknown or empty key, since only non-empty keys are registered. Callers have
// to test the result.
Section* MainPanel::findSectionByKey (const juce::String& key) const
{
    const auto found = sectionsByKey.find (key);
    return found != sectionsByKey.end() ? found->second : nullptr;
}

// Searches the owned controls first, then the power switches: "gateThreshold" is found in the
// first loop, "gateOn" in the second. The file loaders and EQ band buttons are in neither list and
// give null. Every section must exist, because the second loop dereferences each one.
juce::Component* MainPanel::findControl (const juce::String& parameterId) const
{
    for (auto& control : ownedControls)
        if (control->getComponentID() == parameterId)
            return control.get();
    for (auto& section : sections)
        if (auto* power = section->getPowerButton(); power != nullptr && power->getComponentID() == parameterId)
            return power;
    return nullptr;
}

//==============================================================================
void MainPanel::selectPage (int page)
{
    // A note is about a control on the page being left.
    if (juce::jlimit (0, numPages - 1, page) != currentPage)
        fileNote.dismiss();
    // A page number out of range, such as one from the stored setting, lands on the nearest valid
    // page, so currentPage can index pageHints and pageButtons without a further check.
    currentPage = juce::jlimit (0, numPages - 1, page);
    processor.setLastEditorPage (currentPage);
    // Without notification, because the buttons' onClick calls this method again.
    for (int i = 0; i < numPages; ++i)
        pageButtons[(size_t) i]->setToggleState (i == currentPage, juce::dontSendNotification);

    for (int i = 0; i < numSections; ++i)
    {
        // A negative page means the section belongs to every page and stays visible.
        const int sectionPage = pageOfSection ((SectionId) i);
        sections[(size_t) i]->setVisible (sectionPage < 0 || sectionPage == currentPage);
    }
    // The hint line is painted by the panel itself, so it needs its own repaint; sections repaint
    // when their visibility changes.
    repaint (pageHintBounds());
}

// Reached from the band buttons and from a click in the response display, and it brings both into
// line. Only visibility changes: the hidden knobs keep their bounds and their parameters.
void MainPanel::selectEqBand (int band)
{
    selectedBand = juce::jlimit (0, numEqBands - 1, band);
    for (int k = 0; k < numEqBands; ++k)
    {
        eqBandButtons[(size_t) k]->setToggleState (k == selectedBand, juce::dontSendNotification);
        for (auto* knob : eqBandKnobs[(size_t) k])
            knob->setVisible (k == selectedBand);
    }
    responseDisplay.setSelectedBand (selectedBand);
    responseDisplay.repaint();
}

// A new message replaces the one showing and restarts the full time. tick repaints the header
// again when the count reaches zero, which brings the latency line back.
void MainPanel::showStatus (const juce::String& message)
{
    statusMessage = message;
    statusTicks = statusShowTicks;
    repaintHeader();
}

// Only sets the starting state; animateFlash, called from tick, does the drawing. The same key
// again restarts the fade from full without going dark first. An unknown key is harmless: the
// level fades with no section to show it.
void MainPanel::flashSection (const juce::String& key)
{
    // Only one section flashes at a time: the one flashing before goes dark now.
    if (auto* previous = findSectionByKey (highlightKey); previous != nullptr && key != highlightKey)
        previous->setHighlight (0.0f);
    highlightKey = key;
    highlightLevel = 1.0f;
}

void MainPanel::applyDimming (SectionId id)
{
    auto& section = getSection (id);
    const float alpha = section.isOn() ? 1.0f : 0.5f;
    // A disabled control keeps the alpha of the rule that disabled it (amp
    // model, delay sync), so it never looks usable while inert.
    for (auto* child : section.getChildren())
        if (isDimmable (child) && child->isEnabled())
            child->setAlpha (alpha);
}

// The brand, status and latency texts are drawn by the panel's own paint and not by the header
// component, so refreshing that component would not update them.
void MainPanel::repaintHeader()
{
    repaint (0, 0, juce::jmin (getWidth(), panelWidth), juce::jmin (getHeight(), headerHeight));
}

//==============================================================================
void MainPanel::tick()
{
    responseDisplay.updateSpectrum();
    tunerPanel.tunerUpdate();

    const auto order = processor.getChainOrder();
    // During a drag the strip holds an order the processor does not have yet; overwriting it would
    // pull the tile from under the mouse.
    if (order != chainStrip.getOrder() && ! chainStrip.isDragging())
        chainStrip.setOrder (order);
    // Displays repaint only when what they show changed; a still editor costs
    // next to nothing per tick.
    chainStrip.repaintIfChanged();
    speakerView.repaintIfChanged();

    for (auto& loader : irLoaders)
        loader->refresh();
    captureLoader->refresh();
    if (auto message = processor.takeCaptureMessage(); message.isNotEmpty())
        showStatus (message);
    // Only one message can show at a time, so when both arrive in the same tick the restore
    // message wins.
    if (auto message = processor.takeRestoreMessage(); message.isNotEmpty())
        showStatus (message);

    // Comes after captureLoader->refresh because it asks the loader whether the capture has sizes.
    watchAmpModel();
    midiLearn.refresh();
    watchMicSources();

    // Called exactly once per tick, since the meters count their peak hold in ticks. The two
    // reductions are in dB and simply add up: 3 dB from the compressor and 2 dB from the limiter
    // show as 5 dB.
    levelMeters.update (processor.takeInputPeak(), processor.takeOutputPeak(),
                        processor.getCompReductionDb() + processor.getLimiterReductionDb());

    // layoutPanel stores the order it used, so this fires once per change and not again for a drag
    // that onOrderChanged has already laid out.
    if (order != lastChainOrder)
        layoutPanel();

    updateDelayTime();
    animateFlash();

    // The first test keeps the counter from going below zero, so the repaint happens once, on the
    // tick from 1 to 0.
    if (statusTicks > 0 && --statusTicks == 0)
        repaintHeader();

    // A warning about missing audio takes precedence over the latency figure. Comparing the
    // finished texts means the header is repainted only when the reader would see a difference.
    auto text = missingAudioText (processor);
    if (text.isEmpty())
        text = latencyText (processor.getReportedLatency(), processor.getPublishedSampleRate());
    if (text != latency)
    {
        latency = text;
        repaintHeader();
    }

    header.refresh();
    fileNote.tick();
}

// Polled each tick, so a change from the host, a preset or MIDI is picked up just like one made in
// the editor. The tooltip is rewritten only when the model changes; the inert state is worked out
// every time because it also depends on the capture and the power switch.
void MainPanel::watchAmpModel()
{
    if (ampModelValue == nullptr || ampSourceValue == nullptr)
        return;
    const int model = juce::roundToInt (ampModelValue->load());
    if (model != lastAmpModel)
    {
        lastAmpModel = model;
        const auto& info = ampModelInfo (model);
        setControlTooltip (findControl ("ampModel"), juce::String (info.reference) + ": " + info.description);
    }

    // Inert controls are greyed out and cannot be turned: the bass amp's
    // switches on the other models, and every control of the head but its
    // Output level while a capture plays in its place.
    const bool capturePlays = ampSourceValue->load() > 0.5f && processor.getCapturePath().isNotEmpty();
    const bool sectionOn = getSection (SectionId::ampHead).isOn();
    // ampSource is left out of this list, so it stays usable while a capture plays: it is the way
    // back to the model. ampLevel is left out because it still acts on the capture.
    for (auto* id : { "ampModel", "ampGain", "ampBass", "ampMid", "ampTreble", "ampPresence", "ampDepth", "ampMaster",
                      "ampSag", "ampBlend", "ampBright", "ampUltraLo", "ampUltraHi", "ampMidFreq" })
    {
        auto* control = findControl (id);
        if (control == nullptr)
            continue;
        const juce::String name (id);
        const bool bassOnly = name == "ampUltraLo" || name == "ampUltraHi" || name == "ampMidFreq";
        // With model 2 and no capture, ampUltraLo is inert and ampGain is live; with a capture
        // playing both are inert, even on model 5. The pills are not dimmable, so they are passed
        // 1.0 even when the section is off, as applyDimming would leave them.
        setInert (*control, capturePlays || (bassOnly && model != ampModelWithSwitches),
                  isDimmable (control) && ! sectionOn ? 0.5f : 1.0f);
    }

    // Capture Size acts only while a capture made in several sizes plays.
    if (auto* size = findControl ("ampCaptureSize"))
        setInert (*size, ! (capturePlays && captureLoader->showsSizes()), sectionOn ? 1.0f : 0.5f);
}

// A microphone playing its impulse file has no model, placement or distance
// of its own: the file is the recording of one.
void MainPanel::watchMicSources()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        const bool playsFile = micPlaysImpulseFile (processor, slot);
        const bool sectionOn = getSection (slot == 0 ? SectionId::micA : SectionId::micB).isOn();
        const juce::String mic = slot == 0 ? "micA" : "micB";
        // For slot 0 these are micAType, micAPos and micADist. The Source choice and the file
        // loader are not touched, so the player can still go back from the file to the modelled
        // microphone.
        for (auto* id : { "Type", "Pos", "Dist" })
            if (auto* control = findControl (mic + id))
                setInert (*control, playsFile, sectionOn ? 1.0f : 0.5f);
    }
}

// Choice 0 is Free, where the Time knob sets the delay. Any other choice takes the time from the
// host tempo, so the knob is made inert.
void MainPanel::updateDelayTime()
{
    auto* time = findControl ("dlyTime");
    if (time == nullptr || delaySyncValue == nullptr)
        return;
    const bool free = juce::roundToInt (delaySyncValue->load()) == 0;
    setInert (*time, ! free, getSection (SectionId::delay).isOn() ? 1.0f : 0.5f, 0.4f);
}

// Takes 0.02 off per tick: 1.0, 0.98, 0.96 and so on, a little under a second at 60 ticks a
// second. The section is looked up by key each time, and the level still runs down when there is
// none. The separate test for 0 makes sure the final dark state is written even if the difference
// is small.
void MainPanel::animateFlash()
{
    if (highlightLevel <= 0.0f)
        return;
    // Snap the last step's rounding error so the fade ends at exactly 0 after 50 ticks.
    highlightLevel = highlightLevel > 0.02f + 1.0e-4f ? highlightLevel - 0.02f : 0.0f;
    if (auto* section = findSectionByKey (highlightKey))
        if (std::abs (section->getHighlight() - highlightLevel) > 0.01f || highlightLevel == 0.0f)
            section->setHighlight (highlightLevel);
}

//==============================================================================
void MainPanel::resized() { layoutPanel(); }

// Runs on resize, after a drag in the chain strip, and from tick when the order changed elsewhere.
// Hidden sections get bounds too, so selectPage can show them without a new layout.
void MainPanel::layoutPanel()
{
    // Read once and stored, so all sections are placed by the same order and tick has something to
    // compare with.
    lastChainOrder = processor.getChainOrder();

    header.setBounds (PanelBounds::header);
    chainStrip.setBounds (PanelBounds::chainStrip);
    speakerView.setBounds (PanelBounds::speakerView);
    responseDisplay.setBounds (PanelBounds::responseDisplay);
    tunerPanel.setBounds (PanelBounds::tunerPanel);
    levelMeters.setBounds (PanelBounds::levelMeters);
    for (int i = 0; i < numPages; ++i)
        pageButtons[(size_t) i]->setBounds (pageButtonBounds (i));
    midiLearn.setBounds (0, 0, panelWidth, panelHeight);

    for (int i = 0; i < numSections; ++i)
    {
        const auto id = (SectionId) i;
        auto& section = *sections[(size_t) i];
        section.setBounds (sectionBounds (id, lastChainOrder));
        // The cells are relative to the section, since only its width and height go in, and come
        // in the order in which buildControls added the controls.
        const auto cells = layoutSectionContents (id, section.getWidth(), section.getHeight());
        const auto& controls = sectionControls[(size_t) i];
        // Catches a control added without a cell, or the reverse, in debug builds. In release
        // builds the loop below stops at the shorter list, so surplus controls keep their old
        // bounds.
        jassert (cells.size() == controls.size());
        for (size_t k = 0; k < controls.size() && k < cells.size(); ++k)
            controls[k]->setBounds (cells[k]);
    }

    // Must follow the placement above, because the order is derived from the new positions.
    updateFocusOrder();
}

// Tab walks the panel as it reads: header, displays, page buttons, then the
// sections left to right, Output last; inside a section, top to bottom and
// left to right.
void MainPanel::updateFocusOrder()
{
    // Starts at 1 because JUCE treats an explicit focus order of 0 as not set.
    int order = 1;
    for (auto* c : std::initializer_list<juce::Component*> { &header, &chainStrip, &speakerView, &responseDisplay,
                                                             &tunerPanel, &levelMeters })
        c->setExplicitFocusOrder (order++);
    for (auto& button : pageButtons)
        button->setExplicitFocusOrder (order++);

    std::vector<Section*> byPosition;
    // Sections of hidden pages are numbered as well. That does no harm, as hidden components take
    // no focus, and it saves a new pass on every page change.
    for (int i = 0; i < numSections; ++i)
        if ((SectionId) i != SectionId::output)
            byPosition.push_back (sections[(size_t) i].get());
    // Only the left edge counts, so moved pedals are visited in their new order. The stable sort
    // leaves sections with the same left edge in SectionId order.
    std::stable_sort (byPosition.begin(), byPosition.end(),
                      [] (const Section* a, const Section* b) { return a->getX() < b->getX(); });
    byPosition.push_back (&getSection (SectionId::output));

    for (auto* section : byPosition)
    {
        section->setExplicitFocusOrder (order++);

        // Sorts a copy, because the section's own child list also sets the drawing order.
        std::vector<juce::Component*> children (section->getChildren().begin(), section->getChildren().end());
        // Pairs compare y first and x only on a tie: a control at x 80, y 10 comes before one at x
        // 10, y 40, but after one at x 10, y 10. Tops that differ by a single pixel count as
        // different rows.
        std::stable_sort (children.begin(), children.end(), [] (const juce::Component* a, const juce::Component* b) {
            return std::make_pair (a->getY(), a->getX()) < std::make_pair (b->getY(), b->getX());
        });
        int inner = 1;
        for (auto* child : children)
            child->setExplicitFocusOrder (inner++);
    }
}

//==============================================================================
juce::StringArray MainPanel::getStatusLines() const
{
    // Has to be the size paint uses, because the lines are broken to fit the width measured with
    // this font.
    const juce::Font font (11.5f);
    if (statusTicks > 0)
        return fitTextLines (statusMessage, font, (float) PanelBounds::statusLine.getWidth(), 2);
    return fitTextLines (latency, font, (float) PanelBounds::latencyLine.getWidth(), 1);
}

void MainPanel::paint (juce::Graphics& g)
{
    background.draw (g, getLocalBounds(), 0, [this] (juce::Graphics& bg) {
        drawHeaderBar (bg, getLocalBounds());
        paintBrand (bg);
    });

    g.setFont (juce::Font (11.5f));
    const auto lines = getStatusLines();
    const bool showingStatus = statusTicks > 0;
    // Without an audio device nothing plays: that line is not a detail.
    const bool noAudio = ! showingStatus && missingAudioText (processor).isNotEmpty();
    g.setColour (showingStatus ? Palette::violet : noAudio ? Palette::amber : Palette::dimText);
    const auto box = showingStatus ? PanelBounds::statusLine : PanelBounds::latencyLine;
    const int lineHeight = 15;
    // The block of lines is centred vertically in its box: two lines make 30 pixels, one makes 15,
    // and the box height is the upper limit.
    auto area = box.withSizeKeepingCentre (box.getWidth(), juce::jmin (box.getHeight(), lines.size() * lineHeight));
    for (auto& line : lines)
        g.drawText (line, area.removeFromTop (lineHeight), juce::Justification::centredRight, false);

    g.setColour (Palette::dimText);
    g.setFont (juce::Font (10.5f));
    g.drawText (pageHints[currentPage], pageHintBounds(), juce::Justification::centredLeft, true);
}

void MainPanel::paintBrand (juce::Graphics& g)
{
    juce::Path logo;
    logo.startNewSubPath (14.0f, 23.0f);
    // Only the first point spells out its type; the others take theirs from it, and without it the
    // list would not compile. The line runs up to y 15, down to y 31 and back to its starting
    // height of 23.
    for (auto [x, y] : { std::pair { 17.0f, 15.0f },
                         { 23.0f, 15.0f },
                         { 27.0f, 31.0f },
                         { 33.0f, 31.0f },
                         { 36.0f, 23.0f },
                         { 40.0f, 23.0f } })
        logo.lineTo (x, y);
    g.setColour (Palette::orange);
    g.strokePath (logo, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Palette::red);
    g.fillEllipse (38.0f, 13.0f, 6.0f, 6.0f);

    // The brand and title boxes grow to their texts so neither is cut, and the
    // subtitle follows them when it fits whole before the header's controls;
    // the two names are narrowed a little to make room for it, never cut.
    const juce::String brand ("Velmor"), title ("RIGMONT"), subtitle ("AMP  /  CAB  /  FX");
    const juce::Font subtitleFont (10.5f);
    auto font = boldFont (21.0f, 0.0f);
    const float left = 48.0f, gap = 6.0f, subtitleGap = 10.0f;
    // The width from the start of the brand to 8 pixels before the header component, which all
    // three texts have to share.
    const float room = (float) PanelBounds::header.getX() - 8.0f - left;
    const float names = font.getStringWidthFloat (brand) + font.getStringWidthFloat (title);
    const float subtitleWidth = subtitleFont.getStringWidthFloat (subtitle) + 4.0f;
    // The horizontal scale at which both names, the gaps and the subtitle exactly fill the room.
    // With room 300, names 200 and subtitle 100 it is (300 - 6 - 10 - 100) / 200 = 0.92, so the
    // subtitle shows and the names shrink to 92 %. With room 240 it is 0.62, below the 0.7 limit:
    // the subtitle is dropped, and the names, at 234 / 200 capped to 1, keep full width.
    const float withSubtitle = (room - gap - subtitleGap - subtitleWidth) / names;
    const bool showSubtitle = withSubtitle >= 0.7f;
    font.setHorizontalScale (juce::jlimit (0.7f, 1.0f, showSubtitle ? withSubtitle : (room - gap) / names));

    // Measured again because the scale has just changed the widths. The extra pixel absorbs
    // rounding, so the text is not shortened with an ellipsis.
    const float brandWidth = font.getStringWidthFloat (brand) + 1.0f;
    const float titleWidth = font.getStringWidthFloat (title) + 1.0f;
    g.setFont (font);
    g.setColour (Palette::cream);
    g.drawText (brand, juce::Rectangle<float> (left, 8.0f, brandWidth, 30.0f), juce::Justification::centredLeft, true);
    g.setColour (Palette::orange);
    const float titleX = left + brandWidth + gap;
    g.drawText (title, juce::Rectangle<float> (titleX, 8.0f, titleWidth, 30.0f), juce::Justification::centredLeft,
                true);

    if (! showSubtitle)
        return;
    g.setColour (Palette::dimText);
    g.setFont (subtitleFont);
    g.drawText (subtitle, juce::Rectangle<float> (titleX + titleWidth + subtitleGap, 15.0f, subtitleWidth, 16.0f),
                juce::Justification::centredLeft, false);
}

//==============================================================================
void MainPanel::showNoteBeside (juce::Component& control, const juce::String& message)
{
    // The control may sit inside a section, so its area is converted to panel coordinates, in
    // which the note, a child of the panel, is placed. The last argument is the panel less a
    // margin of 6 pixels on each side.
    fileNote.show (message, getLocalArea (&control, control.getLocalBounds()), getLocalBounds().reduced (6));
}

} // namespace vrig
