# One set of warnings for all of the project's own code: the DSP, the
# shell, the editor, the programs and the tests. JUCE's and the system's
# headers are included as system headers, so the warnings are about our
# code only.

# Off by default: a user's newer compiler may warn about something new,
# and that must not stop the build. The CI turns it on.
option(RIGMONT_WERROR "Treat warnings in the project's own code as errors" OFF)

set(RIGMONT_WARNING_FLAGS "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(RIGMONT_WARNING_FLAGS
        -Wall -Wextra -Wpedantic -Wshadow -Wuninitialized -Wunused-parameter
        -Wsign-compare -Wunreachable-code -Wcast-align -Wredundant-decls
        -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant
        -Wno-implicit-fallthrough -Wno-maybe-uninitialized)
    if(RIGMONT_WERROR)
        list(APPEND RIGMONT_WARNING_FLAGS -Werror)
    endif()
endif()

add_library(rigmont_warnings INTERFACE)
target_compile_options(rigmont_warnings INTERFACE ${RIGMONT_WARNING_FLAGS})

# Our programs, libraries and tests link this; the shared-code target
# Rigmont, which also compiles JUCE's modules, sets them on our sources only.
function(rigmont_warnings_for target)
    target_link_libraries(${target} PRIVATE rigmont_warnings)
endfunction()
