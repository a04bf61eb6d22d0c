#pragma once
// Four-times oversampling around the pedals and the amp head: two cascaded
// factor-2 stages of linear-phase half-band FIRs, 23 host samples of latency
// for the round trip.
namespace vrig
{

// Taps of an n-tap Blackman-windowed half-band low-pass (n = 31 or 33),
// normalised to unity DC gain. Taps that are zero in exact arithmetic are
// stored as exact zeros so that skipping them changes nothing.
void designHalfBand (float* taps, int n) noexcept;

// One half-band stage in its plain form: a doubled history so that every
// step reads n contiguous values, oldest first, summed in ascending order.
struct HalfBandFir
{
    static constexpr int maxTaps = 33;

    explicit HalfBandFir (int taps) noexcept;

    void push (float x) noexcept;
    float step (float x) noexcept;
    void reset() noexcept;

    int n;
    float h[maxTaps] {};
    float history[2 * maxTaps] {};
    int index = 0;
};

// The round trip in polyphase form. Inserted zeros and zero taps contribute
// exact zeros to the plain sums, so only the non-zero products are formed,
// in the same ascending order: the results equal HalfBandFir step by step.
// Blocks are processed in chunks over linear histories, which lets every
// output's sum run in its own vector lane.
class Oversampler
{
public:
    Oversampler() noexcept;

    // count host samples in, 4 * count out.
    void upsample (const float* input, float* output, int count) noexcept;
    // 4 * count samples in, count host samples out.
    void downsample (const float* input, float* output, int count) noexcept;
    void reset() noexcept;

    static constexpr int tapsA = 31, tapsB = 33;
    // The round trip's delay in host samples: each linear-phase stage
    // delays by half its length, A at twice the rate and B at four times.
    static constexpr int latencySamples = (tapsA - 1) / 2 + (tapsB - 1) / 4; // 23

private:
    static constexpr int chunk = 128; // host samples per pass

    void upsampleChunk (const float* input, float* output, int count) noexcept;
    void downsampleChunk (const float* input, float* output, int count) noexcept;

    // Non-zero taps in ascending order. The upsampling sets carry the
    // factor 2 that makes up for the inserted zeros (exact: a power of two).
    float upA[14] {}, upACentre = 0.0f; // even phase: taps 2, 4 .. 28; odd phase: tap 15
    float upB[16] {}, upBCentre = 0.0f; // odd phase: taps 1, 3 .. 31; even phase: tap 16
    float downB[17] {};                 // taps 1, 3 .. 15, 16, 17 .. 31
    float downA[15] {};                 // taps 2, 4 .. 14, 15, 16 .. 28

    // Linear histories: the oldest samples a chunk needs, then the chunk.
    float upX[14 + chunk] {};         // host-rate input
    float upU[15 + 2 * chunk] {};     // twice-rate signal between the stages
    float downEven[8 + 2 * chunk] {}; // four-times input, even positions
    float downOdd[16 + 2 * chunk] {}; // four-times input, odd positions
    float midEven[14 + chunk] {};     // twice-rate signal, even positions
    float midOdd[8 + chunk] {};       // twice-rate signal, odd positions
    float scratch[2 * chunk] {};
};

} // namespace vrig
