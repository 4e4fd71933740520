# Warnings are errors on our own code only.
function(orvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Collects the C++ sources of a folder tree; new files are picked up on the next build.
function(orvane_sources out dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        "${dir}/*.cpp" "${dir}/*.h")
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# One test executable per *Test.cpp below tests/, linked against the given libraries.
# A test that needs the QML module links OrvaneCore which brings it in.
function(orvane_add_tests dir)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/*Test.cpp")
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        get_filename_component(srcdir ${src} DIRECTORY)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${srcdir})
        string(REPLACE "/" "_" prefix "${rel}")
        set(target "test_${prefix}_${name}")
        add_executable(${target} ${src})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        orvane_warnings(${target})
        add_test(NAME ${prefix}/${name} COMMAND ${target})
        set_tests_properties(${prefix}/${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_PLATFORM=simulated;QT_LOGGING_RULES=*.debug=false"
            TIMEOUT 120)
    endforeach()
endfunction()
