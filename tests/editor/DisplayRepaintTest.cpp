// The 60 Hz tick asks the chain strip and the speaker view to repaint only
// when something they show changed: a still editor must cost next to nothing,
// yet no change may be missed. A spy in the component's image slot records
// every repaint request.
#include "EditorTestSupport.h"

#include "editor/ChainStrip.h"
#include "editor/SpeakerView.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
struct RepaintSpy : juce::CachedComponentImage
{
    int* requests;
    explicit RepaintSpy (int& counter) : requests (&counter) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++*requests > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++*requests > 0; }
    void releaseResources() override {}
};

// Moves a parameter to the other end of its range, which every display
// shows differently.
void flipParameter (RigmontProcessor& processor, const juce::String& id)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.getValue() < 0.5f ? 1.0f : 0.0f);
}

struct Case
{
    const char* display;
    const char* parameterId;
};

class DisplayRepaintTest : public ::testing::TestWithParam<Case>
{
protected:
    RigmontProcessor processor;
    ChainStrip chainStrip { processor };
    SpeakerView speakerView { processor };
    int requests = 0;

    juce::Component& display()
    {
        return juce::String (GetParam().display) == "chain" ? (juce::Component&) chainStrip : speakerView;
    }
    bool repaintIfChanged()
    {
        return &display() == &chainStrip ? chainStrip.repaintIfChanged() : speakerView.repaintIfChanged();
    }

    void SetUp() override
    {
        chainStrip.setBounds (0, 0, 1400, 64);
        speakerView.setBounds (0, 0, 330, 278);
        display().setVisible (true);
        display().setCachedComponentImage (new RepaintSpy (requests));
    }

    void TearDown() override { display().setCachedComponentImage (nullptr); }
};

TEST_P (DisplayRepaintTest, RepaintsOnceForAChangeAndNotWhileNothingChanges)
{
    repaintIfChanged(); // the first look always draws
    requests = 0;

    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE (repaintIfChanged());
    EXPECT_EQ (requests, 0);

    flipParameter (processor, GetParam().parameterId);
    EXPECT_TRUE (repaintIfChanged());
    EXPECT_GE (requests, 1);

    requests = 0;
    EXPECT_FALSE (repaintIfChanged());
    EXPECT_EQ (requests, 0);
}

INSTANTIATE_TEST_SUITE_P (
    Displays, DisplayRepaintTest,
    ::testing::Values (Case { "chain", "bstOn" }, Case { "chain", "drvOn" }, Case { "chain", "bstGain" },
                       Case { "chain", "drvType" }, Case { "speaker", "cabOn" }, Case { "speaker", "cabModel" },
                       Case { "speaker", "micBOn" }, Case { "speaker", "micAPos" }, Case { "speaker", "micADist" },
                       Case { "speaker", "micAType" }),
    [] (const auto& testInfo) {
        return juce::String (testInfo.param.display + juce::String ("_") + testInfo.param.parameterId).toStdString();
    });

TEST (DisplayRepaintTick, AStillEditorRepaintsNoDisplayAndAChangedOneRepaintsTheChainStrip)
{
    RigmontProcessor processor;
    RigmontEditor editor (processor);
    auto& panel = editor.getMainPanel();
    auto& strip = panel.getChainStrip();
    panel.tick();

    int requests = 0;
    strip.setCachedComponentImage (new RepaintSpy (requests));
    requests = 0;

    for (int tick = 0; tick < 10; ++tick)
        panel.tick();
    EXPECT_EQ (requests, 0);

    flipParameter (processor, "bstOn");
    panel.tick();
    EXPECT_GE (requests, 1);
    strip.setCachedComponentImage (nullptr);
}
} // namespace
