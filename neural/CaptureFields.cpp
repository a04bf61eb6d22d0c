/*
 * Turns the JSON values of a capture's config into checked integers, flags, lists, numbers and
 * activations. Each read first looks whether a problem is already recorded and then returns its
 * low bound, false, zero or an empty list without testing further. The problem string belongs to
 * the caller and is shared by reference, so readActivation can open a second reader on the same
 * string and a failure in either is seen by both. The values mean something only if that string is
 * still empty at the end.
 */
#include "neural/CaptureFields.h"

#include "neural/NeuralBlueprint.h"

#include <cmath>

namespace vrig
{

std::string quoted (const char* key, JsonValue value)
{
    // Cut to 32 characters so that a huge value in a damaged file cannot flood the message.
    auto text = std::string (value.text());
    if (text.size() > 32)
        text = text.substr (0, 32) + "...";
    return "\"" + std::string (key) + "\" = " + text;
}

int CaptureFields::integer (const char* key, int low, int high, const int* fallback)
{
    const auto v = fields[key];
    if (failed())
        return low;
    // The fallback is returned as it is, without a test against low and high, so the caller must
    // pass one that fits.
    if (v.isMissing() && fallback != nullptr)
        return *fallback;
    long long value = 0;
    if (! v.isNumber())
    {
        fail ("its config has no whole number \"" + std::string (key) + "\"");
        return low;
    }
    // The range is compared in long long, before the cast. Cast first, 4294967297 would become 1
    // and pass as a small size.
    if (! v.wholeNumber (value) || value < low || value > high)
    {
        fail ("its config has " + quoted (key, v) + ", outside " + std::to_string (low) + ".." + std::to_string (high));
        return low;
    }
    return (int) value;
}

bool CaptureFields::flag (const char* key, const bool* fallback)
{
    const auto v = fields[key];
    if (failed())
        return false;
    if (v.isMissing() && fallback != nullptr)
        return *fallback;
    if (! v.isBool())
    {
        fail ("its config has no true or false \"" + std::string (key) + "\"");
        return false;
    }
    return v.boolean();
}

// An empty list is accepted here, and the caller must check for it where at least one entry is
// needed. One bad entry drops the whole list, so no shortened list is returned as if complete.
std::vector<int> CaptureFields::integers (const char* key, int low, int high)
{
    const auto list = fields[key];
    std::vector<int> out;
    if (failed())
        return out;
    if (! list.isArray())
    {
        fail ("its config has no list \"" + std::string (key) + "\"");
        return out;
    }
    // Every list of sizes is one per layer or per channel at the most.
    if (list.size() > (size_t) NeuralLimits::maxLayers)
    {
        fail ("its config's \"" + std::string (key) + "\" is too long");
        return out;
    }
    for (const auto v : list)
    {
        long long value = 0;
        if (! v.wholeNumber (value) || value < low || value > high)
        {
            fail ("its config's \"" + std::string (key) + "\" holds " + std::string (v.text().substr (0, 32))
                  + ", outside " + std::to_string (low) + ".." + std::to_string (high));
            return {};
        }
        out.push_back ((int) value);
    }
    return out;
}

double CaptureFields::number (const char* key)
{
    const auto v = fields[key];
    if (failed())
        return 0.0;
    // A number too large for a double may arrive as infinity, so being a number is not enough.
    if (! v.isNumber() || ! std::isfinite (v.number()))
    {
        fail ("its config has no number \"" + std::string (key) + "\"");
        return 0.0;
    }
    return v.number();
}

// Finds the kind by its exact name, then reads only the parameters that kind has. A bare name, or
// a parameter that is absent, leaves the default in place.
NeuralActivation readActivation (JsonValue v, std::string& problem)
{
    const std::pair<const char*, ActivationKind> names[] = {
        { "Tanh", ActivationKind::tanh },
        { "Hardtanh", ActivationKind::hardTanh },
        { "Fasttanh", ActivationKind::fastTanh },
        { "ReLU", ActivationKind::relu },
        { "LeakyReLU", ActivationKind::leakyRelu },
        { "PReLU", ActivationKind::pRelu },
        { "Sigmoid", ActivationKind::sigmoid },
        { "SiLU", ActivationKind::silu },
        { "Hardswish", ActivationKind::hardSwish },
        { "LeakyHardtanh", ActivationKind::leakyHardTanh },
        { "LeakyHardTanh", ActivationKind::leakyHardTanh },
        { "Softsign", ActivationKind::softsign },
    };
    const auto type = v.isObject() ? v["type"] : v;
    for (const auto& [name, kind] : names)
    {
        if (! type.is (name))
            continue;
        NeuralActivation a { kind };
        if (! v.isObject())
            return a;
        CaptureFields fields (v, problem);
        auto number = [&] (const char* key, float fallback) {
            return fields.has (key) ? (float) fields.number (key) : fallback;
        };
        // For a PReLU a single "negative_slope" wins over a list of "negative_slopes" if both are
        // present; with neither, the slopes keep their defaults.
        if (kind == ActivationKind::leakyRelu || (kind == ActivationKind::pRelu && fields.has ("negative_slope")))
        {
            a.slopes = { number ("negative_slope", 0.01f) };
        }
        else if (kind == ActivationKind::pRelu && fields.has ("negative_slopes"))
        {
            const auto list = v["negative_slopes"];
            // The default slopes must go first, or the listed ones would be added after them and
            // the count would no longer match the channels.
            a.slopes.clear();
            if (! list.isArray() || list.size() == 0)
                fields.fail ("its PReLU has no list of slopes");
            if (list.size() > (size_t) NeuralLimits::maxChannels)
                fields.fail ("its PReLU has more slopes than channels");
            for (const auto s : list)
                if (! fields.failed())
                    a.slopes.push_back ((float) s.number());
            // Tested after the cast to float, the form in which the slopes are used.
            for (float s : a.slopes)
                if (! std::isfinite (s))
                    fields.fail ("its PReLU slopes are not numbers");
        }
        else if (kind == ActivationKind::leakyHardTanh)
        {
            a.minValue = number ("min_val", -1.0f);
            a.maxValue = number ("max_val", 1.0f);
            a.minSlope = number ("min_slope", 0.01f);
            a.maxSlope = number ("max_slope", 0.01f);
        }
        return a;
    }
    // Reached only if no name matched. This writes to the string directly, not through fail, so it
    // has to guard an earlier problem itself.
    if (problem.empty())
        problem = "its activation " + (type.isString() ? "\"" + type.string() + "\"" : std::string ("setting"))
            + " is not one this plug-in plays";
    return {};
}

} // namespace vrig
