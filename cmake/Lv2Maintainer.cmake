# Run after JUCE has written the LV2 bundle's dsp.ttl: JUCE writes the
# maintainer's e-mail address as a bare IRI, which hosts resolve against the
# bundle and show as a file path. foaf:mbox takes a mailto: address.
#   cmake -DDSP_TTL=<bundle>/dsp.ttl -DEMAIL=<address> -P Lv2Maintainer.cmake
file(READ "${DSP_TTL}" description)
string(REPLACE "foaf:mbox <${EMAIL}>" "foaf:mbox <mailto:${EMAIL}>" fixed "${description}")
if(NOT fixed STREQUAL description)
    file(WRITE "${DSP_TTL}" "${fixed}")
endif()
