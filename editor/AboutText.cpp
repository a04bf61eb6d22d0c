/*
 * Assembles the about text from the plugin's build macros and ends it with the same notice that
 * trademarkNotice returns alone.
 */
#include "editor/AboutText.h"

namespace vrig
{

juce::String trademarkNotice()
{
    return "Names of real amplifiers shown with the amp models are trademarks of their respective owners. They are "
           "used only to identify the amplifiers whose sound was studied for these models; Velmor Audio is not "
           "affiliated with or endorsed by them.";
}

juce::String aboutText()
{
    // Starting from a juce::String makes each + a string append.
    return juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString + "\n"
        + "A guitar and bass amplifier simulator by " + JucePlugin_Manufacturer + ".\n\n" + trademarkNotice();
}

} // namespace vrig
