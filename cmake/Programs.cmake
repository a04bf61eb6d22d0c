#Command - line programs : the renderer and the benchmark.

#Stage benchmarks are plain DSP and build without JUCE.
file(GLOB RIGMONT_STAGE_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/stages/*.cpp)
add_library(rigmont_stage_bench OBJECT ${RIGMONT_STAGE_BENCH_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/bench/BenchTimer.cpp)
target_link_libraries(rigmont_stage_bench PUBLIC rigmont_dsp)
target_include_directories(rigmont_stage_bench PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
rigmont_warnings_for(rigmont_stage_bench)

if(RIGMONT_DSP_ONLY)
    add_executable(rigmont-stage-bench bench/StageBenchMain.cpp)
    target_link_libraries(rigmont-stage-bench PRIVATE rigmont_stage_bench)
    rigmont_warnings_for(rigmont-stage-bench)
    return()
endif()

# What the command-line programs share: the demo phrase, parameter access by
# ID, the options and the render itself. The tests use it too.
add_library(rigmont_app STATIC
    app/RenderOptions.cpp
    app/RenderJob.cpp
    app/MidiSchedule.cpp
    app/AudioOutputFile.cpp
    app/ParameterCommands.cpp
    app/PresetChoice.cpp
    app/RunFiles.cpp
    app/FileIdentity.cpp
    app/RigFiles.cpp
    app/CommandLineArguments.cpp
    app/DemoPhrase.cpp
    app/TunerLog.cpp
    app/EditorSnapshot.cpp)
target_include_directories(rigmont_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/app)
rigmont_use_shared_code(rigmont_app)

add_executable(rigmont-render app/RenderMain.cpp)
rigmont_use_shared_code(rigmont-render)
target_link_libraries(rigmont-render PRIVATE rigmont_app)

# The tuner's figure needs the shared code, so it registers from here
# rather than from bench/stages.
add_executable(rigmont-bench bench/BenchMain.cpp bench/TunerBench.cpp bench/EditorBench.cpp bench/InstanceBench.cpp)
rigmont_use_shared_code(rigmont-bench)
target_link_libraries(rigmont-bench PRIVATE rigmont_app rigmont_stage_bench)
