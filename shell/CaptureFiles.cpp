/*
 * Turns capture JSON into a blueprint and metadata, refusing what the networks cannot play.
 * readCaptureFile checks the file and hands its text to parseCaptureText, which takes version,
 * config, sample rate, weights and metadata in that order. The config comes before the weights
 * because the expected weight count is worked out from the blueprint. Helpers return a bare
 * reason, empty on success, and refusal adds the file name. Everything is gathered in a local
 * capture that is moved out at the end, so a refused file leaves the caller's object untouched.
 */
#include "shell/CaptureFiles.h"

#include "neural/TrainerLayouts.h"
#include "shell/ImpulseFiles.h"

#include <cmath>

namespace vrig
{
namespace
{
// The format versions the reference player reads: 0.5.0 up to the 0.7
// series (a newer patch of a known minor version still loads).
struct Version
{
    int major = -1, minor = -1, patch = -1;
};

std::optional<Version> parseVersion (const juce::var& value)
{
    if (! value.isString())
        return std::nullopt;
    // Exactly three parts are needed: "0.5.0" passes, while "0.5" has two and is turned down.
    const auto parts = juce::StringArray::fromTokens (value.toString(), ".", "");
    if (parts.size() != 3)
        return std::nullopt;
    Version v;
    int* fields[] = { &v.major, &v.minor, &v.patch };
    for (int i = 0; i < 3; ++i)
    {
        // Digits only keeps out signs and suffixes such as "0-beta", and six digits at most always
        // fit an int.
        if (parts[i].isEmpty() || ! parts[i].containsOnly ("0123456789") || parts[i].length() > 6)
            return std::nullopt;
        *fields[i] = parts[i].getIntValue();
    }
    return v;
}

// The patch number plays no part: 0.7.9 is readable, 0.8.0 and 1.5.0 are not.
bool isReadableVersion (const Version& v) { return v.major == 0 && v.minor >= 5 && v.minor <= 7; }

// A config value that must be a whole number in range; refuses anything
// else (text, fractions, absurd sizes) with the field's name.
struct ConfigReader
{
    // Held by reference, so the config must outlive the reader.
    const juce::var& config;
    // The first problem found, empty while all is well. Later reads never overwrite it, so a
    // caller can read all its fields in a row and look here once at the end.
    juce::String problem;

    int integer (const char* key, int low, int high)
    {
        const auto& v = config[key];
        // A missing key yields a void value and fails here too, as do text like "16" and true or
        // false. Doubles are let through because a whole number may be written as 16.0.
        if (problem.isEmpty() && ! (v.isInt() || v.isInt64() || v.isDouble()))
            problem = "its config has no whole number \"" + juce::String (key) + "\"";
        const double d = (double) v;
        // Tested as a double before the cast, so a huge value such as 1e300 is refused by its
        // range and never converted to int.
        if (problem.isEmpty() && (d != std::floor (d) || d < low || d > high))
            problem = "its config has \"" + juce::String (key) + "\" = " + v.toString() + ", outside "
                + juce::String (low) + ".." + juce::String (high);
        // After any problem the result is the lower bound, a value in range that only lets the
        // remaining reads go on. With 1 as the lower bound, 2.5 sets the problem and gives 1.
        return problem.isEmpty() ? (int) d : low;
    }

    bool boolean (const char* key)
    {
        const auto& v = config[key];
        if (problem.isEmpty() && ! v.isBool())
            problem = "its config has no true or false \"" + juce::String (key) + "\"";
        return problem.isEmpty() && (bool) v;
    }

    std::vector<int> integers (const char* key, int low, int high)
    {
        std::vector<int> out;
        const auto* array = config[key].getArray();
        if (problem.isEmpty() && array == nullptr)
            problem = "its config has no list \"" + juce::String (key) + "\"";
        // Three cases end here: an earlier problem, no list, or too many entries. The first two
        // have already set the message, so only the last still needs one. The length is checked
        // before any entry is copied.
        if (array == nullptr || ! problem.isEmpty() || array->size() > NeuralLimits::maxLayers)
        {
            if (problem.isEmpty())
                problem = "its config's \"" + juce::String (key) + "\" is too long";
            return out;
        }
        for (const auto& v : *array)
        {
            const double d = (double) v;
            // One bad entry refuses the whole list, and the entries read before it are dropped
            // rather than returned as a shorter list.
            if (! (v.isInt() || v.isInt64() || v.isDouble()) || d != std::floor (d) || d < low || d > high)
            {
                problem = "its config's \"" + juce::String (key) + "\" holds " + v.toString() + ", outside "
                    + juce::String (low) + ".." + juce::String (high);
                return {};
            }
            out.push_back ((int) d);
        }
        return out;
    }

    // Names must match exactly, capitals included, so "tanh" is refused while "Tanh" is found. A
    // setting that is not text is refused as well. The tanh returned at the end only fills the
    // field; the problem is what counts.
    NeuralActivation activation (const char* key)
    {
        const auto& v = config[key];
        const std::pair<const char*, NeuralActivation> names[] = {
            { "Tanh", NeuralActivation::tanh },       { "Hardtanh", NeuralActivation::hardTanh },
            { "ReLU", NeuralActivation::relu },       { "LeakyReLU", NeuralActivation::leakyRelu },
            { "Sigmoid", NeuralActivation::sigmoid }, { "SiLU", NeuralActivation::silu },
        };
        for (const auto& [name, a] : names)
            if (v.isString() && v.toString() == name)
                return a;
        if (problem.isEmpty())
            problem = "its activation " + (v.isString() ? "\"" + v.toString() + "\"" : juce::String ("setting"))
                + " is not one this plug-in plays";
        return NeuralActivation::tanh;
    }

    // Keys that change what a network computes but that this player does
    // not implement are refused rather than ignored.
    void onlyKnownKeys (std::initializer_list<const char*> known, const juce::String& where)
    {
        // Something that is not an object has no keys to check and passes without a message. The
        // field reads that follow then report the first field they miss.
        auto* object = config.getDynamicObject();
        if (object == nullptr || ! problem.isEmpty())
            return;
        for (const auto& property : object->getProperties())
        {
            bool isKnown = false;
            for (const char* k : known)
                isKnown = isKnown || property.name.toString() == k;
            if (! isKnown)
            {
                problem = where + " uses \"" + property.name.toString() + "\", which this plug-in does not play";
                return;
            }
        }
    }
};

juce::String readWaveNet (const juce::var& config, NeuralBlueprint& blueprint)
{
    ConfigReader top { config, {} };
    top.onlyKnownKeys ({ "layers", "head", "head_scale" }, "its WaveNet");
    if (top.problem.isNotEmpty())
        return top.problem;
    // A head written as null counts as no head, so the key may be present as long as it holds
    // nothing.
    if (! config["head"].isVoid() && ! config["head"].isUndefined())
        return "its WaveNet has a head network, which this plug-in does not play";
    const auto* layers = config["layers"].getArray();
    // The number of arrays is limited before the loop starts building them.
    if (layers == nullptr || layers->isEmpty() || layers->size() > NeuralLimits::maxLayerArrays)
        return "its WaveNet has no usable \"layers\" list";
    for (const auto& layer : *layers)
    {
        ConfigReader r { layer, {} };
        r.onlyKnownKeys ({ "input_size", "condition_size", "head_size", "channels", "kernel_size", "dilations",
                           "activation", "gated", "head_bias" },
                         "a WaveNet layer array");
        WaveNetLayerArrayBlueprint a;
        a.inputSize = r.integer ("input_size", 1, NeuralLimits::maxChannels);
        a.conditionSize = r.integer ("condition_size", 1, NeuralLimits::maxChannels);
        a.headSize = r.integer ("head_size", 1, NeuralLimits::maxChannels);
        a.channels = r.integer ("channels", 1, NeuralLimits::maxChannels);
        a.kernelSize = r.integer ("kernel_size", 1, NeuralLimits::maxKernelSize);
        a.dilations = r.integers ("dilations", 1, NeuralLimits::maxDilation);
        a.activation = r.activation ("activation");
        a.gated = r.boolean ("gated");
        a.headBias = r.boolean ("head_bias");
        // One test covers all the reads above, and the message names the first field that failed.
        if (r.problem.isNotEmpty())
            return r.problem;
        // Kept in file order, since each array feeds the next. If a later array is refused, the
        // ones already added are discarded with the whole capture by parseCaptureText.
        blueprint.layerArrays.push_back (std::move (a));
    }
    return {};
}

juce::String readConfig (const juce::String& architecture, const juce::var& config, NeuralBlueprint& blueprint)
{
    if (! config.isObject())
        return "it has no \"config\"";
    // Later format versions may give a network several inputs or outputs.
    for (const char* key : { "in_channels", "out_channels" })
        if (! config[key].isVoid() && (int) config[key] != 1)
            return "it has " + config[key].toString() + " " + juce::String (key).replace ("_", " ")
                + " (only 1 is supported)";
    // Serves the three flat architectures below. WaveNet returns before using it, because its
    // settings sit in a list and each entry gets a reader of its own.
    ConfigReader r { config, {} };
    if (architecture == "WaveNet")
    {
        blueprint.architecture = NeuralArchitecture::waveNet;
        return readWaveNet (config, blueprint);
    }
    if (architecture == "LSTM")
    {
        blueprint.architecture = NeuralArchitecture::lstm;
        blueprint.lstmLayers = r.integer ("num_layers", 1, NeuralLimits::maxLayers);
        blueprint.lstmInputSize = r.integer ("input_size", 1, NeuralLimits::maxChannels);
        blueprint.lstmHiddenSize = r.integer ("hidden_size", 1, NeuralLimits::maxChannels);
    }
    else if (architecture == "ConvNet")
    {
        blueprint.architecture = NeuralArchitecture::convNet;
        blueprint.convChannels = r.integer ("channels", 1, NeuralLimits::maxChannels);
        blueprint.convDilations = r.integers ("dilations", 1, NeuralLimits::maxDilation);
        blueprint.convBatchNorm = r.boolean ("batchnorm");
        blueprint.convActivation = r.activation ("activation");
    }
    else if (architecture == "Linear")
    {
        blueprint.architecture = NeuralArchitecture::linear;
        blueprint.linearReceptiveField = r.integer ("receptive_field", 1, NeuralLimits::maxReceptiveField);
        blueprint.linearBias = r.boolean ("bias");
    }
    else
    {
        return "its architecture \"" + architecture + "\" is not one this plug-in plays";
    }
    return r.problem;
}

// Metadata never refuses a file: a field that is missing or of the wrong type stays empty and the
// capture still loads.
void readMetadata (const juce::var& m, CaptureMetadata& metadata)
{
    if (! m.isObject())
        return;
    auto text = [&] (const char* key) { return m[key].isString() ? m[key].toString().trim() : juce::String(); };
    auto number = [&] (const char* key) -> std::optional<double> {
        const auto& v = m[key];
        // Values of 200 or more either way are dropped, which protects the calibration gains
        // worked out from them. A loudness of -20 gives an output gain of -18 + 20 = 2 dB, while
        // 500 is treated as absent and leaves the gain at 0 dB.
        if ((v.isInt() || v.isInt64() || v.isDouble()) && std::isfinite ((double) v) && std::abs ((double) v) < 200.0)
            return (double) v;
        return std::nullopt;
    };
    metadata.name = text ("name");
    metadata.modeledBy = text ("modeled_by");
    metadata.gearMake = text ("gear_make");
    metadata.gearModel = text ("gear_model");
    metadata.gearType = text ("gear_type");
    metadata.toneType = text ("tone_type");
    metadata.loudness = number ("loudness");
    metadata.inputLevelDbu = number ("input_level_dbu");
    metadata.outputLevelDbu = number ("output_level_dbu");
}

// Needs the architecture and its sizes already in the blueprint, since they decide how many
// weights are expected.
juce::String readWeights (const juce::var& weights, NeuralBlueprint& blueprint)
{
    const auto* array = weights.getArray();
    if (array == nullptr)
        return "it has no \"weights\" list";
    const double expected = expectedWeightCount (blueprint);
    // Too many weights are refused just like too few. Because this comes before the reserve,
    // memory is only set aside for a count the layout calls for.
    if ((double) array->size() != expected)
        return "it holds " + juce::String (array->size()) + " weights where its layout needs "
            + juce::String ((juce::int64) expected);
    blueprint.weights.reserve ((size_t) array->size());
    for (const auto& v : *array)
    {
        // Whole numbers count as weights too, because a plain 0 or 1 in the JSON arrives as an
        // integer.
        if (! (v.isDouble() || v.isInt() || v.isInt64()))
            return "its weights hold something that is not a number";
        // The finite test follows the narrowing to float on purpose: 1e39 is finite as a double
        // but lies beyond the largest float, about 3.4e38, and becomes infinite.
        const float w = (float) (double) v;
        if (! std::isfinite (w))
            return "its weights hold numbers that are not finite";
        blueprint.weights.push_back (w);
    }
    return {};
}

// The reasons begin with "it" or "its" so that they read on from the file name, as in "Could not
// load Crunch.nam: it gives no format version".
juce::String refusal (const juce::String& fileName, const juce::String& reason)
{
    return "Could not load " + fileName + ": " + reason;
}
} // namespace

juce::String parseCaptureText (const juce::String& text, const juce::String& fileName, CaptureFile& out)
{
    juce::var root;
    // Valid JSON is not enough: a bare list or number parses but has no keys to read, so it is
    // refused as well.
    if (juce::JSON::parse (text, root).failed() || root.getDynamicObject() == nullptr)
    {
        // The trainer's JSON writer spells a NaN weight as NaN or Infinity,
        // which is not JSON; say what it means.
        if (text.contains ("NaN") || text.contains ("Infinity"))
            return refusal (fileName, "its weights hold numbers that are not finite");
        return refusal (fileName, "it is not a capture file (damaged or cut off)");
    }

    CaptureFile capture;
    const auto version = parseVersion (root["version"]);
    if (! version)
        return refusal (fileName, "it gives no format version");
    capture.version = root["version"].toString();
    if (! isReadableVersion (*version))
        return refusal (fileName,
                        "its format version " + capture.version + " is not one this plug-in reads (0.5.0 to 0.7.x)");

    if (! root["architecture"].isString())
        return refusal (fileName, "it names no architecture");
    if (auto problem = readConfig (root["architecture"].toString(), root["config"], capture.blueprint);
        problem.isNotEmpty())
        return refusal (fileName, problem);

    const auto& rate = root["sample_rate"];
    // A missing or null rate is accepted and becomes 48000 below. Any other value must be a
    // number, so "48000" in quotes is refused.
    if (! rate.isVoid() && ! (rate.isInt() || rate.isInt64() || rate.isDouble()))
        return refusal (fileName, "its sample rate is not a number");
    capture.blueprint.sampleRate = rate.isVoid() ? 48000.0 : (double) rate;

    // Sizes and the rate first: an absurd layout is refused before its
    // weights are copied.
    if (auto problem = describeBlueprintProblem (capture.blueprint, false); ! problem.empty())
        return refusal (fileName, problem);
    if (auto problem = readWeights (root["weights"], capture.blueprint); problem.isNotEmpty())
        return refusal (fileName, problem);
    // The earlier call passed false because the weights were not there yet; this one runs the
    // check with its default, now that they are.
    if (auto problem = describeBlueprintProblem (capture.blueprint); ! problem.empty())
        return refusal (fileName, problem);

    // Left until after the last check, since nothing in the metadata can turn the file down.
    readMetadata (root["metadata"], capture.metadata);
    out = std::move (capture);
    return {};
}

juce::String readCaptureFile (const juce::File& file, CaptureFile& out)
{
    const auto fileName = file.getFileName();
    if (! file.existsAsFile())
        return "Could not read " + fileName;
    // Asked of the file system before loading, so an oversized file is never read into memory.
    if (file.getSize() > maximumCaptureFileBytes)
        return refusal (fileName, "it is too large to be a capture");
    juce::MemoryBlock bytes;
    // A file that exists may still fail to load, for instance when access is denied, so this needs
    // its own test.
    if (! file.loadFileAsData (bytes))
        return "Could not read " + fileName;
    // Caught here so that a file of zero bytes is called empty rather than damaged or cut off.
    if (bytes.getSize() == 0)
        return fileName + " is empty";
    return parseCaptureText (bytes.toString(), fileName, out);
}

juce::String captureDisplayName (const juce::File& file) { return impulseDisplayName (file); }

juce::String describeCapture (const CaptureFile& capture)
{
    const double khz = capture.blueprint.sampleRate / 1000.0;
    // A rate within 0.005 kHz of a whole number is given no decimals, any other gets one. 48000 Hz
    // is exactly 48 and takes none, while 44100 Hz is 0.1 away from 44 and shows as 44.1.
    const auto rate = juce::String (khz, std::abs (khz - std::round (khz)) < 0.005 ? 0 : 1) + " kHz";
    return juce::String (describeLayout (capture.blueprint)) + ", " + rate;
}

} // namespace vrig
