# Installation under /usr and the Debian packages that `./run package` builds with cpack:
# halvik-scoring (the station, the virtual target, halvik-tool) and, once the range program is
# part of the build, halvik-range. The programs keep their data in the user's own XDG data
# directory; nothing installed writes anywhere else.

set(HALVIK_PACKAGE_MESSAGE
    "Halvik Scoring reaches the target through the serial ports, which only members of the
dialout group may open. If you are not one yet, add yourself to the dialout group:
sudo adduser $USER dialout, then log in again.")

set(HALVIK_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(HALVIK_MAN_PAGES "")

# The manual page of a program, made at build time from its own --help and --version.
function(halvik_man_page target component description)
    set(page ${HALVIK_MAN_DIR}/${target}.1.gz)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVIK_MAN_DIR}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                ${PROJECT_SOURCE_DIR}/scripts/make-man-page $<TARGET_FILE:${target}>
                "${description}" ${page}
        DEPENDS ${target} ${PROJECT_SOURCE_DIR}/scripts/make-man-page
        COMMENT "Manual page of ${target}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY HALVIK_MAN_PAGES ${page})
    install(FILES ${page} DESTINATION share/man/man1 COMPONENT ${component})
endfunction()

# What a package holds besides its programs: desktop entry and icon for a program with a window,
# the copyright and the changelog.
function(halvik_desktop_entry program component)
    install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/${program}.desktop
            DESTINATION share/applications COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${program}.svg
            DESTINATION share/icons/hicolor/scalable/apps COMPONENT ${component})
endfunction()

function(halvik_package_docs package component)
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(changelog ${PROJECT_BINARY_DIR}/package/${package}/changelog)
    file(WRITE ${changelog}
         "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}.\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
    add_custom_command(
        OUTPUT ${changelog}.gz
        COMMAND gzip -9nf -k ${changelog}
        DEPENDS ${changelog}
        VERBATIM)
    add_custom_target(${package}-changelog ALL DEPENDS ${changelog}.gz)
    install(FILES ${changelog}.gz DESTINATION share/doc/${package} COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright DESTINATION share/doc/${package}
            COMPONENT ${component})
endfunction()

set(CPACK_PACKAGE_CONTACT "Halvik Scoring developers <scoring@halvik.invalid>")

# Each package's description: the synopsis, then the text, in lines of at most 80 characters.
# --- halvik-scoring ---
set(halvik_scoring_programs halvik-scoring halvik-tool)
if(TARGET halvik-target-sim)
    list(APPEND halvik_scoring_programs halvik-target-sim)
endif()
install(TARGETS ${halvik_scoring_programs} RUNTIME DESTINATION bin COMPONENT scoring)
# The histogram module that halvik-tool loads from ../lib/halvik/modules beside its bin folder
# (a folder of its own: a private module needs no ldconfig run).
install(TARGETS halvik_chart_module LIBRARY DESTINATION lib/halvik/modules COMPONENT scoring)
halvik_man_page(halvik-scoring scoring "scoring station for acoustic electronic shooting targets")
halvik_man_page(halvik-tool scoring "command-line companion of the Halvik Scoring station")
if(TARGET halvik-target-sim)
    halvik_man_page(halvik-target-sim scoring "virtual acoustic target on a pseudo-terminal")
endif()
halvik_desktop_entry(halvik-scoring scoring)
halvik_package_docs(halvik-scoring scoring)
set(halvik_components scoring)

# --- halvik-range, when the range program is built ---
if(TARGET halvik-range)
    install(TARGETS halvik-range RUNTIME DESTINATION bin COMPONENT range)
    halvik_man_page(halvik-range range "range-master program for Halvik Scoring stations")
    halvik_desktop_entry(halvik-range range)
    halvik_package_docs(halvik-range range)
    list(APPEND halvik_components range)
endif()

get_property(halvik_man_pages GLOBAL PROPERTY HALVIK_MAN_PAGES)
add_custom_target(man_pages ALL DEPENDS ${halvik_man_pages})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_COMPONENTS_ALL ${halvik_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries come from what the programs link; the plug-ins and data that the
# toolkit and the speech library load at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)

set(CPACK_DEBIAN_SCORING_PACKAGE_NAME halvik-scoring)
# adduser: the post-install message tells the user to run it.
set(CPACK_DEBIAN_SCORING_PACKAGE_DEPENDS "libqt6svg6, espeak-ng-data, xdg-utils, adduser")
set(CPACK_DEBIAN_SCORING_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_SCORING_DESCRIPTION
    "Scoring station for acoustic electronic shooting targets
The station finds an acoustic target on a USB or Bluetooth serial port, locates
every shot from the sound's arrival times at the target's four microphones,
scores it on the face of the chosen discipline and draws it true to scale. It
runs practice and timed matches, obeys a range-master program on the local
network, speaks scores and writes PDF reports. The package also holds the
virtual target halvik-target-sim and the command-line companion halvik-tool.")
set(CPACK_COMPONENT_SCORING_DESCRIPTION "${CPACK_DEBIAN_SCORING_DESCRIPTION}")
configure_file(${PROJECT_SOURCE_DIR}/data/package/postinst.in
               ${PROJECT_BINARY_DIR}/package/halvik-scoring/postinst @ONLY)
set(CPACK_DEBIAN_SCORING_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/halvik-scoring/postinst)

set(CPACK_DEBIAN_RANGE_PACKAGE_NAME halvik-range)
set(CPACK_DEBIAN_RANGE_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_RANGE_DESCRIPTION
    "Range-master program for Halvik Scoring stations
The range program runs a match over the scoring stations of a shooting range:
it finds the stations on the local network, starts and stops sighters and the
match, and collects every shot the stations record.")
set(CPACK_COMPONENT_RANGE_DESCRIPTION "${CPACK_DEBIAN_RANGE_DESCRIPTION}")

include(CPack)
