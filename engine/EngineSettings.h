#pragma once
// Every engine setting as one plain record, converted from the parameters
// once per block and copied by value into the engine.
#include "engine/ParameterList.h"

#include <atomic>
#include <cstdint>

namespace vrig
{

struct EngineSettings
{
    float inGain = 0.0f;
    int32_t order[4] = { 0, 1, 2, 3 };

    bool gateOn = false;
    float gateThreshold = -60.0f, gateRelease = 80.0f;
    bool gateTrack = true;

    bool compOn = false;
    float compSustain = 5.0f, compAttack = 10.0f, compLevel = 0.0f;
    float compBlend = 1.0f;

    bool drvOn = false;
    // Kept as a plain index; driveCircuit turns it into the enum and handles values outside it.
    int32_t drvType = 0;
    float drvDrive = 3.0f, drvTone = 5.0f, drvLevel = 0.0f, drvBlend = 1.0f;

    bool bstOn = false;
    float bstGain = 8.0f, bstTight = 120.0f, bstTone = 5.0f;

    bool ampOn = true;
    int32_t ampModel = 1;
    float ampGain = 5.0f, ampBass = 5.0f, ampMid = 5.0f, ampTreble = 5.0f, ampPresence = 5.0f, ampDepth = 5.0f,
          ampMaster = 5.0f;
    float ampLevel = 0.0f;
    bool ampBright = false;
    float ampSag = 0.5f;
    float ampBlend = 0.0f;
    int32_t ampMidFreq = 2;
    bool ampUltraLo = false;
    bool ampUltraHi = false;

    bool geqOn = false;
    float geq1 = 0.0f, geq2 = 0.0f, geq3 = 0.0f, geq4 = 0.0f, geq5 = 0.0f;

    bool modOn = false;
    int32_t modMode = 0;
    float modRate = 0.6f, modDepth = 0.5f, modFeedback = 0.2f, modMix = 0.35f;

    bool dlyOn = false;
    int32_t dlyMode = 0;
    float dlyTime = 380.0f;
    int32_t dlySync = 0;
    float dlyFeedback = 0.3f, dlyHp = 200.0f, dlyLp = 5000.0f, dlyDuck = 0.4f, dlyWidth = 0.8f, dlyMix = 0.2f;

    bool cabOn = true;
    int32_t cabModel = 0;
    int32_t micAType = 0;
    float micAPos = 0.25f, micADist = 2.0f;
    int32_t micBType = 2;
    float micBPos = 0.5f, micBDist = 8.0f;
    int32_t micASource = 0, micBSource = 0;
    bool micBOn = false, micBInvert = false;
    float micMix = 0.4f;
    float cabLowCut = 20.0f, cabHighCut = 20000.0f;

    bool eqOn = false;
    // The three arrays run in parallel, one entry per band. designEqBand makes bands 0 and 4
    // shelves and reads their Q as a slope held to 0.3..1.
    float eqFreq[5] = { 100.0f, 400.0f, 1500.0f, 3500.0f, 9000.0f };
    // At 0 dB a band is flat, as the designs then give equal numerator and denominator.
    float eqGain[5] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float eqQ[5] = { 0.7f, 1.0f, 1.0f, 1.0f, 0.7f };

    bool dblOn = false;
    float dblAmount = 0.6f, dblDetune = 7.0f, dblDelay = 16.0f, dblWidth = 1.0f, dblDrift = 0.6f;

    bool revOn = false;
    int32_t revType = 1;
    float revDecay = 1.2f, revPredelay = 15.0f;
    float revSize = 0.5f, revDamp = 0.5f, revLowCut = 300.0f, revDuck = 0.2f, revWidth = 1.0f, revMix = 0.15f;

    float outGain = 0.0f, outWidth = 1.0f;
    bool limOn = true;
    float limCeiling = -1.0f;

    int32_t ampSource = 0; // 0 the amp model, 1 the loaded capture
    // A capture offered in several sizes plays at this one: 0 the smallest, 1 the full capture.
    float ampCaptureSize = 1.0f;

    bool outputMute = false;
    double tempoBpm = 120.0;
};

// Fills every parameter-derived field from the atomic parameter values,
// indexed as in ParameterList.h. Leaves order, outputMute and tempoBpm alone.
void snapshotSettings (const std::atomic<float>* const* rawParameters, EngineSettings& s) noexcept;

} // namespace vrig
