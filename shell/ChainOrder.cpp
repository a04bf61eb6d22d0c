/*
 * Checks a pedal order and converts it to and from text and a packed integer. Both readers finish
 * through isValidChainOrder, so they return either a permutation of 0 to 3 or the default order.
 */
#include "shell/ChainOrder.h"

namespace vrig
{

bool isValidChainOrder (const ChainOrder& order) noexcept
{
    // The range test comes before seen[kind] is read, so the index stays in bounds. Four distinct
    // kinds from 0 to 3 are necessarily a permutation.
    bool seen[4] = {};
    for (auto kind : order)
    {
        if (kind < 0 || kind > 3 || seen[kind])
            return false;
        seen[kind] = true;
    }
    return true;
}

std::string formatChainOrder (const ChainOrder& order)
{
    std::string text;
    for (auto kind : order)
        text += (char) ('0' + kind);
    return text;
}

ChainOrder parseChainOrder (const char* text) noexcept
{
    if (text == nullptr)
        return defaultChainOrder;

    ChainOrder order {};
    for (int i = 0; i < 4; ++i)
    {
        // The terminating zero is not a digit, so short texts stop here.
        if (text[i] < '0' || text[i] > '9')
            return defaultChainOrder;
        order[(size_t) i] = text[i] - '0';
    }
    // Digits 4 to 9 and repeats pass the loop and are refused here; characters after the fourth
    // are ignored.
    return isValidChainOrder (order) ? order : defaultChainOrder;
}

uint32_t packChainOrder (const ChainOrder& order) noexcept
{
    // The order 0, 1, 2, 3 packs to 0x80000688: 1 << 3, 2 << 6 and 3 << 9 under the marker bit.
    uint32_t value = 0x80000000u;
    for (int i = 0; i < 4; ++i)
        value |= ((uint32_t) order[(size_t) i] & 7u) << (3 * i);
    return value;
}

ChainOrder unpackChainOrder (uint32_t value) noexcept
{
    if ((value & 0x80000000u) == 0)
        return defaultChainOrder;
    ChainOrder order {};
    for (int i = 0; i < 4; ++i)
        order[(size_t) i] = (int32_t) ((value >> (3 * i)) & 7u);
    return isValidChainOrder (order) ? order : defaultChainOrder;
}

} // namespace vrig
