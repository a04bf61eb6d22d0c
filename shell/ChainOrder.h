#pragma once
// The order of the four pedal slots: stage kinds 0 gate, 1 compressor,
// 2 drive, 3 boost, slot 0 first.
#include <array>
#include <cstdint>
#include <string>

namespace vrig
{

using ChainOrder = std::array<int32_t, 4>;

constexpr ChainOrder defaultChainOrder { 0, 1, 2, 3 };

bool isValidChainOrder (const ChainOrder& order) noexcept;
// Four characters '0' + kind, slot 0 first ("0123").
std::string formatChainOrder (const ChainOrder& order);
// Never fails: anything malformed reads as the default order.
ChainOrder parseChainOrder (const char* text) noexcept;
// Three bits per slot, bit 31 marks a value as present.
uint32_t packChainOrder (const ChainOrder& order) noexcept;
ChainOrder unpackChainOrder (uint32_t value) noexcept;

} // namespace vrig
