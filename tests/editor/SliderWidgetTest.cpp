// Knobs and faders: dragging, resetting, the wheel, the arrow keys and
// changes arriving from the host.
#include "WidgetTestSupport.h"

#include "editor/Fader.h"
#include "editor/Knob.h"
#include "editor/RigmontLookAndFeel.h"

namespace vrig::test
{
namespace
{

// Drives knobs and faders through the mouse, wheel and key handlers of their inner slider, then
// compares the parameter's plain value with a number worked out by hand or by movedBy. A typical
// test sets a start value, builds the control bound to state(), fires the event and reads the
// parameter back, so the path from widget to processor is covered in one go. Where host traffic
// matters, a HostView is created after the start value is set, so its counters hold only what the
// event under test caused. Automation runs the other way, from the processor to the slider.
class SliderWidgetTest : public WidgetTest
{
protected:
    // The caller owns the control and has to keep it alive as long as it uses the reference from
    // sliderOf.
    std::unique_ptr<juce::Component> makeControl (bool fader, const juce::String& id)
    {
        std::unique_ptr<juce::Component> control;

        if (fader)
            control = std::make_unique<Fader> (state(), id, "Level", juce::Colours::orange);
        else
            control = std::make_unique<Knob> (state(), id, "Gain", juce::Colours::orange, false);

        // Without a size the inner slider would have no area, and the centres and edges that the
        // tests aim at would all fall on one point.
        control->setBounds (0, 0, fader ? 40 : 80, fader ? 200 : 120);
        return control;
    }

    // The pointer cast yields null for a fader and falls through; the reference cast then throws
    // std::bad_cast if the component is neither kind, so a wrong type can't go on as a null
    // slider.
    static juce::Slider& sliderOf (juce::Component& control)
    {
        if (auto* knob = dynamic_cast<Knob*> (&control))
            return knob->getSlider();

        return dynamic_cast<Fader&> (control).getSlider();
    }

    // The plain value normalised `delta` away from `from`, as the slider snaps it.
    float movedBy (const juce::String& id, float from, float delta)
    {
        const auto& range = parameter (id).getNormalisableRange();
        // The delta is added on the normalised scale, which is what makes one formula fit skewed
        // ranges too. The clamp models the end stop: ampGain at 8 is 0.8, plus 1.0 gives 1.8, cut
        // to 1.0, which is 10.
        const auto normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (from) + delta);
        return range.snapToLegalValue (range.convertFrom0to1 (normalised));
    }
};

// One drag from the slider's centre. The expected delta is (dx - dy) / 220: 30 px right and 14 px
// up make 44 px, or 0.2 of the travel.
struct KnobDragCase
{
    const char* id;
    float start;
    float dx, dy; // mouse movement in pixels, y down
    float normalisedDelta;
};

TEST_F (SliderWidgetTest, KnobDragCoversTheRangeIn220Pixels)
{
    const KnobDragCase cases[] {
        { "ampGain", 5.0f, 0.0f, -110.0f, 0.5f },      // up: half the range
        { "ampGain", 2.0f, 44.0f, 0.0f, 0.2f },        // right counts as up
        { "ampGain", 5.0f, 0.0f, 22.0f, -0.1f },       // down lowers
        { "ampGain", 5.0f, 30.0f, -14.0f, 0.2f },      // both directions add
        { "ampGain", 8.0f, 0.0f, -400.0f, 1.0f },      // stops at the end
        { "gateRelease", 80.0f, 0.0f, -55.0f, 0.25f }, // skewed: moves in normalised steps
        { "inGain", 0.0f, 0.0f, 88.0f, -0.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setPlain (c.id, c.start);
        auto control = makeControl (false, c.id);
        auto& slider = sliderOf (*control);
        // Created after setPlain, so the start value isn't counted as a gesture of the drag.
        HostView host (processor, parameter (c.id).getParameterIndex());

        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // The end point may lie far outside the slider, as with 400 px on a control 120 px high;
        // the drag must go on counting there.
        drag (slider, centre, centre.translated (c.dx, c.dy));

        const auto& range = parameter (c.id).getNormalisableRange();
        // Just over half an interval leaves room for float rounding, yet a result one whole step
        // off still fails.
        EXPECT_NEAR (plainValue (c.id), movedBy (c.id, c.start, c.normalisedDelta), range.interval * 0.51f);
        EXPECT_EQ (host.gestures, 1);
        EXPECT_EQ (host.gestureEnds, 1);
    }
}

TEST_F (SliderWidgetTest, FaderFollowsTheMouseAlongItsTrack)
{
    // Starts away from 0 so that the press at the centre below has something to change.
    setPlain ("geq2", 6.0f);
    auto control = makeControl (true, "geq2");
    auto& slider = sliderOf (*control);
    const auto bounds = slider.getLocalBounds().toFloat();

    // A press and release without movement: the fader jumps to the mouse, so the centre of the
    // track turns 6 dB into 0 dB.
    slider.mouseDown (mouseEvent (slider, bounds.getCentre(), bounds.getCentre()));
    slider.mouseUp (mouseEvent (slider, bounds.getCentre(), bounds.getCentre()));
    EXPECT_NEAR (plainValue ("geq2"), 0.0f, 0.051f);

    // The slider's outermost edges must give the exact ends of the range, hence the strict float
    // comparison here and for the bottom edge.
    drag (slider, bounds.getCentre(), { bounds.getCentreX(), bounds.getY() });
    EXPECT_FLOAT_EQ (plainValue ("geq2"), 12.0f);

    drag (slider, bounds.getCentre(), { bounds.getCentreX(), bounds.getBottom() });
    EXPECT_FLOAT_EQ (plainValue ("geq2"), -12.0f);

    // A quarter of the way up from the centre is a quarter of the span above 0.
    const auto region = slider.getPositionOfValue (12.0) - slider.getPositionOfValue (0.0);
    // The region is negative because y grows downwards and +12 dB lies above 0 dB. Half of it is
    // half of the upper 12 dB, so the drag ends at +6 dB.
    drag (slider, bounds.getCentre(), bounds.getCentre().translated (0.0f, (float) region * 0.5f));
    EXPECT_NEAR (plainValue ("geq2"), 6.0f, 0.051f);
}

struct ResetCase
{
    // Picks the widget makeControl builds; it isn't derived from the parameter.
    bool fader;
    const char* id;
    // Has to differ from the default, or a reset that does nothing would pass.
    float moved;
    // Written out instead of read from the parameter, so a changed default shows up as a failure
    // here.
    float expectedDefault;
};

// Shared by the double-click and the Alt-click test, which keeps both ways of resetting to the
// same results.
const ResetCase resetCases[] {
    { false, "ampGain", 8.7f, 5.0f }, { false, "gateRelease", 400.0f, 80.0f }, { false, "dlyTime", 1200.0f, 380.0f },
    { true, "geq3", -7.5f, 0.0f },    { true, "limCeiling", -9.0f, -1.0f },
};

TEST_F (SliderWidgetTest, DoubleClickReturnsToTheDefaultInOneHostChange)
{
    for (const auto& c : resetCases)
    {
        SCOPED_TRACE (c.id);
        setPlain (c.id, c.moved);
        auto control = makeControl (c.fader, c.id);
        auto& slider = sliderOf (*control);
        HostView host (processor, parameter (c.id).getParameterIndex());

        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // Calls the double-click handler alone, without the presses that come before it on a real
        // mouse, so the host counts below belong to the reset only.
        slider.mouseDoubleClick (mouseEvent (slider, centre, centre, juce::ModifierKeys::leftButtonModifier, 2));

        EXPECT_FLOAT_EQ (plainValue (c.id), c.expectedDefault);
        // Passing through an intermediate value on the way to the default would make this 2.
        EXPECT_EQ (host.changes, 1);
        EXPECT_EQ (host.gestures, 1);
    }
}

TEST_F (SliderWidgetTest, AltClickReturnsToTheDefault)
{
    for (const auto& c : resetCases)
    {
        SCOPED_TRACE (c.id);
        setPlain (c.id, c.moved);
        auto control = makeControl (c.fader, c.id);
        auto& slider = sliderOf (*control);

        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // The modifiers describe the whole state of the event, so the left button has to be named
        // beside Alt.
        const auto altClick =
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        slider.mouseDown (mouseEvent (slider, centre, centre, altClick));
        slider.mouseUp (mouseEvent (slider, centre, centre, altClick));

        EXPECT_FLOAT_EQ (plainValue (c.id), c.expectedDefault);
    }
}

struct WheelCase
{
    bool fader;
    const char* id;
    float start;
    // Goes into deltaY; positive values raise the parameter.
    float wheelDelta;
    float expected;
};

TEST_F (SliderWidgetTest, WheelStepsTheValue)
{
    // A unit of wheel is 0.15 of the travel, so 0.1 on a 0-10 knob adds 0.15. A delta of 0.0005
    // would add only 0.00075, less than the 0.01 grid, and is raised to one step. On the 24 dB
    // fader 0.2 gives 0.72 dB, which snaps to 0.7.
    const WheelCase cases[] {
        { false, "ampGain", 5.0f, 0.1f, 5.15f }, // 0.15 of the range per unit of wheel
        { false, "ampGain", 5.0f, -0.1f, 4.85f }, { false, "ampGain", 5.0f, 0.0005f, 5.01f }, // at least one step
        { false, "ampGain", 9.95f, 1.0f, 10.0f },                                             // stops at the end
        { true, "geq1", 0.0f, 0.2f, 0.7f },       { true, "geq1", 0.0f, -0.2f, -0.7f },
    };

    for (const auto& c : cases)
    {
        // Several rows share an id, so the delta is needed to tell which one failed.
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.wheelDelta));
        setPlain (c.id, c.start);
        auto control = makeControl (c.fader, c.id);
        auto& slider = sliderOf (*control);

        // The braces zero the other fields; left uninitialised, a random deltaX or reversed flag
        // could change the outcome.
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.wheelDelta;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseWheelMove (mouseEvent (slider, centre, centre, {}), wheel);

        // Narrow enough to tell 5.01 from both 5.00 and 5.02, which the smallest wheel row depends
        // on.
        EXPECT_NEAR (plainValue (c.id), c.expected, 0.0051f);
    }
}

struct KeyCase
{
    bool fader;
    const char* id;
    float start;
    juce::KeyPress key;
    int presses;
    // The value after all presses, not after the first.
    float expected;
};

// A press moves by 1 % of the travel, rounded up to the display's grid, and by at least one shown
// step. For outGain 1 % of 36 dB is 0.36, so each press moves 0.4 dB and four take -3.0 to -4.6.
// Shift with an arrow, or a page key, moves a tenth of the travel; Home and End jump to the ends.
TEST_F (SliderWidgetTest, KeysStepByWhatTheDisplayShowsOrOnePercentOfTheTravel)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const KeyCase cases[] {
        { false, "ampGain", 5.0f, K (K::upKey), 1, 5.1f }, // 0-10 knob: 0.1 shown, 0.1 is 1 %
        { false, "ampGain", 5.0f, K (K::rightKey), 3, 5.3f },
        { false, "ampGain", 5.0f, K (K::downKey), 2, 4.8f },
        { false, "ampGain", 5.0f, K (K::leftKey), 1, 4.9f },
        { false, "ampGain", 0.0f, K (K::leftKey), 1, 0.0f }, // already at the end
        { false, "ampGain", 5.0f, K (K::upKey, shift, 0), 1, 6.0f },
        { false, "ampGain", 5.0f, K (K::pageDownKey), 2, 3.0f },
        { false, "ampGain", 3.3f, K (K::homeKey), 1, 0.0f },
        { false, "ampGain", 3.3f, K (K::endKey), 1, 10.0f },
        { true, "inGain", 0.0f, K (K::upKey), 1, 0.5f },      // 1 % of 48 dB is 0.48, shown as 0.5
        { true, "outGain", -3.0f, K (K::downKey), 4, -4.6f }, // 0.36 dB a press, on the 0.1 dB grid
        { true, "geq1", 0.0f, K (K::upKey), 1, 0.3f },        // 0.24 dB is more than shown: 0.3
        { false, "compAttack", 0.1f, K (K::upKey), 1, 0.2f }, // skewed low end: the shown 0.1 ms wins
        { false, "compAttack", 0.1f, K (K::endKey), 1, 100.0f },
        { false, "micMix", 0.0f, K (K::upKey), 1, 1.0f }, // "A" then "99 / 1"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.start) + " " + c.key.getTextDescription());
        setPlain (c.id, c.start);
        auto control = makeControl (c.fader, c.id);
        auto& slider = sliderOf (*control);
        // The loop below calls keyPressed directly and bypasses focus, so this checks separately
        // that real keys could reach the slider.
        EXPECT_TRUE (slider.getWantsKeyboardFocus());

        // Each press must report itself as handled, even the one that finds the knob already at
        // its end.
        for (int i = 0; i < c.presses; ++i)
            EXPECT_TRUE (slider.keyPressed (c.key));

        EXPECT_NEAR (plainValue (c.id), c.expected, 1.0e-4f);
    }
}

TEST_F (SliderWidgetTest, EveryContinuousParameterSweepsInAHundredPressesAndEachPressShows)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p);
        // Parameters of other types, such as choices and switches, fail the cast and are skipped.
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        SCOPED_TRACE (id);
        const auto& range = ranged->getNormalisableRange();

        for (int direction : { 1, -1 })
        {
            // The grid a range snaps to may stop a float's rounding short of its end.
            const auto goal = direction > 0 ? range.end : range.start;
            // The tolerance scales with the span: 0.0001 on a 0-10 range.
            const auto atGoal = [&] (float v) { return std::abs (v - goal) <= 1.0e-5f * (range.end - range.start); };
            setPlain (id, direction > 0 ? range.start : range.end);
            // Built after setPlain and anew for each direction, so it starts from the end the
            // sweep leaves.
            Knob knob (state(), id, "Any", juce::Colours::orange, false);
            auto& slider = knob.getSlider();
            const juce::KeyPress key (direction > 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey);

            int presses = 0;
            // The limit admits a 101st press, so a sweep that is too slow ends the loop and fails
            // the count below instead of running forever.
            while (! atGoal (plainValue (id)) && presses <= 100)
            {
                const auto before = plainValue (id);
                const auto textBefore = slider.getTextFromValue (before);
                ASSERT_TRUE (slider.keyPressed (key));
                ++presses;
                const auto after = plainValue (id);
                // Multiplying by the direction makes progress positive on the way down as well.
                const auto moved = (range.convertTo0to1 (after) - range.convertTo0to1 (before)) * (float) direction;
                // A press covers at least 1 % of the travel, less float rounding. Only the press
                // that lands on the end may be shorter, since little may be left by then.
                ASSERT_TRUE (moved >= 0.01f - 1.0e-5f || (moved > 0.0f && atGoal (after)))
                    << "from " << before << " to " << after;
                // A number on the display changes with every press.
                if (textBefore.containsAnyOf ("0123456789"))
                {
                    EXPECT_NE (slider.getTextFromValue (after), textBefore) << "from " << before;
                }
            }
            EXPECT_LE (presses, 100) << (direction > 0 ? "up" : "down");
        }
    }
}

TEST_F (SliderWidgetTest, EachKeyPressIsOneHostGestureAndOtherKeysPassOn)
{
    using K = juce::KeyPress;
    setPlain ("dlyTime", 380.0f);
    auto control = makeControl (false, "dlyTime");
    auto& slider = sliderOf (*control);
    HostView host (processor, parameter ("dlyTime").getParameterIndex());

    EXPECT_TRUE (slider.keyPressed (K (K::upKey)));
    EXPECT_TRUE (slider.keyPressed (K (K::pageUpKey)));
    EXPECT_EQ (host.gestures, 2);
    EXPECT_EQ (host.gestureEnds, 2);
    EXPECT_EQ (host.changes, 2);

    // At the end a press changes nothing and tells the host nothing.
    EXPECT_TRUE (slider.keyPressed (K (K::endKey)));
    // The second End is still consumed, but the gesture count stays at 3: the first one made the
    // only move.
    EXPECT_TRUE (slider.keyPressed (K (K::endKey)));
    EXPECT_EQ (host.gestures, 3);
    EXPECT_FLOAT_EQ (plainValue ("dlyTime"), 2000.0f);

    // Keys with Ctrl or Alt, and keys without a step, belong to someone else.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    // Down and left would lower the value from its maximum, so a modifier that was ignored would
    // show in the checks that follow.
    for (const auto& key : { K (K::downKey, ctrl, 0), K (K::leftKey, alt, 0), K ('x'), K (K::returnKey) })
        EXPECT_FALSE (slider.keyPressed (key)) << key.getTextDescription();
    EXPECT_FLOAT_EQ (plainValue ("dlyTime"), 2000.0f);
    EXPECT_EQ (host.gestures, 3);
}

TEST_F (SliderWidgetTest, AutomationFromAnotherThreadMovesTheControl)
{
    const struct
    {
        bool fader;
        const char* id;
        float value;
        // What the slider displays for that value; a mix of 60 reads "40 / 60", with the remainder
        // first.
        const char* text;
    } cases[] {
        { false, "ampGain", 7.5f, "7.5" },     { false, "dlyHp", 1500.0f, "1.50 kHz" },
        { false, "micMix", 60.0f, "40 / 60" }, { true, "geq4", -4.5f, "-4.5 dB" },
        { true, "inGain", 3.0f, "+3.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto control = makeControl (c.fader, c.id);
        auto& slider = sliderOf (*control);

        automate (c.id, c.value);

        // The control may follow later than the parameter, so this keeps the message loop going
        // until the slider has caught up or the wait gives up.
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (slider.getValue() - c.value) < 1.0e-3; }));
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::String (c.text));
    }
}

TEST_F (SliderWidgetTest, KnobIsSetUpAsARotaryControl)
{
    Knob knob (state(), "ampBass", "Bass", juce::Colours::red, true);
    auto& slider = knob.getSlider();

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    // JUCE measures rotary angles clockwise from the top, so the knob turns 270 degrees, from
    // lower left over the top to lower right.
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (slider.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (slider.getMouseDragSensitivity(), 220);
    EXPECT_FALSE (slider.getVelocityBasedMode());
    // The flag from the constructor's last argument travels as a property on the slider.
    EXPECT_TRUE ((bool) slider.getProperties()["bipolar"]);
    EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), juce::Colours::red);
    // The tooltip takes the parameter's own name, "Amp Bass", not the short label passed in.
    EXPECT_EQ (knob.getTooltip(), juce::String ("Amp Bass  (double-click to reset)"));
    EXPECT_TRUE (knob.isAttached());

    knob.setName ("Low");
    EXPECT_EQ (knob.getLabel(), juce::String ("Low"));

    Fader fader (state(), "geq5", "6k6", juce::Colours::blue);
    EXPECT_EQ (fader.getSlider().getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (fader.getSlider().findColour (juce::Slider::trackColourId), juce::Colours::blue);
    EXPECT_EQ (fader.getTooltip(), juce::String ("GEQ 6.6 kHz  (double-click to reset)"));
}

TEST_F (SliderWidgetTest, UnknownParameterGivesAFreeControl)
{
    Knob knob (state(), "noSuchParameter", "Ghost", juce::Colours::red, false);
    Fader fader (state(), "", "Ghost", juce::Colours::red);

    for (auto* slider : { &knob.getSlider(), &fader.getSlider() })
    {
        // With no parameter there is no default to go back to, so the double-click reset has to be
        // off.
        EXPECT_FALSE (slider->isDoubleClickReturnEnabled());
        EXPECT_TRUE (slider->getTooltip().isEmpty());
    }

    EXPECT_FALSE (knob.isAttached());
    EXPECT_FALSE (fader.isAttached());

    // It still moves, and nothing in the tree changes.
    const auto before = state().copyState().toXmlString();
    knob.setBounds (0, 0, 80, 120);
    const auto centre = knob.getSlider().getLocalBounds().getCentre().toFloat();
    drag (knob.getSlider(), centre, centre.translated (0.0f, -50.0f));
    EXPECT_GT (knob.getSlider().getValue(), 0.0);
    // Comparing the whole tree also catches a write to some other parameter.
    EXPECT_EQ (state().copyState().toXmlString(), before);
}

TEST_F (SliderWidgetTest, BipolarKnobsArcFromZero)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto start = 1.25f * pi, end = 2.75f * pi;
    const struct
    {
        const char* id;
        bool bipolar;
        // 0 is the start of the arc and 1 its end. For outGain 0 dB lies 24 dB into a 36 dB span,
        // so two thirds.
        float origin; // of the travel
    } cases[] {
        { "outGain", true, 2.0f / 3.0f }, // -24..+12 dB: 0 dB two thirds along
        { "ampLevel", true, 2.0f / 3.0f }, { "drvLevel", true, 2.0f / 3.0f }, { "inGain", true, 0.5f }, // -24..+24 dB
        { "compLevel", true, 0.5f },       { "bstTone", true, 0.5f }, // 0..10, flat in the middle
        { "ampBass", false, 0.0f },
    };
    for (const auto& c : cases)
    {
        Knob knob (state(), c.id, "Knob", juce::Colours::teal, c.bipolar);
        auto& slider = knob.getSlider();
        EXPECT_NEAR (RigmontLookAndFeel::arcOrigin (slider), c.origin, 1e-6f) << c.id;

        // Where a bipolar knob's value means "no change", no arc is lit.
        if (c.bipolar && slider.getMinimum() < 0.0)
        {
            // At 0 dB the value's proportion equals the origin, so the arc between them has no
            // length. The 0-10 knobs are left out because 0 is the end of their travel, not the
            // middle.
            slider.setValue (0.0);
            const auto p = (float) slider.valueToProportionOfLength (slider.getValue());
            EXPECT_TRUE (RigmontLookAndFeel::valueArc (start, end, p, RigmontLookAndFeel::arcOrigin (slider)).isEmpty())
                << c.id;
        }
    }
}

} // namespace
} // namespace vrig::test
