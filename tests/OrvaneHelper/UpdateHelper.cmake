# The update installer's tests build its sources in (the helper itself is a program)
# and run a small stand-in as the installed application.
find_package(LibArchive REQUIRED)
add_executable(UpdateStandIn ${CMAKE_CURRENT_SOURCE_DIR}/OrvaneHelper/UpdateStandIn.cpp)
orvane_warnings(UpdateStandIn)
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
