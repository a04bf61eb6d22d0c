/*
 * Turns a key press into a step, and the step into the value a control should take. keyStepFor
 * maps the key to a kind, a direction and a fraction of the travel; keyStepTarget applies that to
 * the current value, reading the control's own value text through displayedResolution to learn how
 * fine a change the user can see. The overload for parameters wraps the parameter's range and text
 * functions and hands them to the general one. Nothing is kept between calls, and the result is
 * returned, not written to the parameter.
 */
#include "editor/KeyboardSteps.h"

#include <cmath>

namespace vrig
{
namespace
{
bool isDigitAt (const juce::String& text, int index)
{
    return index >= 0 && index < text.length() && juce::CharacterFunctions::isDigit (text[index]);
}

// The parameter's range in double precision, converting and snapping as the
// parameter itself does (skew included).
juce::NormalisableRange<double> doubleRange (const juce::NormalisableRange<float>& r)
{
    // The lambdas hold r by reference, so the returned range must not outlive it.
    juce::NormalisableRange<double> range (
        r.start, r.end, [&r] (double, double, double v) { return (double) r.convertFrom0to1 ((float) v); },
        [&r] (double, double, double v) { return (double) r.convertTo0to1 ((float) v); },
        [&r] (double, double, double v) { return (double) r.snapToLegalValue ((float) v); });
    // The constructor used above leaves the interval at zero, and keyStepTarget needs it for its
    // last nudge.
    range.interval = r.interval;
    return range;
}
} // namespace

KeyStep keyStepFor (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return {};

    const int code = key.getKeyCode();
    const double arrow = modifiers.isShiftDown() ? KeyStep::bigFraction : KeyStep::arrowFraction;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return { KeyStep::byFraction, 1, arrow };
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return { KeyStep::byFraction, -1, arrow };
    if (code == juce::KeyPress::pageUpKey)
        return { KeyStep::byFraction, 1, KeyStep::bigFraction };
    if (code == juce::KeyPress::pageDownKey)
        return { KeyStep::byFraction, -1, KeyStep::bigFraction };
    if (code == juce::KeyPress::homeKey)
        return { KeyStep::toStart, 0, 0.0 };
    if (code == juce::KeyPress::endKey)
        return { KeyStep::toEnd, 0, 0.0 };
    return {};
}

double displayedResolution (const juce::String& text)
{
    int i = text.indexOfAnyOf ("0123456789");
    if (i < 0)
        return 0.0;

    while (isDigitAt (text, i))
        ++i;

    int decimals = 0;
    // A point counts only with a digit after it. "1.50 kHz" has two decimals, so 0.01 times 1000
    // gives 10.
    if (i < text.length() && text[i] == '.' && isDigitAt (text, i + 1))
        for (++i; isDigitAt (text, i); ++i)
            ++decimals;

    // The only unit the value texts scale is the kilohertz.
    const double unit = text.contains ("kHz") ? 1000.0 : 1.0;
    return std::pow (10.0, -decimals) * unit;
}

double keyStepTarget (const juce::NormalisableRange<double>& range, const std::function<juce::String (double)>& textOf,
                      double current, const KeyStep& step)
{
    const auto clamp = [&range] (double v) { return juce::jlimit (range.start, range.end, v); };

    switch (step.kind)
    {
        case KeyStep::none: return current;
        case KeyStep::toStart: return range.snapToLegalValue (range.start);
        case KeyStep::toEnd: return range.snapToLegalValue (range.end);
        case KeyStep::byFraction: break;
    }

    const double direction = step.direction >= 0 ? 1.0 : -1.0;
    const double proportion = juce::jlimit (0.0, 1.0, range.convertTo0to1 (current) + direction * step.fraction);
    const double byTravel = range.convertFrom0to1 (proportion);
    const double byDisplay = current + direction * displayedResolution (textOf (current));
    // On a linear range of -24 to 24 at 0, shown as "0.0 dB", an arrow up gives 0.48 by travel and
    // 0.1 by display. The larger move wins, and the grid below turns 0.48 into 0.5.
    double target = clamp (direction > 0.0 ? juce::jmax (byTravel, byDisplay) : juce::jmin (byTravel, byDisplay));

    // Land on a value the display shows exactly, rounding away from where the
    // value was so the step never shrinks below either minimum (a value a
    // float's rounding put a hair past a grid line counts as on it).
    if (const double grid = displayedResolution (textOf (target)); grid > 0.0)
    {
        const double cells = target / grid;
        // Going up, 4.8 cells become 5, and 5.0001 cells also give 5 instead of jumping to 6.
        target = clamp (grid * (direction > 0.0 ? std::ceil (cells - 1.0e-3) : std::floor (cells + 1.0e-3)));
    }

    target = range.snapToLegalValue (target);
    // Snapping can put the value back where it was; it then moves by one interval, unless the
    // clamp holds it at the end.
    if ((target - current) * direction <= 0.0)
        target = range.snapToLegalValue (clamp (current + direction * range.interval));
    return target;
}

double keyStepTarget (const juce::RangedAudioParameter& parameter, const KeyStep& step)
{
    const auto& floatRange = parameter.getNormalisableRange();
    const auto current = (double) floatRange.convertFrom0to1 (parameter.getValue());
    const auto textOf = [&parameter] (double value) {
        return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
    };
    return keyStepTarget (doubleRange (floatRange), textOf, current, step);
}

} // namespace vrig
