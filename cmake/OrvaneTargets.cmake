set(ORVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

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

# The tests below tests/: one *Test.cpp each. The tests of a folder that start with Qt's
# QTEST_*MAIN macros are built into one program per folder, which runs the test its
# command names: each test still runs in a process of its own, under its own name, while
# the folder pays for one code generation step and one link in place of one per test
# (for a one-file test, its code generation step cost about a third of its compile).
# A test with a main of its own, the only test of a folder, and a test named in SEPARATE
# (one given sources, flags or libraries of its own through its target) keep a program
# of their own, test_<folder>_<name>.
set(ORVANE_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_PLATFORM=simulated;QT_LOGGING_RULES=*.debug=false")
function(orvane_add_tests dir)
    cmake_parse_arguments(ARG "" "" "LIBS;SEPARATE" ${ARGN})
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/*Test.cpp")
    set(prefixes "")
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        get_filename_component(srcdir ${src} DIRECTORY)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${srcdir})
        string(REPLACE "/" "_" prefix "${rel}")
        file(STRINGS ${src} entry REGEX "^QTEST_(GUILESS_|APPLESS_)?MAIN\\(")
        if(entry AND NOT name IN_LIST ARG_SEPARATE)
            list(APPEND "shared_${prefix}" ${src})
            list(APPEND prefixes ${prefix})
        else()
            orvane_test_program(${prefix} ${src} LIBS ${ARG_LIBS})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES prefixes)
    foreach(prefix ${prefixes})
        list(LENGTH "shared_${prefix}" count)
        if(count EQUAL 1)
            orvane_test_program(${prefix} ${shared_${prefix}} LIBS ${ARG_LIBS})
        else()
            orvane_shared_test_program(${prefix} ${shared_${prefix}} LIBS ${ARG_LIBS})
        endif()
    endforeach()
endfunction()

# A test with a program of its own, test_<folder>_<name>.
function(orvane_test_program prefix src)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    set(target "test_${prefix}_${name}")
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    orvane_warnings(${target})
    add_test(NAME ${prefix}/${name} COMMAND ${target})
    set_tests_properties(${prefix}/${name} PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENVIRONMENT}" TIMEOUT 120)
endfunction()

# The tests of one folder in one program, tests_<folder>.
function(orvane_shared_test_program prefix)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    set(target "tests_${prefix}")
    orvane_test_runner(${target} "test_${prefix}_" ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
    foreach(src ${ARG_UNPARSED_ARGUMENTS})
        get_filename_component(name ${src} NAME_WE)
        add_test(NAME ${prefix}/${name} COMMAND ${target} ${name})
        set_tests_properties(${prefix}/${name} PROPERTIES
            ENVIRONMENT "${ORVANE_TEST_ENVIRONMENT};ORVANE_TEST_CASE=${name}" TIMEOUT 120)
    endforeach()
endfunction()

# One program that runs any of the given tests (QTEST_*MAIN sources), chosen by its first
# argument or by ORVANE_TEST_CASE. Each test believes it runs as <program_prefix><name>.
# tests/TestEntry.h turns each test's QTEST_*MAIN into a function named after its test
# class. In the checked and sanitized builds the tests compile together as one unit (see
# orvane_unity_by_folder), but for those listed in cmake/UnityExclusions.cmake.
function(orvane_test_runner target program_prefix)
    set(ORVANE_TEST_DECLARATIONS "")
    set(ORVANE_TEST_ENTRIES "")
    set(ORVANE_TEST_PREFIX "${program_prefix}")
    set(entry_header ${CMAKE_SOURCE_DIR}/tests/TestEntry.h)
    foreach(src ${ARGN})
        get_filename_component(name ${src} NAME_WE)
        file(STRINGS ${src} entry REGEX "^QTEST_(GUILESS_|APPLESS_)?MAIN\\(")
        if(NOT entry MATCHES "^QTEST_[A-Z_]*MAIN\\(([A-Za-z_][A-Za-z0-9_]*)\\)")
            message(FATAL_ERROR "${src}: no QTEST_*MAIN(TestClass) line")
        endif()
        set(entry_function "orvaneTestEntry_${CMAKE_MATCH_1}")
        string(APPEND ORVANE_TEST_DECLARATIONS "int ${entry_function}(int, char**);\n")
        string(APPEND ORVANE_TEST_ENTRIES "    {\"${name}\", ${entry_function}},\n")
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        if(NOT ORVANE_UNITY_BUILD OR rel IN_LIST ORVANE_UNITY_EXCLUDED)
            # A source option keeps the file out of the unit, as it must be.
            set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-include;${entry_header}")
        endif()
    endforeach()
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${target}_main.cpp)
    configure_file(${ORVANE_CMAKE_DIR}/TestProgram.cpp.in ${main} @ONLY)
    add_executable(${target} ${ARGN} ${main})
    target_link_libraries(${target} PRIVATE Qt6::Test)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    orvane_warnings(${target})
    if(ORVANE_UNITY_BUILD)
        set_source_files_properties(${main} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${ORVANE_TEST_UNITY_BATCH}
            UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"${entry_header}\"")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# The libraries compile the sources of each subsystem folder as one translation unit:
# most of a file's compile time goes to Qt's headers, which a folder's unit reads once
# (the QML byte code too, one unit per QML folder). A folder is its own unit, so a file
# added there meets only its neighbours' file-local names. Files whose file-local names
# clash with a neighbour's (or would change which overload a call picks) compile on
# their own: they are listed in cmake/UnityExclusions.cmake.
# The optimised build (benchmarks, installs) keeps a unit per file: its inlining, and
# the warnings that follow from it, stay those of the file alone.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(orvane_default_unity ON)
else()
    set(orvane_default_unity OFF)
endif()
option(ORVANE_UNITY_BUILD "Compile each subsystem folder's sources as one unit" ${orvane_default_unity})
include(${CMAKE_CURRENT_LIST_DIR}/UnityExclusions.cmake)
# How many tests of a shared test program one unit holds (0: all of them).
set(ORVANE_TEST_UNITY_BATCH 0)
function(orvane_unity_by_folder)
    if(NOT ORVANE_UNITY_BUILD)
        return()
    endif()
    foreach(target ${ARGN})
        get_target_property(sources ${target} SOURCES)
        get_target_property(target_dir ${target} SOURCE_DIR)
        foreach(src ${sources})
            if(NOT src MATCHES "\\.cpp$")
                continue()
            endif()
            if(NOT IS_ABSOLUTE "${src}")
                set(src "${target_dir}/${src}")
            endif()
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${src}" generated)
            if(generated)
                # The QML compiler's byte code, a file per QML file in a namespace of its
                # own, goes in one unit per QML folder; other generated sources stand alone.
                if(NOT src MATCHES "/\\.rcc/qmlcache/(.+)/[^/]+_(qml|js|mjs)\\.cpp$")
                    continue()
                endif()
                set(folder "qmlcache/${CMAKE_MATCH_1}")
            else()
                file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
                if(rel MATCHES "^\\.\\." OR rel IN_LIST ORVANE_UNITY_EXCLUDED)
                    continue()
                endif()
                get_filename_component(folder ${rel} DIRECTORY)
            endif()
            list(APPEND "folder_${folder}" ${src})
            list(APPEND folders ${folder})
        endforeach()
        list(REMOVE_DUPLICATES folders)
        foreach(folder ${folders})
            list(LENGTH "folder_${folder}" count)
            # A folder of one file gains nothing from a unit of its own.
            if(count GREATER 1)
                string(MAKE_C_IDENTIFIER "${folder}" group)
                set_source_files_properties(${folder_${folder}} TARGET_DIRECTORY ${target}
                    PROPERTIES UNITY_GROUP ${group})
            endif()
            unset("folder_${folder}")
        endforeach()
        unset(folders)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
        # A type from a file-local namespace used in a named type's member is reported
        # when the file is not the unit's main file, which in a unit each file is.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endforeach()
endfunction()
