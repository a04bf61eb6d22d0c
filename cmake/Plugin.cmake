# The plug-in and everything built on the JUCE side of the product.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
# Debian's JUCE ships without its bundled codecs and compression libraries;
# the system's copies stand in for them (on Windows, the static builds that
# cmake/Windows.cmake names).
if(NOT TARGET rigmont_codecs)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(RIGMONT_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
        zlib flac vorbis vorbisenc vorbisfile ogg libpng libjpeg)
    add_library(rigmont_codecs INTERFACE)
    target_link_libraries(rigmont_codecs INTERFACE PkgConfig::RIGMONT_SYSTEM_LIBS)
endif()
if(NOT RIGMONT_PLUGIN_FORMATS)
    set(RIGMONT_PLUGIN_FORMATS VST3 LV2 Standalone)
endif()

set(RIGMONT_LV2_URI "https://velmor-audio.example/plugins/velmor-rigmont")
set(RIGMONT_COMPANY_EMAIL "support@velmor-audio.example")

juce_add_plugin(Rigmont
    COMPANY_NAME "Velmor Audio"
    COMPANY_WEBSITE "https://velmor-audio.example"
    COMPANY_EMAIL "${RIGMONT_COMPANY_EMAIL}"
    PRODUCT_NAME "Velmor-Rigmont"
    VERSION 0.1.0
    PLUGIN_MANUFACTURER_CODE VeAu
    PLUGIN_CODE VeRg
    FORMATS ${RIGMONT_PLUGIN_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion Reverb Delay
    LV2URI "${RIGMONT_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Hosts list LV2 plug-ins by class; JUCE writes none but the generic one.
# And they show the maintainer's address, which JUCE writes as no address.
if(TARGET Rigmont_LV2)
    add_custom_command(TARGET Rigmont_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DDSP_TTL=$<TARGET_FILE_DIR:Rigmont_LV2>/dsp.ttl
            -DURI=${RIGMONT_LV2_URI} -DCLASSES=lv2:AmplifierPlugin,lv2:DistortionPlugin
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2PluginClass.cmake
        COMMAND ${CMAKE_COMMAND} -DDSP_TTL=$<TARGET_FILE_DIR:Rigmont_LV2>/dsp.ttl -DEMAIL=${RIGMONT_COMPANY_EMAIL}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2Maintainer.cmake
        VERBATIM)
endif()

# The target named Rigmont is JUCE's shared-code static library: the JUCE
# modules and all product code compile into it once, and the plug-in
# formats, the renderer, the benchmark and the tests all link it.
file(GLOB RIGMONT_SHELL_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp)
target_sources(Rigmont PRIVATE ${RIGMONT_SHELL_SOURCES})

# Rigmont compiles JUCE's modules too: the warnings go on our sources only,
# and JUCE's headers are system headers for them.
set_source_files_properties(${RIGMONT_SHELL_SOURCES} PROPERTIES COMPILE_OPTIONS "${RIGMONT_WARNING_FLAGS}")
target_include_directories(Rigmont SYSTEM PRIVATE ${JUCE_MODULES_DIR})

target_compile_definitions(Rigmont
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JucePlugin_LV2URI="${RIGMONT_LV2_URI}")

target_link_libraries(Rigmont
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_dsp
    PUBLIC
        rigmont_dsp
        rigmont_codecs
        juce::juce_recommended_config_flags)

target_include_directories(Rigmont PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# Programs and tests built on the shared code compile with exactly its JUCE
# configuration, but without compiling the JUCE modules a second time.
# JUCE's folders (and the one JUCE generates for the plug-in) are system
# headers there (GCC then ignores their -I twin).
function(rigmont_use_shared_code target)
    target_link_libraries(${target} PRIVATE Rigmont)
    target_include_directories(${target} SYSTEM PRIVATE
        "$<FILTER:$<TARGET_PROPERTY:Rigmont,INCLUDE_DIRECTORIES>,INCLUDE,^${JUCE_MODULES_DIR}(/|$)|JuceLibraryCode$>")
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Rigmont,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Rigmont,COMPILE_DEFINITIONS>)
    rigmont_warnings_for(${target})
endfunction()

# The standalone application is JUCE's with an About item in its Options
# menu: our application class replaces JUCE's default one.
set(RIGMONT_STANDALONE_APP ${CMAKE_CURRENT_SOURCE_DIR}/standalone/RigmontStandaloneApp.cpp)
target_sources(Rigmont_Standalone PRIVATE ${RIGMONT_STANDALONE_APP})
target_compile_definitions(Rigmont_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_include_directories(Rigmont_Standalone SYSTEM PRIVATE ${JUCE_MODULES_DIR})
set_source_files_properties(${RIGMONT_STANDALONE_APP} PROPERTIES COMPILE_OPTIONS "${RIGMONT_WARNING_FLAGS}")

# JUCE's FLAC reader shifts negative samples left, and its GIF reader (the
# dragging-hand cursor over a pedal tile or a microphone is a GIF) indexes
# its buffer at -2 on its first block; the undefined-behaviour sanitizer
# stops on both. The rest of JUCE and all our code stay checked.
if(RIGMONT_SANITIZE MATCHES "undefined")
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift)
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()
