#pragma once
// The nonlinearities a capture's layers use, with the parameters a file may
// give them. Every one maps a float to a float; PReLU's slope may differ
// from channel to channel.
#include <cstddef>
#include <vector>

namespace vrig
{

enum class ActivationKind
{
    tanh,
    hardTanh,
    fastTanh, // the capture library's rational approximation, which some files ask for by name
    relu,
    leakyRelu,
    pRelu,
    sigmoid,
    silu,
    hardSwish,
    softsign,
    leakyHardTanh
};

struct NeuralActivation
{
    ActivationKind kind = ActivationKind::tanh;
    // The negative slope: one for LeakyReLU, one or one per channel for PReLU.
    std::vector<float> slopes { 0.01f };
    // LeakyHardtanh: the identity between the two values, these slopes beyond.
    float minValue = -1.0f, maxValue = 1.0f, minSlope = 0.01f, maxSlope = 0.01f;

    NeuralActivation() = default;
    NeuralActivation (ActivationKind k) : kind (k) {}

    // The slope channel `row` of a PReLU or LeakyReLU takes.
    float slopeFor (int row) const noexcept
    {
        return slopes.size() > (size_t) row ? slopes[(size_t) row] : (slopes.empty() ? 0.01f : slopes[0]);
    }

    bool operator== (const NeuralActivation& o) const
    {
        return kind == o.kind && slopes == o.slopes && minValue == o.minValue && maxValue == o.maxValue
            && minSlope == o.minSlope && maxSlope == o.maxSlope;
    }
    bool operator!= (const NeuralActivation& o) const { return ! (*this == o); }
};

// "Tanh", "LeakyReLU", ... as capture files name them.
const char* activationName (ActivationKind) noexcept;

} // namespace vrig
