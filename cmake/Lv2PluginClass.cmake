# Run after JUCE has written the LV2 bundle's dsp.ttl: JUCE declares every
# effect a plain lv2:Plugin, which hosts file under the generic "Plugin".
# Adds the classes a guitarist looks under.
#   cmake -DDSP_TTL=<bundle>/dsp.ttl -DURI=<plug-in URI> -DCLASSES=lv2:A,lv2:B -P Lv2PluginClass.cmake
file(READ "${DSP_TTL}" description)
string(REPLACE "," " , " classes "${CLASSES}")
set(statement "<${URI}> a ${classes} .")
string(FIND "${description}" "${statement}" found)
if(found EQUAL -1)
    file(APPEND "${DSP_TTL}" "\n${statement}\n")
endif()
