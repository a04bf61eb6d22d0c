#pragma once
// The amp's bass, middle and treble controls: the classic passive
// three-knob network computed from its components, or one of two
// active-style equalisers. The same code draws the editor's curve and
// gives the amp head its normalisation, so what is drawn is what is heard.
#include "engine/Filters.h"

#include <cstdint>

namespace vrig
{

struct AmpModel;

// Centre frequencies of the mid-sweep equaliser's middle band; the names
// are the choice texts of the mid frequency switch.
struct MidFrequency
{
    double hz;
    const char* name;
};

constexpr int numMidFrequencies = 5;

// Any index outside the table is clamped into it.
const MidFrequency& midFrequency (int index) noexcept;

struct ToneKnobs
{
    float bass = 0.5f, mid = 0.5f, treble = 0.5f; // 0..1
    int32_t midFreqIndex = 2;                     // 220, 450, 800, 1600, 3000 Hz
    bool ultraLo = false, ultraHi = false;
};

// Treble, bass and middle pots, slope resistor (ohms); treble, bass and middle capacitors (farads).
struct ToneStackComponents
{
    double r1 = 0.0, r2 = 0.0, r3 = 0.0, r4 = 0.0;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
};

ToneStackComponents stackComponents (const AmpModel& model) noexcept;

// Third-order section, transposed direct form II in 64 bits.
struct ThirdOrderSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;

    inline double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y + s3;
        s3 = b3 * x - a3 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = s3 = 0.0; }
};

class ToneStack
{
public:
    enum Type : int32_t
    {
        passive = 0,
        midSweep = 1,
        threeBand = 2
    };

    void setSampleRate (double fs) noexcept;
    void setModel (int32_t stackType, const ToneStackComponents& components) noexcept;
    // Redesigns only when a knob moved by 0.0001 or more, a switch changed,
    // or the model or rate changed. Returns whether it redesigned.
    bool update (const ToneKnobs& knobs) noexcept;
    void reset() noexcept;

    float process (float x) noexcept
    {
        switch (type)
        {
            case passive: return processAs<passive> (x);
            case midSweep: return processAs<midSweep> (x);
            default: return processAs<threeBand> (x);
        }
    }

    // The amp head picks the type once per model, not per sample. Every
    // section's output is rounded to 32 bits; the three-band type's last
    // two sections are always the identity and are left out.
    template <int T>
    float processAs (float x) noexcept
    {
        if constexpr (T == passive)
            return (float) network.process (x);
        constexpr int used = T == midSweep ? numSections : numThreeBandSections;
        for (int i = 0; i < used; ++i)
            x = (float) sections[i].process (x);
        return x;
    }

    int32_t getType() const noexcept { return type; }

    // The mid-sweep type uses all five sections, the three-band type three.
    static constexpr int numSections = 5, numThreeBandSections = 3;

    ThirdOrderSection network;
    Biquad sections[numSections];

private:
    double sampleRate = 192000.0;
    int32_t type = passive;
    ToneStackComponents parts;
    ToneKnobs designed;
    bool needsDesign = true;
};

// Gain in dB of the stack at one frequency. The passive network is
// evaluated in its analog form, so it does not depend on the sample rate.
double toneStackResponseDb (int32_t stackType, const ToneStackComponents& components, const ToneKnobs& knobs,
                            double frequencyHz, double sampleRate) noexcept;

// The loudest point between 80 Hz and 6 kHz with every knob at noon: the
// amp head divides it out so that the stack does not change the level.
double toneStackNormalisationDb (const AmpModel& model, double sampleRate) noexcept;

} // namespace vrig
