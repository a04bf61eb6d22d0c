// What the standalone's About box says: the product, its version and maker,
// and the notice about the real amplifiers' names the amp models show.
#include "editor/AboutText.h"
#include "shell/RigmontProcessor.h"

#include <gtest/gtest.h>

using namespace vrig;

TEST (AboutText, NamesTheProductAndSaysWhoTheAmplifierNamesBelongTo)
{
    RigmontProcessor processor;
    const auto text = aboutText();
    EXPECT_TRUE (text.startsWith (processor.getName() + " " + JucePlugin_VersionString + "\n")) << text;
    EXPECT_TRUE (text.contains ("Velmor Audio"));
    EXPECT_TRUE (text.endsWith (trademarkNotice()));
    EXPECT_TRUE (trademarkNotice().contains ("trademarks of their respective owners"));
}
