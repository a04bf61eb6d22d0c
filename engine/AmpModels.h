#pragma once
// The eight amp models. The amp head is one algorithm; every difference
// between the models is a number in this table.
#include <cstdint>

namespace vrig
{

struct PreampStage
{
    float gain;      // linear gain into the stage's waveshaper
    float lowCutHz;  // coupling high-pass corner (used as at least 5 Hz)
    float shelfHz;   // cathode low-shelf corner; 0 = no shelf
    float shelfDb;   // low-shelf gain below shelfHz
    float highCutHz; // output low-pass corner
    float bias;      // operating-point offset at the waveshaper input
};

struct AmpModel
{
    const char* name;
    const char* shortName;
    const char* reference;
    const char* description;
    bool isBass;
    int32_t stageCount;
    PreampStage stages[5];
    int32_t gainStage;
    float gainDbMin, gainDbMax;
    float brightHz, brightDb;
    int32_t stackAfterStage;
    int32_t stackType; // 0 passive network, 1 mid-sweep EQ, 2 three-band EQ
    double r1, r2, r3, r4;
    double c1, c2, c3;
    float stackTrimDb;
    float preampClip;
    float powerDrive;
    float powerAsymmetry;
    float presenceHz, presenceMaxDb;
    float depthHz, depthMaxDb;
    float sagAmount;
    float outputLowCutHz, outputHighCutHz;
    float outputTrimDb;
};

constexpr int numAmpModels = 8;

namespace detail
{
constexpr PreampStage unusedStage { 10.0f, 20.0f, 0.0f, 0.0f, 12000.0f, 0.0f };
} // namespace detail

// Compiled in and immutable; read through the accessors below, which clamp the index.
inline constexpr AmpModel ampModels[numAmpModels] = {
    { "Brit Plexi", "PLEXI", "Marshall 1959 Super Lead (jumpered)",
      "Classic rock crunch. Little preamp gain, the power amp does most of the work: push the master.",
      false, 2,
      { { 3.0f, 20.0f, 150.0f, -4.0f, 16000.0f, 0.0f }, { 6.5f, 25.0f, 110.0f, -3.0f, 9000.0f, -0.1f },
        detail::unusedStage, detail::unusedStage, detail::unusedStage },
      1, -30.0f, 6.0f, 1400.0f, 9.0f, 1, 0,
      250e3, 1e6, 25e3, 33e3, 500e-12, 22e-9, 22e-9,
      0.0f, 0.6f, 2.2f, 0.08f, 4000.0f, 7.0f, 100.0f, 4.0f, 0.35f, 45.0f, 9000.0f, 2.6f },
    { "Brit 800", "800", "Marshall JCM800 2203",
      "The punk and hard rock sound: tight, mid-forward, raspy top end. Great with a boost in front.",
      false, 3,
      { { 3.0f, 20.0f, 90.0f, -6.0f, 16000.0f, 0.0f }, { 8.0f, 30.0f, 0.0f, 0.0f, 12000.0f, 0.0f },
        { 5.0f, 35.0f, 0.0f, 0.0f, 7000.0f, -0.55f }, detail::unusedStage, detail::unusedStage },
      1, -36.0f, 4.0f, 1200.0f, 6.0f, 2, 0,
      220e3, 1e6, 22e3, 33e3, 470e-12, 22e-9, 22e-9,
      0.0f, 0.5f, 1.4f, 0.06f, 4500.0f, 8.0f, 100.0f, 5.0f, 0.25f, 45.0f, 9500.0f, -1.1f },
    { "American 51", "51", "Peavey 5150 / 6505 (lead channel)",
      "Thrash and metal rhythm: aggressive, tight low end, cutting upper mids. Responds hard to presence/resonance.",
      false, 4,
      { { 2.5f, 30.0f, 200.0f, -4.0f, 13000.0f, 0.0f }, { 9.0f, 90.0f, 0.0f, 0.0f, 9000.0f, 0.0f },
        { 8.0f, 150.0f, 0.0f, 0.0f, 6500.0f, -0.2f }, { 6.0f, 120.0f, 0.0f, 0.0f, 6000.0f, -0.5f }, detail::unusedStage },
      1, -46.0f, 0.0f, 2500.0f, 4.0f, 3, 0,
      250e3, 1e6, 25e3, 47e3, 250e-12, 47e-9, 22e-9,
      0.0f, 0.4f, 1.0f, 0.05f, 5000.0f, 9.0f, 90.0f, 8.0f, 0.15f, 40.0f, 10000.0f, -0.8f },
    { "Recto Modern", "RECTO", "Mesa/Boogie Dual Rectifier (modern red channel)",
      "Modern metal: huge saturated low end, scooped mids, sizzling top. Try the mids around 3-4.",
      false, 4,
      { { 2.5f, 25.0f, 120.0f, -3.0f, 14000.0f, 0.0f }, { 9.0f, 50.0f, 0.0f, 0.0f, 10000.0f, 0.0f },
        { 9.0f, 70.0f, 0.0f, 0.0f, 8000.0f, -0.3f }, { 6.0f, 60.0f, 0.0f, 0.0f, 7000.0f, -0.55f }, detail::unusedStage },
      1, -46.0f, 0.0f, 2000.0f, 5.0f, 3, 0,
      250e3, 1e6, 25e3, 47e3, 500e-12, 22e-9, 22e-9,
      0.0f, 0.45f, 1.2f, 0.07f, 4000.0f, 9.0f, 80.0f, 9.0f, 0.45f, 38.0f, 10500.0f, -4.7f },
    { "Mark C+ Lead", "MARK", "Mesa/Boogie Mark IIC+ (lead channel)",
      "Thrash rhythm and singing leads. The stack sits before the gain stages: treble drives the gain. Use the GEQ in a V.",
      false, 4,
      { { 2.5f, 20.0f, 250.0f, -3.0f, 15000.0f, 0.0f }, { 8.0f, 130.0f, 0.0f, 0.0f, 9000.0f, 0.0f },
        { 8.0f, 150.0f, 0.0f, 0.0f, 7000.0f, -0.3f }, { 5.0f, 100.0f, 0.0f, 0.0f, 6500.0f, -0.5f }, detail::unusedStage },
      1, -42.0f, 4.0f, 2200.0f, 4.0f, 0, 0,
      250e3, 250e3, 10e3, 100e3, 750e-12, 100e-9, 47e-9,
      0.0f, 0.35f, 1.1f, 0.05f, 4000.0f, 7.0f, 100.0f, 5.0f, 0.2f, 45.0f, 10000.0f, 0.9f },
    { "SVT Classic", "SVT", "Ampeg SVT Classic (bass)",
      "The rock bass amp. Clean and round at low gain, growling tube grind as the gain goes up. Pair with the 8x10.",
      true, 2,
      { { 2.0f, 10.0f, 0.0f, 0.0f, 20000.0f, 0.0f }, { 2.5f, 12.0f, 0.0f, 0.0f, 15000.0f, -0.1f },
        detail::unusedStage, detail::unusedStage, detail::unusedStage },
      1, -24.0f, 14.0f, 3000.0f, 3.0f, 0, 1,
      220e3, 1e6, 22e3, 33e3, 470e-12, 22e-9, 22e-9,
      0.0f, 0.2f, 0.7f, 0.04f, 3000.0f, 3.0f, 60.0f, 4.0f, 0.1f, 25.0f, 10000.0f, 5.3f },
    { "Flip-Top B15", "B15", "Ampeg B-15 Portaflex (bass)",
      "Vintage, warm, round bass. Little top end, soft compression. Classic punk and garage bass when pushed.",
      true, 2,
      { { 2.0f, 15.0f, 0.0f, 0.0f, 9000.0f, 0.0f }, { 2.5f, 15.0f, 0.0f, 0.0f, 6000.0f, -0.15f },
        detail::unusedStage, detail::unusedStage, detail::unusedStage },
      1, -20.0f, 12.0f, 2000.0f, 2.0f, 1, 2,
      220e3, 1e6, 22e3, 33e3, 470e-12, 22e-9, 22e-9,
      0.0f, 0.3f, 1.0f, 0.06f, 2500.0f, 3.0f, 80.0f, 3.0f, 0.5f, 35.0f, 7000.0f, 5.1f },
    { "Bass 400", "B400", "Mesa/Boogie Bass 400+ (bass)",
      "Aggressive tube bass with lots of mid punch and grind. Good for punk and metal bass.",
      true, 3,
      { { 2.5f, 12.0f, 0.0f, 0.0f, 15000.0f, 0.0f }, { 5.0f, 30.0f, 0.0f, 0.0f, 9000.0f, -0.2f },
        { 3.0f, 25.0f, 0.0f, 0.0f, 8000.0f, -0.4f }, detail::unusedStage, detail::unusedStage },
      1, -30.0f, 8.0f, 2500.0f, 3.0f, 2, 0,
      250e3, 1e6, 25e3, 56e3, 500e-12, 100e-9, 47e-9,
      0.0f, 0.3f, 0.9f, 0.05f, 3500.0f, 4.0f, 70.0f, 5.0f, 0.2f, 25.0f, 10000.0f, 1.4f },
};

// Any index outside 0..7, negative ones included, selects "Brit 800".
const AmpModel& ampModelInfo (int index) noexcept;
const char* ampModelName (int index) noexcept;

} // namespace vrig
