# What both packages ship beside the binaries, made at configure time into
# <build>/packaging/: the trademark notice, taken from the README's
# "Trademarks" section so that it is written in one place. The Debian
# package is described in cmake/DebianPackage.cmake; the Windows installer
# is made by scripts/windows/installer.sh from the files here.
set(RIGMONT_PACKAGING_DIR "${PROJECT_BINARY_DIR}/packaging")

file(READ "${PROJECT_SOURCE_DIR}/README.md" rigmont_readme)
if(NOT rigmont_readme MATCHES "\n## Trademarks\n\n([^#]+)")
    message(FATAL_ERROR "README.md has no \"## Trademarks\" section: the packages ship its notice")
endif()
string(STRIP "${CMAKE_MATCH_1}" rigmont_trademarks)
file(WRITE "${RIGMONT_PACKAGING_DIR}/TRADEMARKS.txt" "Velmor-Rigmont: trademarks\n\n${rigmont_trademarks}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/README.md")

# The package holds all three formats; a build of fewer has none.
if(NOT WIN32 AND TARGET Rigmont_VST3 AND TARGET Rigmont_LV2 AND TARGET Rigmont_Standalone)
    include(cmake/DebianPackage.cmake)
endif()
