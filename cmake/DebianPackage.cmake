# The Debian package (CPack's DEB generator; scripts/package-linux.sh runs
# it): where each part goes, the documents Debian asks for, and the control
# fields. Binaries are stripped as they are staged, and the runtime
# dependencies are read off the binaries by dpkg-shlibdeps.
set(rigmont_deb_name velmor-rigmont)
set(rigmont_doc_dir share/doc/${rigmont_deb_name})
set(rigmont_data "${PROJECT_SOURCE_DIR}/packaging")
set(rigmont_so_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The plug-in bundles go as built (hosts look in /usr/lib/vst3 and
# /usr/lib/lv2); a shared object is not a program, so it is not executable.
get_target_property(rigmont_vst3_bundle Rigmont_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${rigmont_vst3_bundle}" DESTINATION lib/vst3 FILE_PERMISSIONS ${rigmont_so_permissions})
install(DIRECTORY "$<TARGET_FILE_DIR:Rigmont_LV2>" DESTINATION lib/lv2 FILE_PERMISSIONS ${rigmont_so_permissions})
# Commands are lower case on Debian, after the package.
install(PROGRAMS "$<TARGET_FILE:Rigmont_Standalone>" DESTINATION bin RENAME ${rigmont_deb_name})
install(PROGRAMS "$<TARGET_FILE:rigmont-render>" DESTINATION bin)

# The same strip as Debian's own packages get (dh_strip): no symbol table,
# no compiler notes; a shared object keeps what it exports. install(TARGETS)
# would strip only targets installed as such, and the bundles are folders.
set(rigmont_stripped_programs bin/${rigmont_deb_name} bin/rigmont-render)
set(rigmont_stripped_libraries
    lib/vst3/Velmor-Rigmont.vst3/Contents/x86_64-linux/Velmor-Rigmont.so
    lib/lv2/Velmor-Rigmont.lv2/libVelmor-Rigmont.so)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(file ${rigmont_stripped_programs} ${rigmont_stripped_libraries})
            set(unneeded)
            if(file MATCHES \"[.]so$\")
                set(unneeded --strip-unneeded)
            endif()
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \${unneeded}
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"could not strip \${file}\")
            endif()
        endforeach()
    endif()")

# The standalone in the desktop's menu (Audio), with its icon.
install(FILES "${rigmont_data}/linux/${rigmont_deb_name}.desktop" DESTINATION share/applications)
install(FILES "${rigmont_data}/icon/velmor-rigmont.svg" DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages: the renderer's is written from its own --help, so it never
# falls behind its options; the standalone's is written by hand. Debian wants
# them, like the changelog, compressed without a time stamp.
find_program(RIGMONT_HELP2MAN help2man)
find_program(RIGMONT_GZIP gzip)
set(rigmont_render_man "${RIGMONT_PACKAGING_DIR}/rigmont-render.1")
set(rigmont_render_man_extra "${rigmont_data}/linux/rigmont-render.h2m")
add_custom_command(OUTPUT "${rigmont_render_man}.gz"
    COMMAND "${RIGMONT_HELP2MAN}" --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
        "--source=Velmor Audio" "--name=render audio through the Velmor-Rigmont amp simulator"
        "--include=${rigmont_render_man_extra}" "--output=${rigmont_render_man}" "$<TARGET_FILE:rigmont-render>"
    COMMAND "${RIGMONT_GZIP}" -9nf "${rigmont_render_man}"
    DEPENDS rigmont-render "${rigmont_render_man_extra}"
    COMMENT "Writing rigmont-render's manual page from its --help"
    VERBATIM)
set(rigmont_gzipped "${rigmont_render_man}.gz")
foreach(source linux/${rigmont_deb_name}.1 linux/changelog)
    get_filename_component(name "${source}" NAME)
    add_custom_command(OUTPUT "${RIGMONT_PACKAGING_DIR}/${name}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${rigmont_data}/${source}" "${RIGMONT_PACKAGING_DIR}/${name}"
        COMMAND "${RIGMONT_GZIP}" -9nf "${RIGMONT_PACKAGING_DIR}/${name}"
        DEPENDS "${rigmont_data}/${source}"
        VERBATIM)
    list(APPEND rigmont_gzipped "${RIGMONT_PACKAGING_DIR}/${name}.gz")
endforeach()

# Not part of every build: scripts/package-linux.sh builds it (and needs help2man).
add_custom_target(rigmont_package_files DEPENDS ${rigmont_gzipped})
install(FILES "${rigmont_render_man}.gz" "${RIGMONT_PACKAGING_DIR}/${rigmont_deb_name}.1.gz" DESTINATION share/man/man1)

# The package's changelog must name the version being packaged.
file(STRINGS "${rigmont_data}/linux/changelog" rigmont_changelog_head LIMIT_COUNT 1)
if(NOT rigmont_changelog_head MATCHES "^${rigmont_deb_name} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/linux/changelog starts with \"${rigmont_changelog_head}\": add an entry for ${PROJECT_VERSION}")
endif()
install(FILES "${RIGMONT_PACKAGING_DIR}/changelog.gz" "${rigmont_data}/linux/copyright"
    "${PROJECT_SOURCE_DIR}/README.md" "${RIGMONT_PACKAGING_DIR}/TRADEMARKS.txt"
    DESTINATION ${rigmont_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${rigmont_deb_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmor Audio")
set(CPACK_PACKAGE_CONTACT "Velmor Audio <support@velmor-audio.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmor-audio.example")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries at run time (dlopen), so dpkg-shlibdeps
# cannot see them; without them the editor and the standalone have no window.
# It finds fonts through fontconfig's configuration file, without linking
# fontconfig, and looks for DejaVu Sans or Liberation Sans among them: with
# neither, the editor draws no text at all.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, fontconfig-config, fonts-dejavu-core | fonts-liberation")
# The first line is the synopsis; CPack indents the rest as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "guitar and bass amplifier simulator (VST3, LV2, standalone)
Velmor-Rigmont simulates a guitar or bass rig: noise gate, compressor,
drive and boost pedals, amp heads, graphic EQ, cabinets with two
microphones or impulse-response files, modulation, delay, doubler and
reverb. Neural captures (.nam files) can play in place of the amp head.

The package holds the VST3 plug-in (/usr/lib/vst3), the LV2 plug-in
(/usr/lib/lv2), the standalone application velmor-rigmont and
rigmont-render, which renders audio files through the same processor
offline.")

include(CPack)
