# Everything the Windows build needs beyond the common build, in one place:
# the plug-in formats, the codec libraries and their definitions. Included
# from the top-level CMakeLists.txt when the target is Windows (MinGW-w64
# through cmake/MinGW-w64.toolchain.cmake, or MSVC).

# The Windows product is the VST3 and the standalone application.
set(RIGMONT_PLUGIN_FORMATS VST3 Standalone)

# Debian's JUCE leaves out its bundled codecs, so the Windows build links
# static builds of the same libraries (scripts/windows/build-libraries.sh
# makes them from Debian's sources into RIGMONT_WINDOWS_PREFIX). A static
# link order: each library before the ones it uses.
set(RIGMONT_WINDOWS_PREFIX "" CACHE PATH "Where the static Windows codec libraries and GoogleTest are installed")
if(RIGMONT_DSP_ONLY)
    return()
endif()
set(rigmont_codec_names FLAC vorbisenc vorbisfile vorbis ogg png16 jpeg z)
set(rigmont_codec_files "")
foreach(name IN LISTS rigmont_codec_names)
    # The static archive by name: MinGW's folder holds zlib's DLL import
    # library beside libz.a, and that would make the binaries import zlib1.dll.
    find_library(RIGMONT_CODEC_${name} NAMES lib${name}.a ${name} ${name}static REQUIRED)
    list(APPEND rigmont_codec_files ${RIGMONT_CODEC_${name}})
endforeach()
find_path(RIGMONT_CODEC_INCLUDE_DIR FLAC/stream_decoder.h REQUIRED)

add_library(rigmont_codecs INTERFACE)
target_link_libraries(rigmont_codecs INTERFACE ${rigmont_codec_files})
target_include_directories(rigmont_codecs SYSTEM INTERFACE ${RIGMONT_CODEC_INCLUDE_DIR})
# FLAC's headers declare DLL imports unless told the library is static.
target_compile_definitions(rigmont_codecs INTERFACE FLAC__NO_DLL)

# JUCE 7.0.5's Windows VST3 host opens the module file inside the bundle,
# not the bundle folder.
set(RIGMONT_VST3_LOAD_PATH "$<TARGET_FILE:Rigmont_VST3>")

# Each start of a test program under Wine costs seconds: register every
# test program as one test, run once with all its cases, rather than one
# test per case.
set(RIGMONT_TESTS_PER_PROGRAM ON)
