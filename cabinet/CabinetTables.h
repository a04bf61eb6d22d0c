#pragma once
// The built-in speaker cabinets and microphones: acoustic parameters that
// the impulse synthesis turns into magnitude responses. Row order is the
// order of the cabModel / micAType / micBType choices.
#include <array>
#include <cstdint>

namespace vrig
{

struct PeakBand
{
    double freqHz, gainDb, q;
};

struct CabinetModel
{
    const char* name;
    const char* shortName;
    double resonanceHz, resonanceQ;
    double openBackHz; // 0 = closed back
    PeakBand peaks[5];
    double coneLowPassHz, coneLowPassQ;
    double topLowPassHz; // fixed Q 0.6
    bool hasHorn;
    uint32_t breakupSeed;
    double breakupDb;
    double heightM;
};

struct MicModel
{
    const char* name;
    double highPassHz; // fixed Q 0.6
    PeakBand peaks[3]; // a band of exactly 0 dB is skipped
    double lowPassHz, lowPassQ;
    double proximity;
};

constexpr int numCabinetModels = 7;
constexpr int numMicModels = 5;

extern const std::array<CabinetModel, numCabinetModels> cabinetModels;
extern const std::array<MicModel, numMicModels> micModels;

// Accessors clamp the index into the table.
const CabinetModel& cabinetModel (int index) noexcept;
const MicModel& micModel (int index) noexcept;
const char* cabinetName (int index) noexcept;
const char* cabinetShortName (int index) noexcept;
const char* micName (int index) noexcept;

} // namespace vrig
