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
# need no run path; without one, the build tree's run paths carry no padding for the
# install step to rewrite, and an empty entry of it would search the working folder.
set_target_properties(Orvane OrvaneHelper OrvaneSpotifyBridge PROPERTIES INSTALL_RPATH "")
