#pragma once
// One row of the amp model table: every number that makes one amp model
// differ from another.
#include <cstdint>

namespace vrig
{

constexpr int maxPreampStages = 5;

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
    PreampStage stages[maxPreampStages];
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

} // namespace vrig
