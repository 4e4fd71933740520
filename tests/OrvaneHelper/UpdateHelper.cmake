# The update installer's tests build its sources in (the helper itself is a program)
# and run a small stand-in as the installed application.
find_package(LibArchive REQUIRED)
add_executable(UpdateStandIn ${CMAKE_CURRENT_SOURCE_DIR}/OrvaneHelper/UpdateStandIn.cpp)
orvane_warnings(UpdateStandIn)
# It also plays an application that asks the helper on the session bus to install.
target_link_libraries(UpdateStandIn PRIVATE Qt6::Core Qt6::DBus)
target_include_directories(UpdateStandIn PRIVATE ${CMAKE_SOURCE_DIR})
foreach(update_test test_OrvaneHelper_UpdateHelperTest test_OrvaneHelper_UpdateHelperProcessTest)
    if(TARGET ${update_test})
        target_sources(${update_test} PRIVATE
            ${CMAKE_SOURCE_DIR}/OrvaneHelper/UpdateHelper.cpp
            ${CMAKE_SOURCE_DIR}/OrvaneHelper/UpdateArchive.cpp
            ${CMAKE_SOURCE_DIR}/OrvaneHelper/UpdateInstances.cpp)
        target_link_libraries(${update_test} PRIVATE LibArchive::LibArchive Qt6::DBus)
        target_compile_definitions(${update_test} PRIVATE UPDATE_STAND_IN="$<TARGET_FILE:UpdateStandIn>")
        add_dependencies(${update_test} UpdateStandIn)
        # The build's own test key, to show the configured key reaches the program.
        target_compile_definitions(${update_test} PRIVATE
            ORVANE_UPDATE_PUBLIC_KEY="${ORVANE_TEST_UPDATE_PUBLIC_KEY}"
            UPDATE_TEST_PRIVATE_KEY="${ORVANE_TEST_UPDATE_PRIVATE_KEY}")
    endif()
endforeach()
# End to end: the test-keyed helper program, activated on a private bus, replaces a
# temporary application folder whose stand-in asked it to.
if(TARGET test_OrvaneHelper_UpdateEndToEndTest)
    target_compile_definitions(test_OrvaneHelper_UpdateEndToEndTest PRIVATE
        UPDATE_STAND_IN="$<TARGET_FILE:UpdateStandIn>"
        UPDATE_TEST_HELPER="$<TARGET_FILE:OrvaneHelperTestKey>"
        UPDATE_TEST_PRIVATE_KEY="${ORVANE_TEST_UPDATE_PRIVATE_KEY}")
    add_dependencies(test_OrvaneHelper_UpdateEndToEndTest UpdateStandIn OrvaneHelperTestKey)
endif()
