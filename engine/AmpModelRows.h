/*
 * Builds, at compile time, the constant rows that turn one shared amp algorithm into different
 * amps. Each row function starts from unusedModel(), which zeroes the fields and fills the stage
 * slots, then overwrites the strings, the first stageCount stages and the remaining numbers. The
 * table in AmpModels.h calls these functions, and a model's index is its place in that table, so
 * the order of the functions here has no effect. Three integers must agree within a row:
 * stageCount says how many slots run, while gainStage and stackAfterStage point into those slots.
 */
#pragma once
// The rows of the amp model table, one function each so that every value
// stands next to the name of its field.
#include "engine/AmpModel.h"

namespace vrig::ampModelRows
{

// Stages at and beyond stageCount are not run; they hold these values.
constexpr PreampStage unusedStage { 10.0f, 20.0f, 0.0f, 0.0f, 12000.0f, 0.0f };

// The common starting point of the rows. It fills all maxPreampStages slots, so a row with two
// stages still has defined values in the other three.
constexpr AmpModel unusedModel()
{
    // The empty braces zero every field, so a row that forgets one still compiles and silently
    // keeps 0, or a null pointer for a string.
    AmpModel m {};
    for (auto& stage : m.stages)
        stage = unusedStage;
    return m;
}

// Stages are written { gain, lowCutHz, shelfHz, shelfDb, highCutHz, bias }.

constexpr AmpModel britPlexi()
{
    AmpModel m = unusedModel();
    m.name = "Brit Plexi";
    m.shortName = "PLEXI";
    m.reference = "Marshall 1959 Super Lead (jumpered)";
    m.description = "Classic rock crunch. Little preamp gain, the power amp does most of the work: push the master.";
    m.isBass = false;
    // Must match the number of stages filled in below and stay within maxPreampStages. Raising it
    // to 3 without writing stages[2] would run unusedStage, which has a linear gain of 10, or 20
    // dB.
    m.stageCount = 2;
    m.stages[0] = { 3.0f, 20.0f, 150.0f, -4.0f, 16000.0f, 0.0f };
    // The values are positional and all floats, so two swapped numbers still compile. This slot
    // reads: gain 6.5, coupling corner 25 Hz, -3 dB below 110 Hz, low-pass at 9 kHz, bias -0.1.
    // With stage 0 the linear gains multiply to 3 * 6.5 = 19.5.
    m.stages[1] = { 6.5f, 25.0f, 110.0f, -3.0f, 9000.0f, -0.1f };
    // Counted from 0 like stages[], so it has to stay below stageCount.
    m.gainStage = 1;
    // The range is in decibels while the stage gains are linear: -30 dB is a factor of about 0.03
    // and +6 dB about 2.
    m.gainDbMin = -30.0f;
    m.gainDbMax = 6.0f;
    m.brightHz = 1400.0f;
    m.brightDb = 9.0f;
    // Also counted from 0: here 1 is the last of two stages, so the stack follows the whole triode
    // chain.
    m.stackAfterStage = 1;
    m.stackType = 0;
    m.r1 = 250e3;
    m.r2 = 1e6;
    m.r3 = 25e3;
    m.r4 = 33e3;
    m.c1 = 500e-12;
    m.c2 = 22e-9;
    m.c3 = 22e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.6f;
    m.powerDrive = 2.2f;
    m.powerAsymmetry = 0.08f;
    m.presenceHz = 4000.0f;
    m.presenceMaxDb = 7.0f;
    m.depthHz = 100.0f;
    m.depthMaxDb = 4.0f;
    m.sagAmount = 0.35f;
    m.outputLowCutHz = 45.0f;
    m.outputHighCutHz = 9000.0f;
    m.outputTrimDb = 2.6f;
    return m;
}

// Sits at index 1 of the table, which ampModelInfo() returns for any index out of range and which
// AmpHead holds before its first update. Moving it in the table changes both.
constexpr AmpModel brit800()
{
    AmpModel m = unusedModel();
    m.name = "Brit 800";
    m.shortName = "800";
    m.reference = "Marshall JCM800 2203";
    m.description = "The punk and hard rock sound: tight, mid-forward, raspy top end. Great with a boost in front.";
    m.isBass = false;
    m.stageCount = 3;
    m.stages[0] = { 3.0f, 20.0f, 90.0f, -6.0f, 16000.0f, 0.0f };
    m.stages[1] = { 8.0f, 30.0f, 0.0f, 0.0f, 12000.0f, 0.0f };
    // The bias puts the resting point on the softer negative side of tubeShaper: -0.55 / (1 +
    // 0.625 * 0.55) is about -0.41. That leaves about 1.41 up to the limit of +1 and 1.19 down to
    // -1.6, so the two half waves clip differently.
    m.stages[2] = { 5.0f, 35.0f, 0.0f, 0.0f, 7000.0f, -0.55f };
    m.gainStage = 1;
    m.gainDbMin = -36.0f;
    m.gainDbMax = 4.0f;
    m.brightHz = 1200.0f;
    m.brightDb = 6.0f;
    m.stackAfterStage = 2;
    m.stackType = 0;
    m.r1 = 220e3;
    m.r2 = 1e6;
    m.r3 = 22e3;
    m.r4 = 33e3;
    m.c1 = 470e-12;
    m.c2 = 22e-9;
    m.c3 = 22e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.5f;
    m.powerDrive = 1.4f;
    m.powerAsymmetry = 0.06f;
    m.presenceHz = 4500.0f;
    m.presenceMaxDb = 8.0f;
    m.depthHz = 100.0f;
    m.depthMaxDb = 5.0f;
    m.sagAmount = 0.25f;
    m.outputLowCutHz = 45.0f;
    m.outputHighCutHz = 9500.0f;
    m.outputTrimDb = -1.1f;
    return m;
}

// The stage gains multiply to 2.5 * 9 * 8 * 6 = 1080, about 61 dB before any shaping or gain
// control. The coupling corners of the last three stages add up: as ideal first-order high-passes,
// 90, 150 and 120 Hz together take about 11.6 dB off at 100 Hz.
constexpr AmpModel american51()
{
    AmpModel m = unusedModel();
    m.name = "American 51";
    m.shortName = "51";
    m.reference = "Peavey 5150 / 6505 (lead channel)";
    m.description =
        "Thrash and metal rhythm: aggressive, tight low end, cutting upper mids. Responds hard to presence/resonance.";
    m.isBass = false;
    m.stageCount = 4;
    m.stages[0] = { 2.5f, 30.0f, 200.0f, -4.0f, 13000.0f, 0.0f };
    m.stages[1] = { 9.0f, 90.0f, 0.0f, 0.0f, 9000.0f, 0.0f };
    m.stages[2] = { 8.0f, 150.0f, 0.0f, 0.0f, 6500.0f, -0.2f };
    m.stages[3] = { 6.0f, 120.0f, 0.0f, 0.0f, 6000.0f, -0.5f };
    m.gainStage = 1;
    m.gainDbMin = -46.0f;
    m.gainDbMax = 0.0f;
    m.brightHz = 2500.0f;
    m.brightDb = 4.0f;
    m.stackAfterStage = 3;
    m.stackType = 0;
    m.r1 = 250e3;
    m.r2 = 1e6;
    m.r3 = 25e3;
    m.r4 = 47e3;
    m.c1 = 250e-12;
    m.c2 = 47e-9;
    m.c3 = 22e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.4f;
    m.powerDrive = 1.0f;
    m.powerAsymmetry = 0.05f;
    m.presenceHz = 5000.0f;
    m.presenceMaxDb = 9.0f;
    m.depthHz = 90.0f;
    m.depthMaxDb = 8.0f;
    m.sagAmount = 0.15f;
    m.outputLowCutHz = 40.0f;
    m.outputHighCutHz = 10000.0f;
    m.outputTrimDb = -0.8f;
    return m;
}

// Total stage gain is 1215, close to american51, but the later coupling corners are lower. At 100
// Hz, 50, 70 and 60 Hz together cost only about 4 dB, so far more bass reaches the last shaper.
constexpr AmpModel rectoModern()
{
    AmpModel m = unusedModel();
    m.name = "Recto Modern";
    m.shortName = "RECTO";
    m.reference = "Mesa/Boogie Dual Rectifier (modern red channel)";
    m.description = "Modern metal: huge saturated low end, scooped mids, sizzling top. Try the mids around 3-4.";
    m.isBass = false;
    m.stageCount = 4;
    m.stages[0] = { 2.5f, 25.0f, 120.0f, -3.0f, 14000.0f, 0.0f };
    m.stages[1] = { 9.0f, 50.0f, 0.0f, 0.0f, 10000.0f, 0.0f };
    m.stages[2] = { 9.0f, 70.0f, 0.0f, 0.0f, 8000.0f, -0.3f };
    m.stages[3] = { 6.0f, 60.0f, 0.0f, 0.0f, 7000.0f, -0.55f };
    m.gainStage = 1;
    m.gainDbMin = -46.0f;
    m.gainDbMax = 0.0f;
    m.brightHz = 2000.0f;
    m.brightDb = 5.0f;
    m.stackAfterStage = 3;
    m.stackType = 0;
    m.r1 = 250e3;
    m.r2 = 1e6;
    m.r3 = 25e3;
    m.r4 = 47e3;
    m.c1 = 500e-12;
    m.c2 = 22e-9;
    m.c3 = 22e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.45f;
    m.powerDrive = 1.2f;
    m.powerAsymmetry = 0.07f;
    m.presenceHz = 4000.0f;
    m.presenceMaxDb = 9.0f;
    m.depthHz = 80.0f;
    m.depthMaxDb = 9.0f;
    m.sagAmount = 0.45f;
    m.outputLowCutHz = 38.0f;
    m.outputHighCutHz = 10500.0f;
    m.outputTrimDb = -4.7f;
    return m;
}

constexpr AmpModel markCPlusLead()
{
    AmpModel m = unusedModel();
    m.name = "Mark C+ Lead";
    m.shortName = "MARK";
    m.reference = "Mesa/Boogie Mark IIC+ (lead channel)";
    m.description = "Thrash rhythm and singing leads. The stack sits before the gain stages: treble drives the gain. "
                    "Use the GEQ in a V.";
    m.isBass = false;
    m.stageCount = 4;
    m.stages[0] = { 2.5f, 20.0f, 250.0f, -3.0f, 15000.0f, 0.0f };
    m.stages[1] = { 8.0f, 130.0f, 0.0f, 0.0f, 9000.0f, 0.0f };
    m.stages[2] = { 8.0f, 150.0f, 0.0f, 0.0f, 7000.0f, -0.3f };
    m.stages[3] = { 5.0f, 100.0f, 0.0f, 0.0f, 6500.0f, -0.5f };
    m.gainStage = 1;
    m.gainDbMin = -42.0f;
    m.gainDbMax = 4.0f;
    m.brightHz = 2200.0f;
    m.brightDb = 4.0f;
    // Places the stack after the first of four stages. Its output still passes three shapers, so a
    // tone change here alters the distortion and not just the final balance.
    m.stackAfterStage = 0;
    m.stackType = 0;
    m.r1 = 250e3;
    m.r2 = 250e3;
    m.r3 = 10e3;
    m.r4 = 100e3;
    m.c1 = 750e-12;
    m.c2 = 100e-9;
    m.c3 = 47e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.35f;
    m.powerDrive = 1.1f;
    m.powerAsymmetry = 0.05f;
    m.presenceHz = 4000.0f;
    m.presenceMaxDb = 7.0f;
    m.depthHz = 100.0f;
    m.depthMaxDb = 5.0f;
    m.sagAmount = 0.2f;
    m.outputLowCutHz = 45.0f;
    m.outputHighCutHz = 10000.0f;
    m.outputTrimDb = 0.9f;
    return m;
}

// The stage gains multiply to only 5, about 14 dB, so much of the drive depends on the gain
// control, whose top of +14 dB is another factor of about 5.
constexpr AmpModel svtClassic()
{
    AmpModel m = unusedModel();
    m.name = "SVT Classic";
    m.shortName = "SVT";
    m.reference = "Ampeg SVT Classic (bass)";
    m.description =
        "The rock bass amp. Clean and round at low gain, growling tube grind as the gain goes up. Pair with the 8x10.";
    m.isBass = true;
    m.stageCount = 2;
    m.stages[0] = { 2.0f, 10.0f, 0.0f, 0.0f, 20000.0f, 0.0f };
    m.stages[1] = { 2.5f, 12.0f, 0.0f, 0.0f, 15000.0f, -0.1f };
    m.gainStage = 1;
    m.gainDbMin = -24.0f;
    m.gainDbMax = 14.0f;
    m.brightHz = 3000.0f;
    m.brightDb = 3.0f;
    m.stackAfterStage = 0;
    // Selects the mid-sweep EQ in place of the passive network, placed between the two stages by
    // stackAfterStage 0.
    m.stackType = 1;
    m.r1 = 220e3;
    m.r2 = 1e6;
    m.r3 = 22e3;
    m.r4 = 33e3;
    m.c1 = 470e-12;
    m.c2 = 22e-9;
    m.c3 = 22e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.2f;
    m.powerDrive = 0.7f;
    m.powerAsymmetry = 0.04f;
    m.presenceHz = 3000.0f;
    m.presenceMaxDb = 3.0f;
    m.depthHz = 60.0f;
    m.depthMaxDb = 4.0f;
    m.sagAmount = 0.1f;
    m.outputLowCutHz = 25.0f;
    m.outputHighCutHz = 10000.0f;
    m.outputTrimDb = 5.3f;
    return m;
}

constexpr AmpModel flipTopB15()
{
    AmpModel m = unusedModel();
    m.name = "Flip-Top B15";
    m.shortName = "B15";
    m.reference = "Ampeg B-15 Portaflex (bass)";
    m.description =
        "Vintage, warm, round bass. Little top end, soft compression. Classic punk and garage bass when pushed.";
    m.isBass = true;
    m.stageCount = 2;
    m.stages[0] = { 2.0f, 15.0f, 0.0f, 0.0f, 9000.0f, 0.0f };
    m.stages[1] = { 2.5f, 15.0f, 0.0f, 0.0f, 6000.0f, -0.15f };
    m.gainStage = 1;
    m.gainDbMin = -20.0f;
    m.gainDbMax = 12.0f;
    m.brightHz = 2000.0f;
    m.brightDb = 2.0f;
    m.stackAfterStage = 1;
    // Selects the three-band EQ, which here follows the last stage.
    m.stackType = 2;
    m.r1 = 220e3;
    m.r2 = 1e6;
    m.r3 = 22e3;
    m.r4 = 33e3;
    m.c1 = 470e-12;
    m.c2 = 22e-9;
    m.c3 = 22e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.3f;
    m.powerDrive = 1.0f;
    m.powerAsymmetry = 0.06f;
    m.presenceHz = 2500.0f;
    m.presenceMaxDb = 3.0f;
    m.depthHz = 80.0f;
    m.depthMaxDb = 3.0f;
    m.sagAmount = 0.5f;
    m.outputLowCutHz = 35.0f;
    m.outputHighCutHz = 7000.0f;
    m.outputTrimDb = 5.1f;
    return m;
}

// The one bass row with stackType 0, so its r and c values describe a network of its own. Stage
// gains multiply to 2.5 * 5 * 3 = 37.5.
constexpr AmpModel bass400()
{
    AmpModel m = unusedModel();
    m.name = "Bass 400";
    m.shortName = "B400";
    m.reference = "Mesa/Boogie Bass 400+ (bass)";
    m.description = "Aggressive tube bass with lots of mid punch and grind. Good for punk and metal bass.";
    m.isBass = true;
    m.stageCount = 3;
    m.stages[0] = { 2.5f, 12.0f, 0.0f, 0.0f, 15000.0f, 0.0f };
    m.stages[1] = { 5.0f, 30.0f, 0.0f, 0.0f, 9000.0f, -0.2f };
    m.stages[2] = { 3.0f, 25.0f, 0.0f, 0.0f, 8000.0f, -0.4f };
    m.gainStage = 1;
    m.gainDbMin = -30.0f;
    m.gainDbMax = 8.0f;
    m.brightHz = 2500.0f;
    m.brightDb = 3.0f;
    m.stackAfterStage = 2;
    m.stackType = 0;
    m.r1 = 250e3;
    m.r2 = 1e6;
    m.r3 = 25e3;
    m.r4 = 56e3;
    m.c1 = 500e-12;
    m.c2 = 100e-9;
    m.c3 = 47e-9;
    m.stackTrimDb = 0.0f;
    m.preampClip = 0.3f;
    m.powerDrive = 0.9f;
    m.powerAsymmetry = 0.05f;
    m.presenceHz = 3500.0f;
    m.presenceMaxDb = 4.0f;
    m.depthHz = 70.0f;
    m.depthMaxDb = 5.0f;
    m.sagAmount = 0.2f;
    m.outputLowCutHz = 25.0f;
    m.outputHighCutHz = 10000.0f;
    // In decibels, so 1.4 is a factor of about 1.17. Across the rows this trim runs from -4.7 to
    // +5.3 dB.
    m.outputTrimDb = 1.4f;
    return m;
}

} // namespace vrig::ampModelRows
