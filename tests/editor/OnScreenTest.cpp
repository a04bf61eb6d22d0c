// Widgets in a real window: what screen readers are told, and mouse input
// arriving through the window as the system delivers it. The framework only
// builds accessibility handlers for components on the desktop, so these
// tests need an X display (CTest runs them under xvfb-run).
#include "WidgetTestSupport.h"
#include "DisplaySupport.h"

#include "editor/Choice.h"
#include "editor/Fader.h"
#include "editor/Knob.h"
#include "editor/ParamPill.h"
#include "editor/RigmontLookAndFeel.h"
#include "editor/Section.h"

namespace vrig::test
{
namespace
{

// Fixture that puts a plain component on the desktop as a real window. Tests add widgets to it
// with show(), then either read the widget's accessibility handler or send mouse events through
// the window's peer, and check the parameter behind the widget. Members are destroyed in reverse
// order, so the widgets go first, then the window, then the look and feel they all use.
class OnScreenTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp and the test body does not run, but TearDown still does. It
        // copes because removing a window that never reached the desktop does nothing.
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";

        prepareBareDisplay();

        // Children without a look and feel of their own inherit this one from the window.
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 400, 300);
        // This creates the peer that mouse() sends its events to; without it getPeer() would
        // return null.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        // The window does not own the look and feel, so it lets go of it before either is
        // destroyed.
        window.setLookAndFeel (nullptr);
    }

    // Takes ownership and returns a reference that stays good for the whole test: when the vector
    // grows it moves the pointers, not the widgets. Widgets are not removed between calls, so
    // those given the same bounds pile up with the newest on top.
    template <typename Widget>
    Widget& show (std::unique_ptr<Widget> widget, juce::Rectangle<int> bounds)
    {
        widget->setBounds (bounds);
        window.addAndMakeVisible (*widget);
        owned.push_back (std::move (widget));
        return *static_cast<Widget*> (owned.back().get());
    }

    // Mouse events through the window, as the system would post them.
    void mouse (juce::Component& target, juce::Point<float> local, bool buttonDown)
    {
        // Each event is 30 ms later than the last, so time always moves forward. Two click() calls
        // in a row press 90 ms apart.
        time += 30;
        const auto inWindow = window.getLocalPoint (&target, local);
        // No event type is passed. The framework compares the button state with that of the
        // previous event: newly down is a press, still down at another place is a drag, newly up
        // is a release.
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow,
                                            buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    void click (juce::Component& target)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        // Moves the pointer over the target with the button up, so that the press starts there and
        // is not taken as a drag from elsewhere.
        mouse (target, centre, false);
        mouse (target, centre, true);
        mouse (target, centre, false);
    }

    RigmontLookAndFeel lookAndFeel;
    juce::Component window;
    std::vector<std::unique_ptr<juce::Component>> owned;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// One control and what a screen reader must be told about it, before and after its parameter
// changes.
struct ReaderCase
{
    // Selects the widget to build; a kind the test does not name, here "power", becomes a
    // section's power button.
    const char* kind;
    const char* id;
    const char* title;
    // The text expected before automation, so it relies on the parameter still having its starting
    // value. No two cases share a parameter.
    const char* valueText;
    const char* help;
    float automated;
    const char* automatedText;
};

TEST_F (OnScreenTest, ScreenReadersHearNameValueAndHelp)
{
    const ReaderCase cases[] {
        { "knob", "ampGain", "Amp Gain", "5.0", "Amp Gain  (double-click to reset)", 7.5f, "7.5" },
        { "knob", "dlyTime", "Delay Time", "380 ms", "Delay Time  (double-click to reset)", 1234.0f, "1234 ms" },
        { "fader", "geq1", "GEQ 80 Hz", "0.0 dB", "GEQ 80 Hz  (double-click to reset)", 4.0f, "+4.0 dB" },
        { "choice", "ampModel", "Amp Model", "Brit 800", "Amp Model", 6.0f, "Flip-Top B15" },
        { "pill", "ampBright", "Amp Bright", "Off", "Amp Bright", 1.0f, "On" },
        { "power", "revOn", "Reverb", "Off", "Enable Reverb", 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const juce::String kind (c.kind);
        juce::Component* focusable = nullptr;

        // The label passed is just "x" or "X", so a title such as "Amp Gain" cannot have come from
        // it.
        if (kind == "knob")
            focusable = &show (std::make_unique<Knob> (state(), c.id, "x", Palette::teal, false), { 0, 0, 80, 110 })
                             .getSlider();
        else if (kind == "fader")
            focusable =
                &show (std::make_unique<Fader> (state(), c.id, "x", Palette::teal), { 0, 0, 30, 160 }).getSlider();
        else if (kind == "choice")
            focusable = &show (std::make_unique<Choice> (state(), c.id, "x"), { 0, 0, 120, 40 }).getComboBox();
        else if (kind == "pill")
            focusable = &show (std::make_unique<ParamPill> (state(), c.id, "X", Palette::teal), { 0, 0, 60, 22 });
        else
            focusable = show (std::make_unique<Section> ("Reverb", &state(), c.id, Palette::violet), { 0, 0, 200, 120 })
                            .getPowerButton();

        auto* handler = focusable->getAccessibilityHandler();
        // The lines below dereference the handler, so a null one ends the whole test, not just
        // this case.
        ASSERT_NE (handler, nullptr);
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getTitle(), juce::String (c.title));
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), juce::String (c.valueText));
        EXPECT_EQ (handler->getHelp(), juce::String (c.help));
        EXPECT_TRUE (focusable->getWantsKeyboardFocus());

        // The knob, fader and choice wrappers are skipped; their control is read.
        if (kind == "knob" || kind == "fader" || kind == "choice")
        {
            EXPECT_EQ (focusable->getParentComponent()->getAccessibilityHandler()->getRole(),
                       juce::AccessibilityRole::ignored);
        }

        automate (c.id, c.automated);
        // The control may catch up only once messages have run, so this polls instead of reading
        // the text once.
        EXPECT_TRUE (
            pumpUntil ([&] { return handler->getValueInterface()->getCurrentValueAsString() == c.automatedText; }));
    }
}

TEST_F (OnScreenTest, ScreenReaderCanSetAKnob)
{
    auto& knob =
        show (std::make_unique<Knob> (state(), "ampTreble", "Treble", Palette::teal, false), { 0, 0, 80, 110 });
    auto* handler = knob.getSlider().getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);

    // The value is in the parameter's own units, not 0 to 1, and must reach the parameter without
    // pumping messages.
    handler->getValueInterface()->setValue (6.5);
    EXPECT_FLOAT_EQ (plainValue ("ampTreble"), 6.5f);
}

TEST_F (OnScreenTest, MouseThroughTheWindowDragsAKnobAndFlipsSwitches)
{
    setPlain ("ampMid", 2.0f);
    // The three widgets are placed clear of one another, since an event through the window goes to
    // whichever component is on top at that point.
    auto& knob = show (std::make_unique<Knob> (state(), "ampMid", "Middle", Palette::teal, false), { 10, 10, 80, 110 });
    auto& section = show (std::make_unique<Section> ("Gate", &state(), "gateOn", Palette::teal), { 100, 10, 200, 120 });
    auto& pill =
        show (std::make_unique<ParamPill> (state(), "ampUltraHi", "ULTRA HI", Palette::amber), { 100, 150, 80, 22 });

    auto& slider = knob.getSlider();
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    mouse (slider, centre, false);
    mouse (slider, centre, true);
    // Up is negative y and raises the value. 66 pixels for 0.3 of the range makes 220 for all of
    // it; here 0.3 is worth 3.0, taking the knob from 2.0 to 5.0.
    mouse (slider, centre.translated (0.0f, -66.0f), true); // 0.3 of the range
    mouse (slider, centre.translated (0.0f, -66.0f), false);
    EXPECT_NEAR (plainValue ("ampMid"), 5.0f, 0.0051f);

    click (*section.getPowerButton());
    EXPECT_FLOAT_EQ (plainValue ("gateOn"), 1.0f);
    EXPECT_TRUE (section.isOn());

    click (pill);
    EXPECT_FLOAT_EQ (plainValue ("ampUltraHi"), 1.0f);
    // A second click must switch it off again, which shows that the pill toggles and does not
    // merely set.
    click (pill);
    EXPECT_FLOAT_EQ (plainValue ("ampUltraHi"), 0.0f);
}

} // namespace
} // namespace vrig::test
