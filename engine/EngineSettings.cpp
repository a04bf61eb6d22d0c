#include "engine/EngineSettings.h"

#include <cmath>

namespace vrig
{
namespace
{
struct Reader
{
    const std::atomic<float>* const* raw;

    float value (int i) const noexcept { return raw[i]->load (std::memory_order_relaxed); }
    bool flag (int i) const noexcept { return value (i) > 0.5f; }
    float percent (int i) const noexcept { return value (i) / 100.0f; }
    // Halves round away from zero, as std::lround does.
    int32_t index (int i) const noexcept { return (int32_t) std::lround (value (i)); }
};

int32_t clampIndex (int32_t v, int32_t hi) noexcept { return v < 0 ? 0 : (v > hi ? hi : v); }
} // namespace

void snapshotSettings (const std::atomic<float>* const* rawParameters, EngineSettings& s) noexcept
{
    const Reader p { rawParameters };

    s.inGain = p.value (0);

    s.gateOn = p.flag (1);
    s.gateThreshold = p.value (2);
    s.gateRelease = p.value (3);
    s.gateTrack = p.flag (4);

    s.compOn = p.flag (5);
    s.compSustain = p.value (6);
    s.compAttack = p.value (7);
    s.compLevel = p.value (8);
    s.compBlend = p.percent (9);

    s.drvOn = p.flag (10);
    s.drvType = p.index (11);
    s.drvDrive = p.value (12);
    s.drvTone = p.value (13);
    s.drvLevel = p.value (14);
    s.drvBlend = p.percent (15);

    s.bstOn = p.flag (16);
    s.bstGain = p.value (17);
    s.bstTight = p.value (18);
    s.bstTone = p.value (19);

    s.ampOn = p.flag (20);
    s.ampModel = clampIndex (p.index (21), 7);
    s.ampGain = p.value (22);
    s.ampBass = p.value (23);
    s.ampMid = p.value (24);
    s.ampTreble = p.value (25);
    s.ampPresence = p.value (26);
    s.ampDepth = p.value (27);
    s.ampMaster = p.value (28);
    s.ampLevel = p.value (29);
    s.ampBright = p.flag (30);
    s.ampSag = p.percent (31);
    s.ampBlend = p.percent (32);
    s.ampMidFreq = p.index (33);
    s.ampUltraLo = p.flag (34);
    s.ampUltraHi = p.flag (35);

    s.geqOn = p.flag (36);
    s.geq1 = p.value (37);
    s.geq2 = p.value (38);
    s.geq3 = p.value (39);
    s.geq4 = p.value (40);
    s.geq5 = p.value (41);

    s.modOn = p.flag (42);
    s.modMode = p.index (43);
    s.modRate = p.value (44);
    s.modDepth = p.percent (45);
    s.modFeedback = p.percent (46);
    s.modMix = p.percent (47);

    s.dlyOn = p.flag (48);
    s.dlyMode = p.index (49);
    s.dlyTime = p.value (50);
    s.dlySync = p.index (51);
    s.dlyFeedback = p.percent (52);
    s.dlyHp = p.value (53);
    s.dlyLp = p.value (54);
    s.dlyDuck = p.percent (55);
    s.dlyWidth = p.percent (56);
    s.dlyMix = p.percent (57);

    s.cabOn = p.flag (58);
    s.cabModel = clampIndex (p.index (59), 6);
    s.cabLowCut = p.value (60);
    s.cabHighCut = p.value (61);
    s.micASource = p.index (62);
    s.micAType = p.index (63);
    s.micAPos = p.percent (64);
    s.micADist = p.value (65);
    s.micBOn = p.flag (66);
    s.micBSource = p.index (67);
    s.micBType = p.index (68);
    s.micBPos = p.percent (69);
    s.micBDist = p.value (70);
    s.micBInvert = p.flag (71);
    s.micMix = p.percent (72);

    s.eqOn = p.flag (73);
    for (int band = 0; band < 5; ++band)
    {
        s.eqFreq[band] = p.value (74 + 3 * band);
        s.eqGain[band] = p.value (75 + 3 * band);
        s.eqQ[band] = p.value (76 + 3 * band);
    }

    s.dblOn = p.flag (89);
    s.dblAmount = p.percent (90);
    s.dblDetune = p.value (91);
    s.dblDelay = p.value (92);
    s.dblWidth = p.percent (93);
    s.dblDrift = p.percent (94);

    s.revOn = p.flag (95);
    s.revType = p.index (96);
    s.revDecay = p.value (97);
    s.revPredelay = p.value (98);
    s.revSize = p.percent (99);
    s.revDamp = p.percent (100);
    s.revLowCut = p.value (101);
    s.revDuck = p.percent (102);
    s.revWidth = p.percent (103);
    s.revMix = p.percent (104);

    s.outGain = p.value (105);
    s.outWidth = p.percent (106);
    s.limOn = p.flag (107);
    s.limCeiling = p.value (108);
}

} // namespace vrig
