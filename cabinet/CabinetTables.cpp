/*
 * Holds the constant parameter rows of the cabinets and microphones and looks them up by index.
 * The name functions go through the two row accessors, so all lookups share the same clamping.
 * Rows live as long as the program, which lets CabinetResponseModel keep references to them.
 */
#include "cabinet/CabinetTables.h"

#include <algorithm>

namespace vrig
{

// Values are matched to the fields of CabinetModel by position, and most are doubles, so two
// swapped numbers still compile. Peaks need not be sorted by frequency. A missing row would be
// filled with zeros and null names, so the count has to change along with the table. Moving a row
// also changes its diffuse tail, because addDiffuseTail seeds its noise from the index.
const std::array<CabinetModel, numCabinetModels> cabinetModels { {
    { "4x12 V30 (Recto)",
      "4x12 V30",
      95.0,
      1.3,
      0.0,
      { { 650.0, -2.0, 1.2 }, { 1300.0, 1.0, 1.4 }, { 2500.0, 5.0, 1.6 }, { 3500.0, -3.0, 3.0 }, { 4600.0, 4.0, 2.5 } },
      5500.0,
      0.9,
      7000.0,
      false,
      0x1234,
      3.5,
      0.33 },
    { "4x12 Greenback (1960)",
      "4x12 GB",
      80.0,
      1.0,
      0.0,
      { { 250.0, 1.5, 0.8 }, { 1800.0, 3.0, 1.0 }, { 3000.0, -2.0, 2.0 }, { 4200.0, 2.0, 3.0 }, { 900.0, 0.5, 1.0 } },
      4300.0,
      0.8,
      6000.0,
      false,
      0x2345,
      2.5,
      0.33 },
    { "4x12 T75 (1960A)",
      "4x12 T75",
      105.0,
      1.5,
      0.0,
      { { 700.0, -3.0, 0.8 }, { 2500.0, 2.0, 1.5 }, { 4800.0, 5.0, 2.0 }, { 180.0, 1.0, 1.0 }, { 3600.0, -1.5, 3.0 } },
      6500.0,
      0.9,
      8000.0,
      false,
      0x3456,
      3.0,
      0.33 },
    { "2x12 Open Back",
      "2x12 OPEN",
      85.0,
      0.6,
      110.0,
      { { 200.0, 1.0, 0.8 }, { 2800.0, 3.0, 1.2 }, { 5000.0, 2.0, 2.0 }, { 1200.0, -1.0, 1.0 }, { 700.0, 0.5, 1.0 } },
      6000.0,
      0.8,
      8000.0,
      false,
      0x4567,
      3.0,
      0.45 },
    { "8x10 Bass (SVT)",
      "8x10",
      55.0,
      1.0,
      0.0,
      { { 120.0, 2.0, 1.0 }, { 600.0, 3.0, 0.7 }, { 1800.0, 2.0, 1.5 }, { 3200.0, -3.0, 2.0 }, { 300.0, 0.5, 1.0 } },
      4200.0,
      0.9,
      5500.0,
      false,
      0x5678,
      2.5,
      0.75 },
    { "1x15 Bass (B-15)",
      "1x15",
      45.0,
      0.9,
      0.0,
      { { 90.0, 2.0, 1.0 }, { 800.0, -2.0, 1.0 }, { 1500.0, 1.5, 1.5 }, { 400.0, 0.5, 1.0 }, { 2200.0, -1.0, 2.0 } },
      2600.0,
      0.8,
      3500.0,
      false,
      0x6789,
      2.0,
      0.4 },
    { "4x10 Bass + Horn",
      "4x10 HORN",
      55.0,
      1.1,
      0.0,
      { { 300.0, 1.5, 0.8 }, { 2000.0, 2.0, 1.5 }, { 900.0, -1.0, 1.0 }, { 120.0, 1.0, 1.0 }, { 3500.0, -1.0, 2.0 } },
      4800.0,
      0.9,
      6000.0,
      true,
      0x789A,
      2.0,
      0.55 },
} };

// Each row fills three peaks; a gain of 0.0, as in the third peak of the fourth row, leaves that
// band unused.
const std::array<MicModel, numMicModels> micModels { {
    { "Dynamic 57", 110.0, { { 5500.0, 5.0, 1.3 }, { 9000.0, -2.0, 2.0 }, { 200.0, -1.0, 0.7 } }, 13000.0, 0.7, 0.5 },
    { "Dynamic 421", 65.0, { { 2000.0, -1.0, 1.0 }, { 5000.0, 3.0, 1.0 }, { 150.0, 0.5, 0.7 } }, 15000.0, 0.7, 0.5 },
    { "Ribbon 121", 35.0, { { 200.0, 1.5, 0.8 }, { 3000.0, -0.5, 1.0 }, { 12000.0, -2.0, 1.0 } }, 6500.0, 0.55, 1.0 },
    { "Condenser 87", 30.0, { { 10000.0, 2.5, 0.8 }, { 4000.0, 0.5, 1.0 }, { 100.0, 0.0, 1.0 } }, 19000.0, 0.7, 0.35 },
    { "Dynamic 7B", 70.0, { { 4000.0, 2.0, 1.0 }, { 8000.0, -1.0, 1.0 }, { 250.0, 0.5, 0.8 } }, 11000.0, 0.6, 0.5 },
} };

const CabinetModel& cabinetModel (int index) noexcept
{
    // Index -1 gives the first row and 7 the last, so a stale or out-of-range choice still yields
    // a valid cabinet.
    return cabinetModels[(size_t) std::clamp (index, 0, numCabinetModels - 1)];
}

const MicModel& micModel (int index) noexcept { return micModels[(size_t) std::clamp (index, 0, numMicModels - 1)]; }

// The pointer refers to a string literal: it stays valid for good and must not be freed.
const char* cabinetName (int index) noexcept { return cabinetModel (index).name; }
const char* cabinetShortName (int index) noexcept { return cabinetModel (index).shortName; }
const char* micName (int index) noexcept { return micModel (index).name; }

} // namespace vrig
