// What makes the host mark its project modified: every change the player
// makes in the editor, and nothing else (host automation, a restored state).
// JUCE's LV2 wrapper turns the processor's notice into state:StateChanged,
// the VST3 wrapper into a request to set the project dirty.
#include "EditorTestSupport.h"

#include "editor/IrLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vrig;

namespace
{
// Counts the notices the wrapper passes on as "the state changed".
struct StateNotices : juce::AudioProcessorListener
{
    // The listener interface requires this override. It stays empty so that a bare value change
    // never counts as a notice.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // One call can announce several kinds of change, such as latency or the current program.
        // Only the flag for state outside the parameters counts, so a call adds one or nothing.
        count += details.nonParameterStateChanged ? 1 : 0;
    }
    int count = 0;
};

// A processor as the given plug-in format's wrapper makes it.
std::unique_ptr<RigmontProcessor> makeProcessorFor (juce::AudioProcessor::WrapperType type)
{
    // The AudioProcessor constructor reads this setting into its constant wrapperType, so it must
    // be set before the processor is made and cannot be corrected afterwards.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<RigmontProcessor>();
    // Put back at once, or processors made later would take on this format too, such as the plain
    // one in the restored state case.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// A processor with its editor open and a listener attached. Member order matters: the editor's
// initialiser uses the processor, which must therefore be declared first.
struct Rig
{
    explicit Rig (juce::AudioProcessor::WrapperType type) : processor (makeProcessorFor (type))
    {
        // The editor already exists here, because member initialisers run before this body.
        // Notices sent while it was being built are thus left out of the count.
        processor->addListener (&notices);
    }
    ~Rig()
    {
        // Members die in reverse order, which would destroy the notices while the processor still
        // pointed to them. So the editor goes first, while its processor lives, and then the
        // listener is detached.
        editor.reset();
        processor->removeListener (&notices);
    }

    MainPanel& panel() { return editor->getMainPanel(); }
    // The id must belong to a knob on the panel; the reference cast throws std::bad_cast for
    // another kind of control.
    juce::Slider& knob (const char* id) { return dynamic_cast<Knob&> (*panel().findControl (id)).getSlider(); }

    std::unique_ptr<RigmontProcessor> processor;
    std::unique_ptr<RigmontEditor> editor { new RigmontEditor (*processor) };
    StateNotices notices;
};

juce::File impulseFile (const juce::File& folder)
{
    const auto file = folder.getChildFile ("room.wav");
    // The writer takes over the released stream. Its destruction on return completes the WAV
    // header and closes the file, so callers get a file that is ready to read.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> impulse (1, 1000);
    impulse.clear();
    impulse.setSample (0, 0, 0.9f);
    writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    return file;
}
} // namespace

TEST (HostModified, EveryEditInTheEditorAndNothingElseMarksTheProjectModified)
{
    using K = juce::KeyPress;
    juce::TemporaryFile holder;
    // TemporaryFile only supplies an unused path, which becomes a folder here. The folder is
    // removed recursively at the end because a plain delete fails on one that still has files in
    // it.
    const auto folder = holder.getFile();
    folder.createDirectory();
    const auto goodFile = impulseFile (folder);

    constexpr auto lv2 = juce::AudioProcessor::wrapperType_LV2;
    constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;
    const struct
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        std::function<void (Rig&)> act;
        // An exact count, so an edit announced twice fails just like one not announced.
        int notices;
    } cases[] {
        // The LV2 host hears parameter edits only through these notices.
        { "a knob turned with a key", lv2, [] (Rig& r) { r.knob ("ampGain").keyPressed (K (K::upKey)); }, 1 },
        { "a choice picked", lv2,
          [] (Rig& r) {
              // A combo box reports only a real change, so index 4, the fifth item, must differ
              // from the model selected at the start. Synchronous sending runs its listeners
              // inside this call.
              dynamic_cast<Choice&> (*r.panel().findControl ("ampModel"))
                  .getComboBox()
                  .setSelectedItemIndex (4, juce::sendNotificationSync);
          },
          1 },
        { "a stage switched on the chain strip", lv2,
          [] (Rig& r) {
              auto& strip = r.panel().getChainStrip();
              // The strip's keys act on the focused tile, so focus is set before the key is sent.
              strip.setFocusedTile (strip.findTile ("delay"));
              strip.keyPressed (K (K::spaceKey));
          },
          1 },
        { "two knobs turned", lv2,
          [] (Rig& r) {
              // Two different parameters change, and their notices must not be merged into one.
              r.knob ("ampGain").keyPressed (K (K::upKey));
              r.knob ("ampBass").keyPressed (K (K::homeKey));
          },
          2 },
        // Changes outside the parameters, in every format.
        { "a pedal moved", lv2,
          [] (Rig& r) {
              auto& strip = r.panel().getChainStrip();
              strip.setFocusedTile (strip.findTile ("p0"));
              strip.keyPressed (K (K::rightKey, juce::ModifierKeys::commandModifier, 0));
          },
          1 },
        { "a pedal moved (VST3)", vst3,
          [] (Rig& r) {
              auto& strip = r.panel().getChainStrip();
              strip.setFocusedTile (strip.findTile ("p0"));
              strip.keyPressed (K (K::rightKey, juce::ModifierKeys::commandModifier, 0));
          },
          1 },
        { "an impulse file loaded", vst3, [&] (Rig& r) { r.panel().getIrLoader (0).loadChosenFile (goodFile); }, 1 },
        { "an impulse file refused", vst3,
          [&] (Rig& r) { r.panel().getIrLoader (0).loadChosenFile (folder.getChildFile ("none.wav")); }, 0 },
        { "a factory preset chosen", lv2,
          [] (Rig& r) { r.panel().getPresetBox().setSelectedId (6, juce::sendNotificationSync); }, 1 },
        { "a click on a knob that moves nothing", lv2,
          [] (Rig& r) { const juce::Slider::ScopedDragNotification click (r.knob ("ampGain")); }, 0 },
        // A VST3 host records parameter edits itself.
        { "a knob turned with a key (VST3)", vst3, [] (Rig& r) { r.knob ("ampGain").keyPressed (K (K::upKey)); }, 0 },
        // What the host did itself is no news to it.
        { "host automation", lv2,
          [] (Rig& r) { std::thread ([&r] { test::setParameter (*r.processor, "ampTreble", 8.0f); }).join(); }, 0 },
        { "a state restored", lv2,
          [] (Rig& r) {
              RigmontProcessor other;
              // The saved gain has to differ from a fresh processor's, so that restoring it really
              // changes something.
              test::setParameter (other, "ampGain", 9.0f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              r.processor->setStateInformation (state.getData(), (int) state.getSize());
          },
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new rig: the count starts at zero, and no earlier edit can turn a later
        // one into a change to the same value.
        Rig rig (c.wrapper);
        ASSERT_EQ (rig.processor->wrapperType, c.wrapper);
        c.act (rig);
        // Notices may arrive through the message queue, so it is run before counting. The
        // automation case has joined its thread by now, so its change is complete.
        test::pumpMessages();
        EXPECT_EQ (rig.notices.count, c.notices);
    }
    folder.deleteRecursively();
}
