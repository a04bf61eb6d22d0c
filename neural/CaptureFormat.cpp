/*
 * Reads the text of a capture into a blueprint and its metadata, in two passes over the parsed
 * JSON. The first pass fills in sizes only, going down into condition models and submodels, and
 * settles one sample rate for all of them. describeBlueprintProblem then judges that layout, and
 * only if it passes does the second pass convert the weights, after which the whole blueprint is
 * checked again. Every step returns an empty string or a message, and the first message ends the
 * reading. The caller's output is written only after everything has succeeded.
 */
#include "neural/CaptureFormat.h"

#include "neural/CaptureFields.h"
#include "neural/CaptureJson.h"
#include "neural/WaveNetFormat.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace vrig
{
namespace
{
// The format versions the reference player reads: 0.5.0 up to the 0.7
// series (a newer patch of a known minor version still loads).
bool isReadableVersion (const std::string& version)
{
    // Splits the version into exactly three runs of digits: the first two end at a dot, the last
    // at the end of the text. "0.6.12" gives 0, 6 and 12, while "0.5" lacks its second dot and
    // "0.7.1-beta" fails on the dash.
    int parts[3] = {};
    size_t at = 0;
    for (int i = 0; i < 3; ++i)
    {
        // An empty part is refused, and at most 6 digits are allowed, so that std::stoi below can
        // neither throw nor overflow.
        const size_t end = i < 2 ? version.find ('.', at) : version.size();
        if (end == std::string::npos || end == at || end - at > 6)
            return false;
        for (size_t c = at; c < end; ++c)
            if (version[c] < '0' || version[c] > '9')
                return false;
        parts[i] = std::stoi (version.substr (at, end - at));
        at = end + 1;
    }
    return parts[0] == 0 && parts[1] >= 5 && parts[1] <= 7;
}

// Two absent rates count as equal, but an absent one differs from any given rate. A condition
// model without a rate is therefore refused in a capture that states one.
bool sameRate (const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (! a || *a == *b);
}

// Holds no state between calls. readLayout must succeed on a model before readWeights gets the
// same JSON and blueprint, because the second walks the nested models the first created.
class ModelReader
{
public:
    // The sizes of the model this JSON object describes, its nested models' too; no weights yet.
    std::string readLayout (JsonValue model, NeuralBlueprint& out, std::optional<double>& rate, int depth)
    {
        // Checked on entry, before any nested model is read, so the recursion through readWaveNet
        // and readContainer is bounded.
        if (depth > NeuralLimits::maxNesting)
            return "its models are nested too deeply";
        if (! model.isObject())
            return "it is not a capture file (damaged or cut off)";
        const auto version = model["version"];
        if (! version.isString())
            return "it gives no format version";
        if (! isReadableVersion (version.string()))
            return "its format version " + version.string().substr (0, 24)
                + " is not one this plug-in reads (0.5.0 to 0.7.x)";
        const auto architecture = model["architecture"];
        if (! architecture.isString())
            return "it names no architecture";
        const auto config = model["config"];
        if (! config.isObject())
            return "it has no \"config\"";
        // Every model needs the list, a container too, although readWeights takes a container's
        // weights from its submodels. What the list holds is not looked at yet.
        if (! model["weights"].isArray())
            return "it has no \"weights\" list";
        // The rate may be absent: `rate` then stays empty, and a container may take one from its
        // submodels or the top level a default.
        const auto sampleRate = model["sample_rate"];
        if (! sampleRate.isMissing() && ! sampleRate.isNumber())
            return "its sample rate is not a number";
        if (sampleRate.isNumber())
        {
            rate = sampleRate.number();
            if (! (*rate >= NeuralLimits::minSampleRate && *rate <= NeuralLimits::maxSampleRate))
                return "its sample rate (" + std::string (sampleRate.text().substr (0, 24))
                    + " Hz) is outside 8 to 384 kHz";
        }

        std::string problem;
        CaptureFields fields (config, problem);
        const auto name = architecture.string();
        // A valid count other than 1 gives this message. A count that is out of range or no number
        // records a problem in fields and comes back as 1, so it passes this test and is reported
        // by the check just below.
        if (name != "SlimmableContainer" && fields.integerOr ("in_channels", 1, 1, NeuralLimits::maxChannels) != 1)
            return "it has " + std::string (config["in_channels"].text()) + " in channels (only 1 is supported)";
        if (! problem.empty())
            return problem;
        // These two return straight away and do not reach the "out_channels" read at the end,
        // which serves only the three simpler kinds.
        if (name == "WaveNet")
            return readWaveNet (config, out, rate, depth);
        if (name == "SlimmableContainer")
            return readContainer (config, out, rate, depth);
        if (name == "LSTM")
        {
            out.architecture = NeuralArchitecture::lstm;
            out.lstmLayers = fields.integer ("num_layers", 1, NeuralLimits::maxLayers);
            out.lstmInputSize = fields.integer ("input_size", 1, NeuralLimits::maxChannels);
            out.lstmHiddenSize = fields.integer ("hidden_size", 1, NeuralLimits::maxChannels);
        }
        else if (name == "ConvNet")
        {
            out.architecture = NeuralArchitecture::convNet;
            out.convChannels = fields.integer ("channels", 1, NeuralLimits::maxChannels);
            out.convDilations = fields.integers ("dilations", 1, NeuralLimits::maxDilation);
            out.convBatchNorm = fields.flag ("batchnorm");
            out.convGroups = fields.integerOr ("groups", 1, 1, NeuralLimits::maxChannels);
            // readActivation writes to the same problem string as fields, so its failure is
            // returned at the end like that of any other field.
            if (! fields.failed())
                out.convActivation = readActivation (config["activation"], problem);
        }
        else if (name == "Linear")
        {
            out.architecture = NeuralArchitecture::linear;
            out.linearReceptiveField = fields.integer ("receptive_field", 1, NeuralLimits::maxPrewarmSamples);
            out.linearBias = fields.flag ("bias");
            // The setting is only compared with the known names; nothing of it is stored in the
            // blueprint.
            const auto implementation = config["implementation"];
            if (! implementation.isMissing() && ! knownLinearImplementation (implementation))
                fields.fail ("its Linear implementation " + std::string (implementation.text().substr (0, 32))
                             + " is not one the format defines");
        }
        else
        {
            return "its architecture \"" + name.substr (0, 32) + "\" is not one this plug-in plays";
        }
        out.outputChannels = fields.integerOr ("out_channels", 1, 1, NeuralLimits::maxChannels);
        return problem;
    }

    // The weights of the model this JSON object describes and of its nested models,
    // into the blueprint readLayout filled from it.
    std::string readWeights (JsonValue model, NeuralBlueprint& b)
    {
        const auto weights = model["weights"];
        const auto config = model["config"];
        if (b.architecture == NeuralArchitecture::container)
        {
            // Entry i of the JSON list belongs to submodel i because readContainer adds one
            // submodel per entry, in order, and gives up at the first that fails.
            for (size_t i = 0; i < b.submodels.size(); ++i)
                if (auto problem = readWeights (config["submodels"].element (i)["model"], b.submodels[i].model);
                    ! problem.empty())
                    return "its submodel " + std::to_string (i + 1) + ": " + problem;
            return {};
        }
        // The count is compared before memory is reserved, so the amount reserved is one the
        // layout asks for and describeBlueprintProblem has already limited.
        const double expected = expectedWeightCount (b);
        if ((double) weights.size() != expected)
            return "it holds " + std::to_string (weights.size()) + " weights where its layout needs "
                + std::to_string ((long long) expected);
        b.weights.reserve (weights.size());
        for (const auto w : weights)
        {
            if (! w.isNumber())
                return "its weights hold something that is not a number";
            // Tested after the cast because a value can be finite as a double and not as a float:
            // 1e39 is above the float range and would be stored as infinity.
            const float value = (float) w.number();
            if (! std::isfinite (value))
                return "its weights hold numbers that are not finite";
            b.weights.push_back (value);
        }
        // The same "condition_dsp" object serves each condition model. That is right only because
        // waveNetProblem has refused more than one before the weights are read.
        for (auto& condition : b.conditionModel)
            if (auto problem = readWeights (config["condition_dsp"], condition); ! problem.empty())
                return "its condition model: " + problem;
        return {};
    }

private:
    static bool knownLinearImplementation (JsonValue v)
    {
        // The comparison ignores case, so "FFT" matches "fft". The cast to unsigned char is
        // required, as std::tolower is undefined for negative values.
        auto name = v.string();
        for (auto& c : name)
            c = (char) std::tolower ((unsigned char) c);
        for (const char* known : { "auto", "direct", "legacy", "old", "fft", "partitioned_fft", "partitioned-fft" })
            if (name == known)
                return true;
        return false;
    }

    std::string readWaveNet (JsonValue config, NeuralBlueprint& out, const std::optional<double>& rate, int depth)
    {
        // Handed to readWaveNetConfig so that it can have a nested model read without knowing
        // about this class. It carries the depth, one deeper, and compares the nested rate with
        // that of the WaveNet around it.
        auto nested = [&] (JsonValue model, NeuralBlueprint& condition) {
            std::optional<double> conditionRate;
            if (auto problem = readLayout (model, condition, conditionRate, depth + 1); ! problem.empty())
                return "its condition model: " + problem;
            if (! sameRate (conditionRate, rate))
                return std::string ("its condition model was trained at another sample rate");
            return std::string();
        };
        return readWaveNetConfig (config, out, nested);
    }

    std::string readContainer (JsonValue config, NeuralBlueprint& out, std::optional<double>& rate, int depth)
    {
        out.architecture = NeuralArchitecture::container;
        const auto submodels = config["submodels"];
        if (! submodels.isArray() || submodels.size() == 0)
            return "its container has no submodels";
        if ((int) submodels.size() > NeuralLimits::maxSubmodels)
            return "its container holds more than " + std::to_string (NeuralLimits::maxSubmodels) + " submodels";
        // Holds one slot per submodel, empty where the submodel states no rate. The slot is added
        // before readLayout runs, which fills it through the reference from rates.back().
        std::vector<std::optional<double>> rates;
        for (const auto entry : submodels)
        {
            // Counted from the submodels already stored; as one is stored only after it was read
            // in full, the number is that of the entry now being read.
            const std::string which = "its submodel " + std::to_string (out.submodels.size() + 1);
            const auto maxSize = entry["max_value"];
            if (! maxSize.isNumber())
                return which + " has no \"max_value\"";
            NeuralSubmodel s;
            s.maxSize = maxSize.number();
            rates.emplace_back();
            if (auto problem = readLayout (entry["model"], s.model, rates.back(), depth + 1); ! problem.empty())
                return which + ": " + problem;
            out.submodels.push_back (std::move (s));
        }
        // A container without a rate plays at its submodels'; they must agree.
        for (const auto& r : rates)
            if (! rate && r)
                rate = r;
        // Submodels without a rate are passed over and later get the shared one. In a container
        // without a rate whose submodels give 44100, none and 48000, the rate becomes 44100 and
        // the third is refused. If any slot is filled then `rate` is too, so reading it here is
        // valid.
        for (size_t i = 0; i < rates.size(); ++i)
            if (rates[i] && *rates[i] != *rate)
                return "its submodel " + std::to_string (i + 1) + " was trained at another sample rate";
        return {};
    }
};

// The rate every model of the capture plays at, its nested ones included.
void setRate (NeuralBlueprint& b, double rate)
{
    // Overwrites whatever the nested models held, so the equal-rate tests in
    // describeBlueprintProblem compare copies of one value. It must run before that function is
    // called.
    b.sampleRate = rate;
    for (auto& condition : b.conditionModel)
        setRate (condition, rate);
    for (auto& s : b.submodels)
        setRate (s.model, rate);
}

std::optional<double> metadataNumber (JsonValue m, const char* key)
{
    const auto v = m[key];
    // A value that is missing, not finite or 200 and more in size is treated as not given;
    // metadata does not make a capture unreadable.
    if (v.isNumber() && std::isfinite (v.number()) && std::abs (v.number()) < 200.0)
        return v.number();
    return std::nullopt;
}

CaptureMetadataText readMetadata (JsonValue m)
{
    // Without a metadata object the empty result is returned, and no problem is reported.
    CaptureMetadataText metadata;
    if (! m.isObject())
        return metadata;
    const auto text = [&] (const char* key) { return m[key].string(); };
    metadata.name = text ("name");
    metadata.modeledBy = text ("modeled_by");
    metadata.gearMake = text ("gear_make");
    metadata.gearModel = text ("gear_model");
    metadata.gearType = text ("gear_type");
    metadata.toneType = text ("tone_type");
    metadata.loudness = metadataNumber (m, "loudness");
    metadata.inputLevelDbu = metadataNumber (m, "input_level_dbu");
    metadata.outputLevelDbu = metadataNumber (m, "output_level_dbu");
    return metadata;
}
} // namespace

std::string readCaptureText (std::string_view text, CaptureContents& out)
{
    JsonDocument document;
    if (auto problem = document.parse (text); ! problem.empty())
        return problem;
    const auto root = document.root();
    if (! root.isObject())
        return "it is not a capture file (damaged or cut off)";

    // Everything is gathered in a local object, so a failure at any step below leaves the caller's
    // `out` as it was.
    CaptureContents capture;
    ModelReader reader;
    std::optional<double> rate;
    if (auto problem = reader.readLayout (root, capture.blueprint, rate, 0); ! problem.empty())
        return problem;
    // A capture that gives no rate anywhere plays at 48000 Hz. The rate has to be set before the
    // checks, which test its range and use it for the cost per second.
    setRate (capture.blueprint, rate.value_or (48000.0));
    capture.version = root["version"].string();

    // Sizes and costs first: an absurd layout is refused before its weights are converted.
    if (auto problem = describeBlueprintProblem (capture.blueprint, false); ! problem.empty())
        return problem;
    // Safe to size by the layout now that its weight count is within the limit; the call goes into
    // the nested models by itself.
    if (auto problem = reader.readWeights (root, capture.blueprint); ! problem.empty())
        return problem;
    if (auto problem = describeBlueprintProblem (capture.blueprint); ! problem.empty())
        return problem;

    capture.metadata = readMetadata (root["metadata"]);
    out = std::move (capture);
    return {};
}

} // namespace vrig
