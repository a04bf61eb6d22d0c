// The main panel's behaviour: pages, post-EQ bands, controls following the
// parameters from every source, the tick's watches, the header and the preset
// box, tooltips and keyboard order.
#include "EditorTestSupport.h"
#include "MouseEvents.h"

#include "editor/StatusText.h"
#include "engine/AmpModels.h"
#include "shell/FactoryPresets.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Components keep their alpha in eight bits.
constexpr float alphaStep = 1.0f / 255.0f;

// GoogleTest builds a new fixture for each test, so a test starts with its own processor and open
// editor and can't be upset by the parameters or page another one left behind.
class MainPanelTest : public ::testing::Test
{
protected:
    OpenEditor open;
    // Both references point into `open`, so `open` has to stay declared above them: members are
    // initialised in declaration order.
    RigmontProcessor& processor = open.processor;
    MainPanel& panel = open.panel;

    // Finds a control by its parameter id. Tests that need the concrete type cast the result to a
    // reference, and a dynamic_cast to the wrong type throws, which fails the test at that spot.
    juce::Component& control (const char* id)
    {
        auto* c = panel.findControl (id);
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }

    // Every control shows its parameter's value.
    void expectControlsMatchParameters()
    {
        // The count comes first because the loop checks just the controls it is given: a parameter
        // with no bound control would otherwise go unnoticed. Values are compared in the
        // parameter's own units, so 1e-3 is an absolute tolerance there.
        const auto controls = boundControls (panel);
        EXPECT_EQ (controls.size(), (size_t) numParameters);
        for (const auto& [id, c] : controls)
            EXPECT_NEAR (*controlValue (*c), parameterValue (processor, id), 1e-3) << id;
    }

    // Returns a set, so comparisons ask which sections are on show and not in which order they are
    // listed.
    std::set<juce::String> visibleSections()
    {
        std::set<juce::String> titles;
        for (const auto& item : listPanelItems (panel))
            if (item.kind == "section" && item.visible)
                titles.insert (item.identifier);
        return titles;
    }
};

// False both for a hidden knob and for an id that has no control. A misspelt id therefore still
// fails the band test, at the point where that band is selected and its knobs are expected to
// show.
bool isKnobShown (MainPanel& panel, const juce::String& id)
{
    auto* c = panel.findControl (id);
    return c != nullptr && c->isVisible();
}
} // namespace

TEST_F (MainPanelTest, PagesShowTheirSectionsWithInputAndOutput)
{
    // The index into this table is the page number. Input and Output are in all four rows because
    // they stay on show whichever page is open.
    const std::set<juce::String> pages[numPages] {
        { "Input", "Output", "Noise Gate", "Compressor", "Drive", "Boost" },
        { "Input", "Output", "Amp Head", "Graphic EQ (Loop)" },
        { "Input", "Output", "Cabinet", "Mic A", "Mic B", "Post EQ" },
        { "Input", "Output", "Modulation (Loop)", "Delay (Loop)", "Doubler", "Reverb" },
    };
    EXPECT_EQ (panel.getCurrentPage(), 0);
    EXPECT_EQ (visibleSections(), pages[0]);

    // The order starts away from page 0, where the panel opens, and never repeats a page, so each
    // click has to cause a real change.
    for (int page : { 2, 1, 3, 0 })
    {
        panel.getPageButton (page).triggerClick();
        // triggerClick posts a message instead of clicking at once, so the page changes only while
        // messages are pumped. The assert ends the test here, as the checks below mean nothing on
        // the wrong page.
        ASSERT_TRUE (pumpUntil ([&] { return panel.getCurrentPage() == page; })) << page;
        EXPECT_EQ (visibleSections(), pages[page]);
        for (int i = 0; i < numPages; ++i)
            EXPECT_EQ (panel.getPageButton (i).getToggleState(), i == page);
    }

    // Page numbers outside the range clamp to the nearest end: -3 gives page 0 and 9 gives page 3,
    // the last one.
    panel.selectPage (-3);
    EXPECT_EQ (panel.getCurrentPage(), 0);
    panel.selectPage (9);
    EXPECT_EQ (panel.getCurrentPage(), 3);
    EXPECT_EQ (visibleSections(), pages[3]);
}

TEST_F (MainPanelTest, EqBandsShowOnlyTheSelectedBandsKnobs)
{
    EXPECT_EQ (panel.getSelectedBand(), 2); // MID at first
    // Band 2 is already selected, so it comes last: by then band 3 has replaced it and the click
    // back to 2 is a change like the others.
    for (int band : { 0, 4, 1, 3, 2 })
    {
        panel.getEqBandButton (band).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return panel.getSelectedBand() == band; }));
        for (int b = 0; b < numEqBands; ++b)
        {
            // Bands count from 0 in the panel but from 1 in the parameter ids, so band 2 owns
            // eq3Freq, eq3Gain and eq3Q.
            const auto prefix = "eq" + juce::String (b + 1);
            for (auto suffix : { "Freq", "Gain", "Q" })
                EXPECT_EQ (isKnobShown (panel, prefix + suffix), b == band) << prefix << suffix;
            EXPECT_EQ (panel.getEqBandButton (b).getToggleState(), b == band);
        }
        EXPECT_EQ (panel.getResponseDisplay().getSelectedBand(), band);
    }

    // The display picks bands too; out-of-range bands clamp.
    panel.getResponseDisplay().onBandSelected (4);
    // Calls the display's callback directly, and the selection has changed by the time it returns.
    // No messages need pumping here, unlike after triggerClick.
    EXPECT_EQ (panel.getSelectedBand(), 4);
    panel.selectEqBand (-1);
    EXPECT_EQ (panel.getSelectedBand(), 0);

    // Shelves have a slope, the middle bands a Q.
    EXPECT_EQ (dynamic_cast<Knob&> (control ("eq1Q")).getLabel(), "Slope");
    EXPECT_EQ (dynamic_cast<Knob&> (control ("eq3Q")).getLabel(), "Q");
    EXPECT_EQ (dynamic_cast<Knob&> (control ("eq5Q")).getLabel(), "Slope");
}

TEST_F (MainPanelTest, AutomationFromAnotherThreadShowsInTheControls)
{
    struct Change
    {
        const char* id;
        float value;
    };
    // Values are in each parameter's own units, not normalised to 0..1. The list mixes continuous
    // values, a choice index and switches, so that several kinds of control have to follow.
    const Change changes[] { { "ampGain", 8.5f }, { "drvType", 2.0f }, { "gateTrack", 1.0f },
                             { "geq3", -7.5f },   { "revOn", 1.0f },   { "outGain", -12.0f } };
    std::thread host ([&] {
        for (const auto& c : changes)
            setParameter (processor, c.id, c.value);
    });
    // Joining before any check means all the writes are finished, and what remains to be seen is
    // how the message thread catches up. It also keeps `changes`, which the thread reads by
    // reference, alive long enough.
    host.join();

    // The attachments hear about it through the message queue, at the latest
    // with the next tick.
    pumpMessages();
    panel.tick();
    for (const auto& c : changes)
    {
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (*controlValue (control (c.id)) - c.value) < 1e-3; }))
            << c.id << " shows " << *controlValue (control (c.id));
    }
    // A section switched on from the host lights its switch.
    EXPECT_TRUE (panel.getSection (SectionId::reverb).isOn());
}

TEST_F (MainPanelTest, StateRestoreWhileOpenUpdatesEveryControl)
{
    // A state with every parameter away from its default and a new pedal order.
    RigmontProcessor source;
    for (auto* parameter : source.getParameters())
    {
        // Normalised values. The jump is at least 0.3 whatever the default: a default of 0.5 moves
        // down to 0.2, and one just below 0.5 moves up to 0.8.
        const float moved = parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        parameter->setValueNotifyingHost (moved);
    }
    source.setChainOrder ({ 3, 0, 2, 1 });
    const auto blob = saveState (source);

    restore (processor, blob);
    pumpMessages();
    panel.tick();
    // Without this check a restore that did nothing would pass, because controls and parameters
    // would still agree on the defaults.
    for (auto* parameter : processor.getParameters())
        EXPECT_NE (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
    expectControlsMatchParameters();
    EXPECT_EQ (panel.getLaidOutOrder(), (ChainOrder { 3, 0, 2, 1 }));
    // Pedal kind 3 is Boost and stands first in the restored order, so its card takes the leftmost
    // pedal place at x = 148, where the gate stands in the default order.
    EXPECT_EQ (panel.getSection (SectionId::boost).getX(), 148);
    EXPECT_EQ (panel.getChainStrip().getOrder(), (ChainOrder { 3, 0, 2, 1 }));
}

TEST_F (MainPanelTest, ProgramChangesWhileOpenUpdateEveryControlAndThePresetBox)
{
    // Program 0 comes last, so it too is reached as a change from another program. The expected
    // values are read back from the processor: the test is about the editor agreeing with it, not
    // about what a preset contains.
    for (int program : { 3, 12, 7, 0 })
    {
        processor.setCurrentProgram (program);
        pumpMessages();
        panel.tick();
        expectControlsMatchParameters();
        EXPECT_EQ (panel.getPresetBox().getText(), processor.getProgramName (program));
        EXPECT_EQ (panel.getLaidOutOrder(), processor.getChainOrder());
    }
}

TEST_F (MainPanelTest, AnInvalidChainOrderInTheStateLaysOutTheDefaultOrder)
{
    // Starts from an order that is not the default, and the assert proves the cards really moved.
    // Otherwise a panel that ignored the order altogether would pass the checks below.
    processor.setChainOrder ({ 2, 3, 1, 0 });
    panel.tick();
    ASSERT_EQ (panel.getSection (SectionId::drive).getX(), 148);

    auto xml = xmlOf (saveState (processor));
    ASSERT_NE (xml, nullptr);
    // One string for each way to be wrong: the right length with repeated pedals, too short, not
    // digits, and too long.
    for (auto bad : { "3311", "01", "abcd", "01234" })
    {
        // Set again for each string, because the previous round left the default order behind and
        // a restore that kept the old order would then look correct.
        processor.setChainOrder ({ 2, 3, 1, 0 });
        panel.tick();
        xml->setAttribute ("order", bad);
        restore (processor, blobOf (*xml));
        panel.tick();
        EXPECT_EQ (panel.getLaidOutOrder(), defaultChainOrder) << bad;
        EXPECT_EQ (panel.getSection (SectionId::gate).getX(), 148) << bad;
        // In the default order Boost is the fourth pedal, and x = 997 is the fourth pedal place.
        EXPECT_EQ (panel.getSection (SectionId::boost).getX(), 997) << bad;
    }
}

TEST_F (MainPanelTest, SwitchedOffSectionsDimTheirControlsWhateverSwitchedThem)
{
    auto& gate = panel.getSection (SectionId::gate);
    ASSERT_NE (gate.getPowerButton(), nullptr);
    // There is no explicit tick after this change: pumping messages has to be enough for the
    // section to hear of its switch and dim its knobs.
    setParameter (processor, "gateOn", 0.0f);
    pumpMessages();
    EXPECT_FALSE (gate.isOn());
    // 0.5 falls between 127/255 and 128/255, so the stored alpha can't equal it exactly. One
    // eight-bit step of tolerance covers that and is still far too small to confuse 0.5 with 0.35
    // or 1.
    EXPECT_NEAR (control ("gateThreshold").getAlpha(), 0.5f, alphaStep);
    EXPECT_NEAR (control ("gateRelease").getAlpha(), 0.5f, alphaStep);
    EXPECT_NEAR (control ("gateTrack").getAlpha(), 1.0f, alphaStep); // pills are not dimmed
    EXPECT_TRUE (control ("gateThreshold").isEnabled());             // dimmed controls stay usable

    // From the host, on another thread.
    std::thread host ([&] { setParameter (processor, "gateOn", 1.0f); });
    host.join();
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (control ("gateThreshold").getAlpha() - 1.0f) < alphaStep; }));

    // A click on the switch does the same.
    gate.getPowerButton()->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (control ("gateRelease").getAlpha() - 0.5f) < alphaStep; }));
    EXPECT_EQ (parameterValue (processor, "gateOn"), 0.0);

    // Mic B's impulse loader dims with its section; Input has no switch and never dims.
    setParameter (processor, "micBOn", 0.0f);
    pumpMessages();
    EXPECT_NEAR (panel.getIrLoader (1).getAlpha(), 0.5f, alphaStep);
    EXPECT_NEAR (control ("inGain").getAlpha(), 1.0f, alphaStep);
}

TEST_F (MainPanelTest, TheBassModelEnablesItsSwitchesAndTheTooltipNamesTheModel)
{
    // Going through the models in order passes the bass model, number 5, so the three controls are
    // seen disabled, then enabled, and disabled again if a model follows it.
    for (int model = 0; model < numAmpModels; ++model)
    {
        setParameter (processor, "ampModel", (float) model);
        panel.tick();
        const bool bass = model == 5;
        for (auto id : { "ampUltraLo", "ampUltraHi", "ampMidFreq" })
        {
            EXPECT_EQ (control (id).isEnabled(), bass) << id << " model " << model;
            // A disabled control is drawn at 0.35, fainter than the 0.5 used for controls whose
            // section is switched off, so the two states can be told apart.
            EXPECT_NEAR (control (id).getAlpha(), bass ? 1.0f : 0.35f, alphaStep) << id << " model " << model;
        }
        const auto& info = ampModelInfo (model);
        EXPECT_EQ (dynamic_cast<Choice&> (control ("ampModel")).getTooltip(),
                   juce::String (info.reference) + ": " + info.description);
    }
}

// A microphone playing its impulse file: the file is the recording of a
// mic at a place, so the card's model, position and distance do nothing.
TEST_F (MainPanelTest, AMicPlayingItsImpulseFileGreysOutItsModelPlaceAndDistance)
{
    // The file is deleted when this object goes out of scope, so it has to outlive the loop that
    // loads it into both slots.
    const juce::TemporaryFile impulse (".wav");
    writeTestImpulse (impulse.getFile());
    // `inert` is the expected result: true just when a file is loaded and the source is 1.
    // `liveAlpha` is the alpha expected when the controls are not inert; inert ones are expected
    // at 0.35 whatever it says. `sectionOn` is applied for slot 1 only, since mic A's rows have no
    // switch to set.
    struct Case
    {
        const char* what;
        int slot;
        bool loaded;
        float source, sectionOn;
        bool inert;
        float liveAlpha;
    };
    // The rows run one after another on the same panel, so each also checks the way out of the one
    // before. The fifth row is the overlap: inert and switched off together give 0.35, not 0.5.
    const Case cases[] {
        { "A on its file", 0, true, 1.0f, 1.0f, true, 1.0f },
        { "A built-in with a file loaded", 0, true, 0.0f, 1.0f, false, 1.0f },
        { "A on IR File with nothing loaded", 0, false, 1.0f, 1.0f, false, 1.0f },
        { "B on its file", 1, true, 1.0f, 1.0f, true, 1.0f },
        { "B on its file, switched off", 1, true, 1.0f, 0.0f, true, 0.5f },
        { "B built-in, switched off", 1, true, 0.0f, 0.0f, false, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::String mic = c.slot == 0 ? "micA" : "micB";
        // Loading or clearing happens in each row because a slot keeps its file between rows;
        // without the clear, the third row would still have the file from the first two.
        if (c.loaded)
            ASSERT_EQ (processor.loadImpulseFile (c.slot, impulse.getFile()), "");
        else
            processor.clearImpulseSlot (c.slot);
        setParameter (processor, mic + "Source", c.source);
        if (c.slot == 1)
            setParameter (processor, "micBOn", c.sectionOn);
        pumpMessages();
        panel.tick();
        for (auto* id : { "Type", "Pos", "Dist" })
        {
            // The joined id is a temporary string, and its raw pointer is valid until the end of
            // the full expression. Passing it straight into the call is fine; keeping the pointer
            // in a variable would not be.
            EXPECT_EQ (control ((mic + id).toRawUTF8()).isEnabled(), ! c.inert) << id;
            EXPECT_NEAR (control ((mic + id).toRawUTF8()).getAlpha(), c.inert ? 0.35f : c.liveAlpha, alphaStep) << id;
        }
        // The source and the loader stay live: they are how the player leaves the file.
        EXPECT_TRUE (control ((mic + "Source").toRawUTF8()).isEnabled());
        EXPECT_TRUE (panel.getIrLoader (c.slot).isEnabled());
    }
}

TEST_F (MainPanelTest, DelayTimeFollowsSyncAndTheDelaySwitch)
{
    struct Case
    {
        float sync, on;
        bool enabled;
        float alpha;
    };
    // Sync 0 is Free, which leaves the Time knob enabled and lets the delay switch decide between
    // 1.0 and 0.5. Any other sync used here disables the knob at 0.4, and that wins over the
    // switch: the last row has the delay off and still expects 0.4.
    const Case cases[] { { 0, 1, true, 1.0f }, { 0, 0, true, 0.5f }, { 3, 1, false, 0.4f }, { 5, 0, false, 0.4f } };
    for (const auto& c : cases)
    {
        setParameter (processor, "dlySync", c.sync);
        setParameter (processor, "dlyOn", c.on);
        pumpMessages();
        panel.tick();
        EXPECT_EQ (control ("dlyTime").isEnabled(), c.enabled) << c.sync << " " << c.on;
        EXPECT_NEAR (control ("dlyTime").getAlpha(), c.alpha, alphaStep) << c.sync << " " << c.on;
    }
}

TEST_F (MainPanelTest, StatusMessageStaysFor360TicksThenTheLatencyLineReturns)
{
    // The first tick fills in the latency line, which the test then expects to come back once the
    // message has gone.
    panel.tick();
    const auto latency = latencyText (processor.getLatencySamples(), processor.getPublishedSampleRate());
    EXPECT_EQ (panel.getStatusLines(), juce::StringArray (latency));

    panel.showStatus ("Could not read amp.wav");
    EXPECT_EQ (panel.getStatusLines(), juce::StringArray ("Could not read amp.wav"));
    // The message is still there after 359 ticks and gone after the 360th, so both sides of the
    // limit are checked.
    for (int i = 0; i < 359; ++i)
        panel.tick();
    EXPECT_EQ (panel.getStatusLines(), juce::StringArray ("Could not read amp.wav"));
    panel.tick();
    EXPECT_EQ (panel.getStatusTicks(), 0);
    EXPECT_EQ (panel.getStatusLines(), juce::StringArray (latency));
}

// No audio device yet (or a snapshot without a render): the editor shows
// what the plug-in will do, not zeros.
TEST_F (MainPanelTest, BeforeAnyAudioTheEditorShowsTheRealCabinetTheLatencyAndDarkMeters)
{
    // The cabinet response arrives some time after construction. A version above 0 says one has
    // been published, and the tick that follows lets the panel pick it up.
    ASSERT_TRUE (pumpUntil ([&] { return processor.getResponseVersion() > 0; }));
    panel.tick();

    const auto& curve = panel.getResponseDisplay().getCabinetCurve();
    const auto [low, high] = std::minmax_element (curve.begin(), curve.end());
    EXPECT_GT (*high - *low, 10.0f); // a cabinet, not a flat line

    // A second processor, prepared at 48 kHz, supplies the expected latency. The open one was not
    // prepared by this test and must already report the same figure.
    RigmontProcessor prepared;
    prepared.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), prepared.getLatencySamples());
    EXPECT_EQ (panel.getStatusLines(), juce::StringArray (latencyText (prepared.getLatencySamples(), 48000.0)));

    auto& meters = panel.getLevelMeters();
    // The number of segments depends on the meter's height, so it is asked for instead of fixed
    // here.
    for (int meter : { LevelMeters::input, LevelMeters::output, LevelMeters::reduction })
        for (int i = 0; i < LevelMeters::segmentCount (meters.getHeight()); ++i)
            EXPECT_FALSE (meters.getSegment (meter, i).lit) << meter << " " << i;
}

// The standalone app runs the rig only while it has an audio device; without
// one, the header says so instead of a rate and a latency, and the tuner does
// not ask for a note it cannot hear. A plug-in shows what it will run at
// (above).
TEST (StandaloneEditor, WithoutAnAudioDeviceTheHeaderAndTheTunerSaySo)
{
    // JUCE reads this type while a processor is being constructed, so it has to be set before
    // OpenEditor is built. It is put back straight afterwards, or processors made later on this
    // thread would also count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    const auto app = std::make_unique<OpenEditor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto& processor = app->processor;
    auto& panel = app->panel;
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // Ticks before reading, because the header and the tuner learn of a device starting or
    // stopping from the processor's state and not from a call made by this test.
    const auto expectShown = [&] (const juce::String& header, const juce::String& tuner) {
        panel.tick();
        EXPECT_EQ (panel.getStatusLines(), juce::StringArray (header));
        EXPECT_EQ (panel.getTunerPanel().getReadoutText(), tuner);
    };

    expectShown ("No audio device", "no audio device");
    processor.prepareToPlay (44100.0, 256); // a device starts
    expectShown (latencyText (processor.getLatencySamples(), 44100.0), "play a single note");
    processor.releaseResources(); // and stops, or goes away
    expectShown ("No audio device", "no audio device");
}

TEST (StatusText, LatencyLineInMillisecondsAndKilohertz)
{
    // 23 samples at 48000 Hz last 23 / 48000 s = 0.479 ms, shown as 0.48; at 44100 Hz they last
    // 0.5215 ms, shown as 0.52.
    EXPECT_EQ (latencyText (23, 48000.0), "Latency 0.48 ms    48.0 kHz    4x oversampled amp");
    EXPECT_EQ (latencyText (23, 44100.0), "Latency 0.52 ms    44.1 kHz    4x oversampled amp");
    // A rate of 0 must not divide by zero. The time comes out as if the rate were 1 Hz, 23 s or
    // 23000 ms, while the rate itself is still printed as 0.0.
    EXPECT_EQ (latencyText (23, 0.0), "Latency 23000.00 ms    0.0 kHz    4x oversampled amp");
}

TEST_F (MainPanelTest, AVeryLongPresetNameIsElidedInTheStatusLine)
{
    // Eight characters 37 times make 296, and "Tail" brings it to 300.
    const auto name = juce::String::repeatedString ("Crunchy ", 37) + "Tail"; // 300 characters
    ASSERT_EQ (name.length(), 300);
    panel.showStatus ("Saved preset \"" + name + "\"");

    const auto lines = panel.getStatusLines();
    ASSERT_EQ (lines.size(), 2);
    const juce::Font font (11.5f);
    for (auto& line : lines)
        EXPECT_LE (font.getStringWidthFloat (line), (float) PanelBounds::statusLine.getWidth()) << line;
    EXPECT_TRUE (lines[0].startsWith ("Saved preset \"Crunchy"));
    EXPECT_TRUE (lines[1].endsWith (juce::String::charToString ((juce::juce_wchar) 0x2026)));
    // The two lines together are shorter than the name alone, so text was really cut and not
    // squeezed in by some other means.
    EXPECT_LT (lines.joinIntoString (" ").length(), name.length());

    // The same name restored with a state reaches the preset box whole.
    auto xml = xmlOf (saveState (processor));
    // The limit belongs to the status line alone: the saved state and the preset box carry the
    // full 300 characters.
    xml->setAttribute ("presetName", name);
    restore (processor, blobOf (*xml));
    panel.tick();
    EXPECT_EQ (panel.getPresetBox().getText(), name);
}

TEST (StatusText, FitsWordsIntoLinesAndCutsTheLast)
{
    const juce::Font font (11.5f);
    // Two lines are allowed but one is enough, so the result holds one line and is not padded.
    // Empty text gives no lines at all.
    EXPECT_EQ (fitTextLines ("short", font, 628.0f, 2), juce::StringArray ("short"));
    EXPECT_TRUE (fitTextLines ("", font, 628.0f, 2).isEmpty());

    // One unbroken word longer than the box is broken, not dropped.
    const auto word = juce::String::repeatedString ("x", 400);
    const auto lines = fitTextLines (word, font, 100.0f, 3);
    ASSERT_EQ (lines.size(), 3);
    for (auto& line : lines)
        EXPECT_LE (font.getStringWidthFloat (line), 100.0f);
    // The word has to start on the first line. Moving it down whole, as ordinary word wrapping
    // does, would leave that line empty.
    EXPECT_TRUE (lines[0].startsWith ("xxx"));
}

TEST_F (MainPanelTest, ChainStripClicksSelectThePageAndFlashTheSection)
{
    panel.getChainStrip().onStageClicked (3, "reverb");
    EXPECT_EQ (panel.getCurrentPage(), 3);
    auto& reverb = panel.getSection (SectionId::reverb);
    panel.tick();
    // A flash starts at 1 and loses 0.02 with each tick: 0.98 after the first, 0.02 after the
    // 49th, 0 after the 50th. The later check allows a wider error because rounding adds up over
    // the subtractions, while the end must be exactly 0.
    EXPECT_NEAR (reverb.getHighlight(), 0.98f, 1e-4f);
    for (int i = 0; i < 48; ++i)
        panel.tick();
    EXPECT_NEAR (reverb.getHighlight(), 0.02f, 1e-3f);
    panel.tick();
    EXPECT_EQ (reverb.getHighlight(), 0.0f); // faded in 50 ticks

    // Pedal keys name the pedal kinds; keys without a section do nothing.
    EXPECT_EQ (panel.findSectionByKey ("p2"), &panel.getSection (SectionId::drive));
    EXPECT_EQ (panel.findSectionByKey ("p0"), &panel.getSection (SectionId::gate));
    EXPECT_EQ (panel.findSectionByKey ("nothing"), nullptr);
    // An unknown key must be ignored without a crash, also in the tick that follows.
    panel.flashSection ("nothing");
    panel.tick();
}

// A point on a chain-strip tile's body, clear of its lamp.
juce::Point<float> tileBody (ChainStrip& strip, const juce::String& key)
{
    for (auto& tile : strip.getTiles())
        if (tile.key == key)
            return tile.bounds.getCentre().translated (12.0f, 8.0f);
    // Reports a failure but lets the test run on, so the caller gets the point 0, 0 and its later
    // checks may fail as well. The first message is the one to read.
    ADD_FAILURE() << "no tile " << key;
    return {};
}

TEST_F (MainPanelTest, ANewFlashEndsThePreviousOne)
{
    auto& strip = panel.getChainStrip();
    auto& amp = panel.getSection (SectionId::ampHead);
    auto& geq = panel.getSection (SectionId::graphicEq);

    click (strip, tileBody (strip, "amp"));
    // Ten ticks take the highlight from 1 to about 0.8, so the first flash is well under way when
    // the second one starts.
    for (int i = 0; i < 10; ++i) // a sixth of a second
        panel.tick();
    ASSERT_GT (amp.getHighlight(), 0.5f);

    click (strip, tileBody (strip, "geq"));
    // Checked before the next tick: the click itself ends the old flash, and it doesn't fade out
    // beside the new one.
    EXPECT_EQ (amp.getHighlight(), 0.0f);
    panel.tick();
    EXPECT_NEAR (geq.getHighlight(), 0.98f, 1e-4f);

    // Sixty ticks are more than the 50 a fade takes, so neither section may still be lit and the
    // interrupted flash may not have come back.
    for (int i = 0; i < 60; ++i)
        panel.tick();
    EXPECT_EQ (amp.getHighlight(), 0.0f);
    EXPECT_EQ (geq.getHighlight(), 0.0f);

    // Flashing the same section again restarts its fade.
    click (strip, tileBody (strip, "geq"));
    panel.tick();
    click (strip, tileBody (strip, "geq"));
    panel.tick();
    // Without a restart the second tick would bring the highlight to 0.96, which this tolerance
    // tells apart from 0.98.
    EXPECT_NEAR (geq.getHighlight(), 0.98f, 1e-4f);
}

TEST_F (MainPanelTest, ADisabledControlStaysDimWhateverItsSectionSwitchDoes)
{
    auto& power = *panel.getSection (SectionId::ampHead).getPowerButton();
    // The click toggles the switch, so the result depends on the state before it. That is why the
    // test asserts `ampOn` after the first clicks before trusting any alpha.
    const auto clickPower = [&] {
        click (power, power.getLocalBounds().getCentre().toFloat());
        pumpMessages();
        panel.tick();
    };
    const auto midFreqAlpha = [&] { return control ("ampMidFreq").getAlpha(); };

    setParameter (processor, "ampModel", 0.0f); // a model without the mid sweep
    pumpMessages();
    panel.tick();
    ASSERT_FALSE (control ("ampMidFreq").isEnabled());
    EXPECT_NEAR (midFreqAlpha(), 0.35f, alphaStep);

    clickPower(); // off
    ASSERT_EQ (parameterValue (processor, "ampOn"), 0.0);
    EXPECT_NEAR (midFreqAlpha(), 0.35f, alphaStep);
    // The gain knob shows that the section really did dim, so the unchanged mid sweep above is not
    // just a switch that had no effect.
    EXPECT_NEAR (control ("ampGain").getAlpha(), 0.5f, alphaStep);
    clickPower(); // on
    ASSERT_EQ (parameterValue (processor, "ampOn"), 1.0);
    EXPECT_NEAR (midFreqAlpha(), 0.35f, alphaStep);
    EXPECT_FALSE (control ("ampMidFreq").isEnabled());

    // Host automation and presets switch the head the same way.
    for (float on : { 0.0f, 1.0f })
    {
        std::thread host ([&] { setParameter (processor, "ampOn", on); });
        host.join();
        pumpMessages();
        EXPECT_NEAR (midFreqAlpha(), 0.35f, alphaStep) << on;
    }
    // Switched off first, so that loading the program has to switch the head on. The assert on the
    // model below guards the alpha check: with the bass model the control would be enabled and
    // 0.35 would be the wrong value to expect.
    setParameter (processor, "ampOn", 0.0f);
    pumpMessages();
    processor.setCurrentProgram (0); // switches the head back on
    pumpMessages();
    panel.tick();
    ASSERT_EQ (parameterValue (processor, "ampOn"), 1.0);
    ASSERT_NE (parameterValue (processor, "ampModel"), 5.0);
    EXPECT_NEAR (midFreqAlpha(), 0.35f, alphaStep);

    // Enabled by the bass model while the head is off, it dims with its section.
    clickPower(); // off
    setParameter (processor, "ampModel", 5.0f);
    pumpMessages();
    panel.tick();
    EXPECT_TRUE (control ("ampMidFreq").isEnabled());
    EXPECT_NEAR (midFreqAlpha(), 0.5f, alphaStep);
    clickPower(); // on
    EXPECT_NEAR (midFreqAlpha(), 1.0f, alphaStep);
}

TEST_F (MainPanelTest, EverySectionTitleFitsItsCardAndKeepsItsNameForScreenReaders)
{
    const auto font = Section::titleFont();
    for (int i = 0; i < numSections; ++i)
    {
        // The cast relies on the section ids running from 0 to numSections - 1 without gaps.
        auto& section = panel.getSection ((SectionId) i);
        const auto drawn = section.getDrawnTitle();
        EXPECT_LE (font.getStringWidthFloat (drawn), section.getTitleBox().getWidth()) << drawn;
        // A title is normally drawn as its name in capitals. A different text means it was
        // shortened to fit, which is allowed for one card; getTitle must still return the full
        // name there.
        if (drawn != section.getTitle().toUpperCase())
        {
            EXPECT_EQ (section.getTitle(), "Modulation (Loop)") << drawn; // the one card too narrow for its name
        }
    }
}

TEST_F (MainPanelTest, TunerButtonMutesTheOutputAndFollowsTheProcessor)
{
    auto& tuner = panel.getTunerButton();
    tuner.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return processor.isTunerMuted(); }));
    EXPECT_TRUE (tuner.getToggleState());

    // Unmuting through the processor bypasses the button, so the button can only learn of it from
    // the tick.
    processor.setTunerMuted (false);
    panel.tick();
    EXPECT_FALSE (tuner.getToggleState());
}

TEST_F (MainPanelTest, PresetBoxListsFactoryPresetsAndSelectsThem)
{
    auto& box = panel.getPresetBox();
    const auto& presets = factoryPresets();
    ASSERT_EQ (processor.getNumPrograms(), (int) presets.size());
    // Item ids are the program number plus one, because a JUCE combo box uses id 0 for no
    // selection.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_EQ (box.getItemText (box.indexOfItemId (i + 1)), processor.getProgramName (i));

    // Headings group the list: Guitar first, then Bass.
    auto* menu = box.getRootMenu();
    juce::StringArray headings;
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        if (it.getItem().isSectionHeader)
            headings.add (it.getItem().text);
    EXPECT_EQ (headings, juce::StringArray ({ "Guitar", "Bass" }));

    // The box reports a change asynchronously by default, so the processor switches program only
    // once messages are pumped.
    box.setSelectedId (6); // the user picks program 5
    pumpMessages();
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.getCurrentPresetName(), processor.getProgramName (5));
    panel.tick();
    EXPECT_EQ (box.getText(), processor.getProgramName (5));
}

TEST_F (MainPanelTest, TooltipsExplainTheControls)
{
    const std::pair<const char*, const char*> tips[] {
        { "inGain", "Input gain: aim for DI peaks around -12 to -6 dBFS (watch the IN meter)" },
        { "bstTight", "Cuts the low end before the amp so palm mutes stay tight" },
        { "ampSag", "Power supply sag: compression and bloom when you dig in" },
        { "micMix", "Blend between mic A and mic B (when mic B is on)" },
        { "dlyDuck", "Ducking: echoes get quieter while you play and bloom in the gaps" },
        { "dblAmount", "Doubler: fakes a second, double-tracked take panned wide (the classic rhythm wall)" },
    };
    // Tooltips are compared as whole strings, so rewording one in the editor means changing it
    // here too.
    for (auto [id, tip] : tips)
        EXPECT_EQ (dynamic_cast<Knob&> (control (id)).getTooltip(), tip) << id;
    EXPECT_EQ (dynamic_cast<Choice&> (control ("dlySync")).getTooltip(),
               "Sync the delay to the host tempo (Free = use the Time knob)");
    EXPECT_EQ (dynamic_cast<juce::Button&> (control ("micBInvert")).getTooltip(),
               "Flip mic B's polarity (try it when the two mics sound thin together)");
    EXPECT_EQ (panel.getPresetBox().getTooltip(), "Factory and user presets");
    EXPECT_EQ (panel.getSaveButton().getTooltip(), "Save the current settings as a user preset");
    EXPECT_TRUE (panel.getTunerButton().getTooltip().startsWith ("Mute the output while tuning"));
    EXPECT_TRUE (panel.getChainStrip().getTooltip().startsWith ("Click a stage to edit it"));
    // A knob without a replacement keeps the parameter's name.
    EXPECT_TRUE (dynamic_cast<Knob&> (control ("revDecay")).getTooltip().endsWith ("(double-click to reset)"));
}

TEST_F (MainPanelTest, TabWalksThePanelInReadingOrder)
{
    // Order of the focusable parts as Tab visits them, from the header's first.
    const auto walk = [&] {
        std::vector<juce::Component*> visited;
        auto traverser = panel.createKeyboardFocusTraverser();
        // The limit of 500 ends the walk if the traverser ever goes round in a circle; the test
        // then fails on its checks instead of hanging.
        for (auto* c = traverser->getDefaultComponent (&panel); c != nullptr && visited.size() < 500;
             c = traverser->getNextComponent (c))
            visited.push_back (c);
        return visited;
    };
    // Starts with the component itself and climbs through its parents, so the section and anything
    // nested in it give the same title. Parts outside a section, such as the header, give an empty
    // string.
    const auto sectionOf = [] (juce::Component* c) -> juce::String {
        for (auto* p = c; p != nullptr; p = p->getParentComponent())
            if (auto* s = dynamic_cast<Section*> (p))
                return s->getTitle();
        return {};
    };

    // The second order puts the pedals as Boost, Drive, Noise Gate, Compressor, so a Tab order
    // tied to the order of creation would fail.
    for (auto order : { ChainOrder { 0, 1, 2, 3 }, ChainOrder { 3, 2, 0, 1 } })
    {
        processor.setChainOrder (order);
        panel.tick();
        const auto visited = walk();
        // Stops the test here if the walk is too short, since the next checks index the first four
        // entries directly.
        ASSERT_GT (visited.size(), 4u);
        // The header as it reads: previous, the selector, next, SAVE.
        auto& bar = panel.getPresetBar();
        EXPECT_EQ (visited[0], &bar.getPreviousButton());
        EXPECT_EQ (visited[1], &panel.getPresetBox());
        EXPECT_EQ (visited[2], &bar.getNextButton());
        EXPECT_EQ (visited[3], &panel.getSaveButton());

        // Page buttons come before the sections, sections come in their left-to-right order, Output last.
        juce::StringArray sectionOrder;
        int firstSectionIndex = -1, lastPageButton = -1;
        for (int i = 0; i < (int) visited.size(); ++i)
        {
            // Sections have pill buttons too; the parent check keeps to those placed directly on
            // the panel.
            if (dynamic_cast<PillButton*> (visited[(size_t) i]) != nullptr
                && visited[(size_t) i]->getParentComponent() == &panel)
                lastPageButton = i;
            const auto title = sectionOf (visited[(size_t) i]);
            if (title.isNotEmpty())
            {
                // Stays -1 if the walk never enters a section, and the comparison after the loop
                // then fails.
                if (firstSectionIndex < 0)
                    firstSectionIndex = i;
                if (! sectionOrder.contains (title))
                    sectionOrder.add (title);
            }
        }
        EXPECT_LT (lastPageButton, firstSectionIndex);

        juce::StringArray expected { "Input" };
        std::vector<std::pair<int, juce::String>> pedals;
        for (auto id : { SectionId::gate, SectionId::compressor, SectionId::drive, SectionId::boost })
            pedals.emplace_back (panel.getSection (id).getX(), panel.getSection (id).getTitle());
        // Pairs sort by their first member, so the titles end up in order of x, left to right. The
        // expected order thus comes from the laid-out cards and not from the chain order.
        std::sort (pedals.begin(), pedals.end());
        for (auto& [x, title] : pedals)
            expected.add (title);
        expected.add ("Output");
        EXPECT_EQ (sectionOrder, expected) << sectionOrder.joinIntoString (", ");

        // Every visible control can be reached.
        for (const auto& item : listPanelItems (panel))
            if (item.visible
                && (item.kind == "knob" || item.kind == "choice" || item.kind == "pill" || item.kind == "switch"))
            {
                bool reached = false;
                // The part that takes the focus may be a child of the control, so a control also
                // counts as reached when it contains a visited component.
                for (auto* c : visited)
                    reached = reached || c == item.component || item.component->isParentOf (c);
                EXPECT_TRUE (reached) << item.identifier;
            }
    }

    // Inside a section, top to bottom then left to right, by the part of the
    // section each focused piece belongs to.
    panel.selectPage (1);
    setParameter (processor, "ampModel", 5.0f); // enables the bass model's three extra controls
    panel.tick();
    std::vector<std::pair<int, int>> ampPositions;
    for (auto* c : walk())
    {
        auto* part = c;
        // Climbs until the parent is a section, which leaves `part` as the section's direct child.
        // For a component outside any section the climb ends at the top with no parent, and the
        // test below leaves it out.
        while (part->getParentComponent() != nullptr && dynamic_cast<Section*> (part->getParentComponent()) == nullptr)
            part = part->getParentComponent();
        if (part->getParentComponent() == &panel.getSection (SectionId::ampHead))
            ampPositions.emplace_back (part->getY(), part->getX());
    }
    // One switch, the model, BRIGHT, ten knobs, Mid Freq and two ULTRA buttons make 16. The
    // minimum matters because a short or empty list would count as sorted.
    ASSERT_GE (ampPositions.size(), 16u); // switch, model, BRIGHT, ten knobs, Mid Freq, ULTRA LO and HI
    // The pairs hold y before x, so sorted means top to bottom, then left to right. Equal
    // neighbours are allowed, so a part with several focusable pieces may appear more than once in
    // a row.
    EXPECT_TRUE (std::is_sorted (ampPositions.begin(), ampPositions.end()));
}
