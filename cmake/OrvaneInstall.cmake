# `cmake --install` lays out the application folder that an update replaces whole:
# <prefix>/Orvane.app/{bin/Orvane, bin/OrvaneHelper, lib/OrvaneEdsCalendar.so, bundle.json}.
set(ORVANE_APP_FOLDER "Orvane.app" CACHE STRING "Name of the installed application folder")
if(NOT ORVANE_BUILD_NUMBER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "ORVANE_BUILD_NUMBER must be a whole number: updates compare it")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/bundle.json.in ${CMAKE_BINARY_DIR}/bundle.json @ONLY)
install(TARGETS Orvane OrvaneHelper OrvaneSpotifyBridge RUNTIME DESTINATION ${ORVANE_APP_FOLDER}/bin)
install(TARGETS OrvaneEdsCalendar LIBRARY DESTINATION ${ORVANE_APP_FOLDER}/lib)
install(FILES ${CMAKE_BINARY_DIR}/bundle.json DESTINATION ${ORVANE_APP_FOLDER})
# The installed programs link Orvane's libraries statically and Qt from the system, so they
# need no run path. A run path the install step rewrites gets a trailing separator, an
# empty entry that makes the loader search the working folder first: the checked builds,
# whose libraries are shared, give their programs the same run path in both places so
# nothing is rewritten.
if(ORVANE_LIBRARY_TYPE STREQUAL "SHARED")
    set(orvane_program_rpath ${CMAKE_BINARY_DIR}/Runtime ${CMAKE_BINARY_DIR}/Platform ${CMAKE_BINARY_DIR}/Shared
        ${CMAKE_BINARY_DIR}/Orvane ${CMAKE_BINARY_DIR}/OrvaneHelper)
    set_target_properties(Orvane OrvaneHelper OrvaneSpotifyBridge PROPERTIES
        BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${orvane_program_rpath}")
else()
    set_target_properties(Orvane OrvaneHelper OrvaneSpotifyBridge PROPERTIES INSTALL_RPATH "")
endif()
# The calendar module needs only the system's libraries: no run path at all, and none to rewrite.
set_target_properties(OrvaneEdsCalendar PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "")
