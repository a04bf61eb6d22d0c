// The 60 Hz tick asks the chain strip and the speaker view to repaint only
// when something they show changed: a still editor must cost next to nothing,
// yet no change may be missed.
#include "EditorTestSupport.h"
#include "RepaintRecorder.h"

#include "editor/ChainStrip.h"
#include "editor/SpeakerView.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Moves a parameter to the other end of its range, which every display
// shows differently.
void flipParameter (RigmontProcessor& processor, const juce::String& id)
{
    auto& parameter = parameterOf (processor, id);
    // Works on the normalised value, so the jump is at least half the range and can never be a
    // change to the same value: 0.3 goes to 1, while 0.5 goes to 0.
    parameter.setValueNotifyingHost (parameter.getValue() < 0.5f ? 1.0f : 0.0f);
}

struct Case
{
    // "chain" picks the chain strip; any other text picks the speaker view.
    const char* display;
    const char* parameterId;
};

// Builds both displays on one processor for each case, but records only the one the case names.
// The processor is declared first so that it is destroyed after the displays that refer to it, and
// the recorder last so that it goes before the component it watches.
class DisplayRepaintTest : public ::testing::TestWithParam<Case>
{
protected:
    RigmontProcessor processor;
    ChainStrip chainStrip { processor };
    SpeakerView speakerView { processor };
    std::optional<RepaintRecorder> recorder;

    juce::Component& display()
    {
        // The cast gives both branches a common type, as the two display classes are otherwise
        // unrelated in a conditional expression.
        return juce::String (GetParam().display) == "chain" ? (juce::Component&) chainStrip : speakerView;
    }
    bool repaintIfChanged()
    {
        // display() returns a plain Component, which has no repaintIfChanged, so the address
        // decides which concrete object to ask.
        return &display() == &chainStrip ? chainStrip.repaintIfChanged() : speakerView.repaintIfChanged();
    }

    void SetUp() override
    {
        // Sized first, because a component without area has nothing to repaint.
        chainStrip.setBounds (0, 0, 1400, 64);
        speakerView.setBounds (0, 0, 330, 278);
        recorder.emplace (display());
    }
};

TEST_P (DisplayRepaintTest, RepaintsOnceForAChangeAndNotWhileNothingChanges)
{
    repaintIfChanged(); // the first look always draws
    recorder->clear();

    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE (repaintIfChanged());
    EXPECT_TRUE (recorder->asked().isEmpty());

    flipParameter (processor, GetParam().parameterId);
    EXPECT_TRUE (repaintIfChanged());
    EXPECT_FALSE (recorder->asked().isEmpty());

    recorder->clear();
    // The call that reported the change must also have remembered it, or each later tick would
    // repaint again.
    EXPECT_FALSE (repaintIfChanged());
    EXPECT_TRUE (recorder->asked().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Displays, DisplayRepaintTest,
    ::testing::Values (Case { "chain", "bstOn" }, Case { "chain", "drvOn" }, Case { "chain", "bstGain" },
                       Case { "chain", "drvType" }, Case { "speaker", "cabOn" }, Case { "speaker", "cabModel" },
                       Case { "speaker", "micBOn" }, Case { "speaker", "micAPos" }, Case { "speaker", "micADist" },
                       Case { "speaker", "micAType" }),
    [] (const auto& testInfo) {
        // Gives names such as chain_bstOn; GoogleTest needs them unique and made of letters,
        // digits and underscores.
        return juce::String (testInfo.param.display + juce::String ("_") + testInfo.param.parameterId).toStdString();
    });

TEST (DisplayRepaintTick, AStillEditorRepaintsNoDisplayAndAChangedOneRepaintsTheChainStrip)
{
    RigmontProcessor processor;
    RigmontEditor editor (processor);
    auto& panel = editor.getMainPanel();
    auto& strip = panel.getChainStrip();
    // Uses up the first draw before the recorder is attached, so the ten ticks below start from a
    // settled strip.
    panel.tick();

    RepaintRecorder recorder (strip);
    for (int tick = 0; tick < 10; ++tick)
        panel.tick();
    EXPECT_TRUE (recorder.asked().isEmpty());

    flipParameter (processor, "bstOn");
    panel.tick();
    EXPECT_FALSE (recorder.asked().isEmpty());
}
} // namespace
