// Where the host tests find the plug-ins: the bundles this build made, or
// the installed ones when the package tests name them (RIGMONT_VST3_BUNDLE:
// what JUCE's VST3 host opens; RIGMONT_LV2_PATH: the folder LV2 bundles are
// searched in).
#pragma once

#include <juce_core/juce_core.h>

namespace vrig::test
{
inline juce::String vst3Bundle()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("RIGMONT_VST3_BUNDLE", {});
    return installed.isNotEmpty() ? installed : juce::File (RIGMONT_VST3_BUNDLE).getFullPathName();
}

#ifdef RIGMONT_LV2_BUNDLE
inline juce::FileSearchPath lv2SearchPath()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("RIGMONT_LV2_PATH", {});
    return juce::FileSearchPath (installed.isNotEmpty() ? installed : juce::String (RIGMONT_LV2_BUNDLE));
}
#endif
} // namespace vrig::test
