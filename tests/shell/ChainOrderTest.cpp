/*
 * Checks the order of the four stages as text, as a packed 32-bit word and inside the processor.
 * In all three, a value that is no permutation of 0 to 3 reads back as the default order.
 */
#include "shell/ChainOrder.h"
#include "shell/RigmontProcessor.h"

#include <gtest/gtest.h>

using namespace vrig;

TEST (ChainOrder, TextForms)
{
    // Only the first four characters matter: "01234" reads as 0123, while "012" is too short and
    // "0012" repeats a stage.
    const std::pair<const char*, ChainOrder> cases[] = {
        { "0123", { 0, 1, 2, 3 } },    { "3210", { 3, 2, 1, 0 } },    { "2013", { 2, 0, 1, 3 } },
        { "0012", defaultChainOrder }, { "0124", defaultChainOrder }, { "012", defaultChainOrder },
        { "x123", defaultChainOrder }, { "", defaultChainOrder },     { "01234", { 0, 1, 2, 3 } },
        { "32105", { 3, 2, 1, 0 } },
    };
    for (const auto& [text, order] : cases)
        EXPECT_EQ (parseChainOrder (text), order) << text;
    EXPECT_EQ (parseChainOrder (nullptr), defaultChainOrder);
    EXPECT_EQ (formatChainOrder ({ 2, 0, 1, 3 }), "2013");
}

TEST (ChainOrder, PackedForms)
{
    // Three bits per slot, first slot lowest, with bit 31 set as a marker: 0 + 1*8 + 2*64 + 3*512
    // = 1672 = 0x688.
    EXPECT_EQ (packChainOrder (defaultChainOrder), 0x80000688u);
    EXPECT_EQ (packChainOrder ({ 3, 2, 1, 0 }), 0x80000053u);
    EXPECT_EQ (unpackChainOrder (0x80000688u), defaultChainOrder);
    EXPECT_EQ (unpackChainOrder (0x00000053u), defaultChainOrder); // bit 31 clear
    EXPECT_EQ (unpackChainOrder (0x80000000u), defaultChainOrder); // 0,0,0,0 is no permutation
    EXPECT_EQ (unpackChainOrder (0x80000053u), (ChainOrder { 3, 2, 1, 0 }));
    // 7 is the largest number that fits in three bits, but there is no such stage.
    EXPECT_FALSE (isValidChainOrder ({ 0, 1, 2, 7 }));
}

TEST (ChainOrder, ProcessorStoresAndShowsTheOrder)
{
    RigmontProcessor processor;
    EXPECT_EQ (processor.getChainOrder(), defaultChainOrder);
    processor.setChainOrder ({ 3, 2, 1, 0 });
    EXPECT_EQ (processor.getChainOrder(), (ChainOrder { 3, 2, 1, 0 }));
    EXPECT_EQ (processor.getParameterState().state.getProperty ("order").toString(), "3210");

    // Not validated on the way in; an invalid order reads back as the default.
    processor.setChainOrder ({ 1, 1, 1, 1 });
    EXPECT_EQ (processor.getChainOrder(), defaultChainOrder);
}
