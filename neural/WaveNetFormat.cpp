/*
 * Turns a WaveNet's JSON config into a blueprint, checking ranges and list lengths on the way, and
 * reports trouble as text. readWaveNetConfig walks the layer arrays, then the optional post head
 * and condition model; readLayerArray fills one array and hands activations and gating to
 * readLayerNonlinearities. The helpers share a problem string by reference: empty means all is
 * well so far, and the code here assigns to it only while it is empty, so an earlier complaint is
 * kept. After a failure the blueprint may be partly filled.
 */
#include "neural/WaveNetFormat.h"

#include "neural/CaptureFields.h"

namespace vrig
{
namespace
{
constexpr int maxChannels = NeuralLimits::maxChannels;

// Missing or false gives a default blueprint with nothing read into it. An object counts as
// switched on unless it says otherwise: an empty one becomes active, with shift, in one group.
FilmBlueprint readFilm (JsonValue v, const char* key, std::string& problem)
{
    FilmBlueprint film;
    if (v.isMissing() || (v.isBool() && ! v.boolean()))
        return film;
    if (! v.isObject())
    {
        if (problem.empty())
            problem = "its \"" + std::string (key) + "\" is neither false nor a modulation";
        return film;
    }
    CaptureFields f (v, problem);
    film.active = f.flagOr ("active", true);
    film.shift = f.flagOr ("shift", true);
    film.groups = f.integerOr ("groups", 1, 1, maxChannels);
    return film;
}

// Leaves mode as it was when the name is unknown; the caller turns the false into a message.
bool readGatingMode (JsonValue v, GatingMode& mode)
{
    for (const auto& [name, m] : { std::pair { "none", GatingMode::none }, std::pair { "gated", GatingMode::gated },
                                   std::pair { "blended", GatingMode::blended } })
        if (v.is (name))
        {
            mode = m;
            return true;
        }
    return false;
}

// Per-layer activations and gating: a single setting for every layer, or
// a list of one per layer; the classic "gated" flag when there is no gating mode.
void readLayerNonlinearities (JsonValue layer, std::vector<WaveNetLayerBlueprint>& layers, std::string& problem)
{
    const size_t count = layers.size();
    // Tells whether the value is a list, even if its length is wrong. The mismatch is only noted
    // in problem, so callers must still keep their indexes below count.
    const auto perLayer = [&] (JsonValue v, const char* key) {
        if (v.isArray() && v.size() != count && problem.empty())
            problem = "its \"" + std::string (key) + "\" list has " + std::to_string (v.size()) + " entries for "
                + std::to_string (count) + " layers";
        return v.isArray();
    };
    const auto activations = layer["activation"];
    if (perLayer (activations, "activation"))
    {
        size_t i = 0;
        // A list that is too long is still walked, so the index check keeps its surplus entries
        // from being written past the last layer.
        for (const auto a : activations)
            if (i < count)
                layers[i++].activation = readActivation (a, problem);
    }
    else
    {
        const auto a = readActivation (activations, problem);
        for (auto& l : layers)
            l.activation = a;
    }

    const auto modes = layer["gating_mode"];
    if (modes.isMissing())
    {
        // The classic schema ends in this branch: a secondary activation is not looked at, and the
        // layers keep the blueprint's default for it.
        const auto gated = layer["gated"];
        if (! gated.isMissing() && ! gated.isBool() && problem.empty())
            problem = "its config has no true or false \"gated\"";
        for (auto& l : layers)
            l.gating = gated.boolean() ? GatingMode::gated : GatingMode::none;
        return;
    }
    // With a list of modes the secondary activations may be a list too.
    const bool modeList = perLayer (modes, "gating_mode");
    const auto secondary = layer["secondary_activation"];
    // A list of secondary activations is recognised only next to a list of modes. With a single
    // mode the value goes to readActivation whole, once for each gated or blended layer.
    const bool secondaryList = modeList && perLayer (secondary, "secondary_activation");
    // Testing problem here also guards element(l): a list of the wrong length has already set it,
    // so the loop does not start.
    for (size_t l = 0; l < count && problem.empty(); ++l)
    {
        const auto mode = modeList ? modes.element (l) : modes;
        if (! readGatingMode (mode, layers[l].gating))
        {
            problem = "its gating mode " + std::string (mode.text().substr (0, 24)) + " is not one the format defines";
            return;
        }
        // The secondary activation is a sigmoid unless the file says otherwise.
        if (layers[l].gating != GatingMode::none && ! secondary.isMissing())
            layers[l].secondary = readActivation (secondaryList ? secondary.element (l) : secondary, problem);
    }
}

// Reads one entry of "layers" in order of dependency: channels before the bottleneck that defaults
// to it, and dilations before everything per layer, because their number decides how many layers
// there are. slimmableWithoutMethod is set but not cleared here, so one flag can collect over all
// arrays; whether it is an error is for readWaveNetConfig to judge.
std::string readLayerArray (JsonValue layer, WaveNetLayerArrayBlueprint& a, bool& slimmableWithoutMethod)
{
    std::string problem;
    CaptureFields f (layer, problem);
    a.inputSize = f.integer ("input_size", 1, maxChannels);
    a.conditionSize = f.integer ("condition_size", 1, maxChannels);
    a.channels = f.integer ("channels", 1, maxChannels);
    a.bottleneck = f.integerOr ("bottleneck", a.channels, 1, maxChannels);
    a.inputGroups = f.integerOr ("groups_input", 1, 1, maxChannels);
    a.mixinGroups = f.integerOr ("groups_input_mixin", 1, 1, maxChannels);
    if (f.has ("layer1x1"))
    {
        CaptureFields l (layer["layer1x1"], problem);
        a.layer1x1 = l.flag ("active");
        a.layer1x1Groups = l.integer ("groups", 1, maxChannels);
    }
    if (f.has ("head1x1"))
    {
        CaptureFields h (layer["head1x1"], problem);
        a.head1x1 = h.flag ("active");
        a.head1x1Outputs = h.integer ("out_channels", 1, maxChannels);
        a.head1x1Groups = h.integer ("groups", 1, maxChannels);
    }

    // The head: an object in the current schema, two keys in the classic one.
    const auto head = layer["head"];
    if (! head.isMissing() && ! head.isNull())
    {
        if (! head.isObject())
            return "its \"head\" is not an object";
        CaptureFields h (head, problem);
        a.headSize = h.integer ("out_channels", 1, maxChannels);
        a.headKernelSize = h.integer ("kernel_size", 1, NeuralLimits::maxKernelSize);
        a.headDilation = h.integerOr ("head_dilation", 1, 1, NeuralLimits::maxDilation);
        a.headBias = h.flag ("bias");
    }
    else if (f.has ("head_size"))
    {
        // The classic keys carry no head kernel size or dilation, so those keep the blueprint's
        // defaults.
        a.headSize = f.integer ("head_size", 1, maxChannels);
        a.headBias = f.flag ("head_bias");
    }
    else
    {
        f.fail ("it has no head (neither \"head\" nor \"head_size\")");
    }

    const auto dilations = f.integers ("dilations", 1, NeuralLimits::maxDilation);
    // The reads above only record trouble, so it has to be looked at before their values are
    // relied on.
    if (! problem.empty())
        return problem;
    if (dilations.empty() || (int) dilations.size() > NeuralLimits::maxLayers)
        return "it needs 1 to " + std::to_string (NeuralLimits::maxLayers) + " layers";
    a.layers.resize (dilations.size());
    for (size_t i = 0; i < dilations.size(); ++i)
        a.layers[i].dilation = dilations[i];

    // The kernel size: one for every layer, or one per layer.
    if (f.has ("kernel_size") == f.has ("kernel_sizes"))
        return "it needs either \"kernel_size\" or \"kernel_sizes\"";
    // From here on exactly one of the two keys exists. A single size is spread over the layers, so
    // dilations 1, 2, 4 with kernel size 3 give 3, 3, 3, and the code below treats both forms
    // alike.
    std::vector<int> kernels;
    if (f.has ("kernel_sizes"))
        kernels = f.integers ("kernel_sizes", 1, NeuralLimits::maxKernelSize);
    else
        kernels.assign (dilations.size(), f.integer ("kernel_size", 1, NeuralLimits::maxKernelSize));
    if (! problem.empty())
        return problem;
    // Must come before the loop, which indexes the layers by the number of kernels.
    if (kernels.size() != dilations.size())
        return "its \"kernel_sizes\" list has " + std::to_string (kernels.size()) + " entries for "
            + std::to_string (dilations.size()) + " layers";
    for (size_t i = 0; i < kernels.size(); ++i)
        a.layers[i].kernelSize = kernels[i];

    readLayerNonlinearities (layer, a.layers, problem);

    // The settings of a film belong to the whole array, but WaveNetNetwork reads separate film
    // weights for each of its layers.
    const std::pair<FilmBlueprint*, const char*> films[] = {
        { &a.convPreFilm, "conv_pre_film" },
        { &a.convPostFilm, "conv_post_film" },
        { &a.mixinPreFilm, "input_mixin_pre_film" },
        { &a.mixinPostFilm, "input_mixin_post_film" },
        { &a.activationPreFilm, "activation_pre_film" },
        { &a.activationPostFilm, "activation_post_film" },
        { &a.layer1x1PostFilm, "layer1x1_post_film" },
        { &a.head1x1PostFilm, "head1x1_post_film" },
    };
    for (const auto& [film, key] : films)
        *film = readFilm (layer[key], key, problem);

    const auto slimmable = layer["slimmable"];
    // Anything but an object leaves slimChannels empty, without complaint.
    if (slimmable.isObject())
    {
        const auto method = slimmable["method"];
        if (! method.isMissing() && ! method.isString())
            return "its slimmable method is not a name";
        if (method.is ("slice_channels_uniform"))
        {
            const auto kwargs = slimmable["kwargs"];
            if (kwargs.has ("allowed_channels"))
            {
                CaptureFields k (kwargs, problem);
                a.slimChannels = k.integers ("allowed_channels", 1, maxChannels);
            }
            else
            {
                // Without a list every width up to the full one is allowed: 4 channels give 1, 2,
                // 3, 4.
                for (int c = 1; c <= a.channels; ++c)
                    a.slimChannels.push_back (c);
            }
        }
        else if (method.isMissing() || method.string().empty())
        {
            slimmableWithoutMethod = true;
        }
        else
        {
            return "its slimmable method \"" + method.string().substr (0, 32) + "\" is not one the format defines";
        }
    }
    return problem;
}
} // namespace

std::string readWaveNetConfig (JsonValue config, NeuralBlueprint& out, const NestedModelReader& nested)
{
    out.architecture = NeuralArchitecture::waveNet;
    const auto layers = config["layers"];
    if (! layers.isArray() || layers.size() == 0 || (int) layers.size() > NeuralLimits::maxLayerArrays)
        return "its WaveNet has no usable \"layers\" list";
    // Only the presence of the scale is checked; WaveNetNetwork takes its value from the last
    // weight.
    if (! config["head_scale"].isNumber())
        return "its WaveNet has no \"head_scale\"";
    bool anySlimmable = false, slimmableWithoutMethod = false;
    for (const auto layer : layers)
    {
        WaveNetLayerArrayBlueprint a;
        // An array joins the blueprint only after it was read without trouble, so the count so far
        // plus one is its number in the message, starting at 1.
        if (auto problem = readLayerArray (layer, a, slimmableWithoutMethod); ! problem.empty())
            return "its layer array " + std::to_string (out.layerArrays.size() + 1) + ": " + problem;
        anySlimmable = anySlimmable || ! a.slimChannels.empty();
        out.layerArrays.push_back (std::move (a));
    }
    // Once one array is slimmable, every slimmable entry must name its method.
    if (anySlimmable && slimmableWithoutMethod)
        return "its WaveNet has a slimmable layer array of no method";

    const auto head = config["head"];
    if (! head.isMissing() && ! head.isNull())
    {
        std::string problem;
        CaptureFields h (head, problem);
        auto& post = out.postHead;
        post.channels = h.integer ("channels", 1, maxChannels);
        post.outputs = h.integer ("out_channels", 1, maxChannels);
        post.kernelSizes = h.integers ("kernel_sizes", 1, NeuralLimits::maxKernelSize);
        // "in_channels" may be left out or null, as the width is known from the last layer array,
        // which is why the arrays are read first. A given value must agree with it.
        if (h.has ("in_channels") && ! head["in_channels"].isNull()
            && h.integer ("in_channels", 1, maxChannels) != out.layerArrays.back().headSize)
            h.fail ("its head's \"in_channels\" is not its last layer array's head size");
        if (problem.empty())
            post.activation = readActivation (head["activation"], problem);
        if (problem.empty() && post.kernelSizes.empty())
            problem = "its head has no kernel sizes";
        if (! problem.empty())
            return "its head: " + problem;
    }

    const auto condition = config["condition_dsp"];
    if (! condition.isMissing() && ! condition.isNull())
    {
        // The model is read in place, into the element just added. Its message is passed on as it
        // stands, and a failure leaves that element behind in the unfinished blueprint.
        out.conditionModel.emplace_back();
        if (auto problem = nested (condition, out.conditionModel.back()); ! problem.empty())
            return problem;
    }
    return {};
}

} // namespace vrig
