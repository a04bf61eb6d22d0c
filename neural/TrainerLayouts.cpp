#include "neural/TrainerLayouts.h"

#include "engine/Xorshift.h"

namespace vrig
{
namespace
{
std::vector<int> powersOfTwo (int from, int to)
{
    std::vector<int> d;
    for (int v = from; v <= to; v *= 2)
        d.push_back (v);
    return d;
}

WaveNetLayerArraySpec layerArray (int input, int channels, int head, std::vector<int> dilations, bool headBias)
{
    WaveNetLayerArraySpec a;
    a.inputSize = input;
    a.channels = channels;
    a.headSize = head;
    a.kernelSize = 3;
    a.dilations = std::move (dilations);
    a.headBias = headBias;
    return a;
}

bool sameLayout (const WaveNetLayerArraySpec& a, const WaveNetLayerArraySpec& b)
{
    return a.inputSize == b.inputSize && a.conditionSize == b.conditionSize && a.headSize == b.headSize
        && a.channels == b.channels && a.kernelSize == b.kernelSize && a.dilations == b.dilations
        && a.activation == b.activation && a.gated == b.gated && a.headBias == b.headBias;
}
} // namespace

NeuralModelSpec trainerWaveNet (TrainerSize size)
{
    NeuralModelSpec spec;
    spec.architecture = NeuralArchitecture::waveNet;
    if (size == TrainerSize::standard)
    {
        spec.layerArrays = { layerArray (1, 16, 8, powersOfTwo (1, 512), false),
                             layerArray (16, 8, 1, powersOfTwo (1, 512), true) };
        return spec;
    }
    const int channels = size == TrainerSize::lite ? 12 : (size == TrainerSize::feather ? 8 : 4);
    auto second = powersOfTwo (128, 512);
    const auto rest = powersOfTwo (1, 512);
    second.insert (second.end(), rest.begin(), rest.end());
    spec.layerArrays = { layerArray (1, channels, channels / 2, powersOfTwo (1, 64), false),
                         layerArray (channels, channels / 2, 1, second, true) };
    return spec;
}

NeuralModelSpec trainerLstm (int hiddenSize)
{
    NeuralModelSpec spec;
    spec.architecture = NeuralArchitecture::lstm;
    spec.lstmLayers = 1;
    spec.lstmInputSize = 1;
    spec.lstmHiddenSize = hiddenSize;
    return spec;
}

std::string describeLayout (const NeuralModelSpec& spec)
{
    std::string name = architectureName (spec.architecture);
    if (spec.architecture != NeuralArchitecture::waveNet)
        return name;
    const std::pair<TrainerSize, const char*> sizes[] = { { TrainerSize::standard, " standard" },
                                                          { TrainerSize::lite, " lite" },
                                                          { TrainerSize::feather, " feather" },
                                                          { TrainerSize::nano, " nano" } };
    for (const auto& [size, label] : sizes)
    {
        const auto layout = trainerWaveNet (size);
        if (layout.layerArrays.size() == spec.layerArrays.size())
        {
            bool same = true;
            for (size_t i = 0; i < spec.layerArrays.size(); ++i)
                same = same && sameLayout (layout.layerArrays[i], spec.layerArrays[i]);
            if (same)
                return name + label;
        }
    }
    return name;
}

void fillRandomWeights (NeuralModelSpec& spec, uint32_t seed)
{
    // Small weights keep the residual sums and the LSTM's gates moving
    // without saturating; the head scale (a WaveNet's last weight) is set
    // as the trainer sets it.
    Xorshift32 random { seed == 0 ? 1u : seed };
    spec.weights.resize ((size_t) expectedWeightCount (spec));
    for (auto& w : spec.weights)
        w = (random.nextUniform() * 2.0f - 1.0f) * 0.35f;
    if (spec.architecture == NeuralArchitecture::waveNet && ! spec.weights.empty())
        spec.weights.back() = 0.5f;
}

} // namespace vrig
