set(ORVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Warnings are errors on our own code only.
function(orvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    set_property(GLOBAL APPEND PROPERTY ORVANE_OWN_TARGETS ${target})
endfunction()

# Every unit spent about 7 s of CPU parsing Qt's headers (a tenth of a clean checked
# build): our targets share a precompiled header of the headers most sources read
# (cmake/Precompiled.h), built once per build tree and flag set. The compiler uses it
# only where the flags that shape code match its own, and says so (-Winvalid-pch, an
# error here) rather than quietly parsing the headers again; targets given flags of
# their own build without it. The optimised build keeps a unit per file and no
# precompiled header: what a file compiles with there is what it includes.
option(ORVANE_PRECOMPILED_HEADERS "Share one precompiled header of Qt's headers among our targets" ${orvane_debug_build})
# Flags added to the tests' own code (the targets under tests/) after the build type's,
# for a build that wants the tests compiled apart from the libraries (the sanitized
# build gives the tests no line tables).
set(ORVANE_TEST_CXX_FLAGS "" CACHE STRING "Flags for the tests' own code, after the build type's")

# A target that builds the precompiled header for units compiled with the given flags.
function(orvane_precompiled_host host launcher)
    add_library(${host} OBJECT ${ORVANE_CMAKE_DIR}/Precompiled.cpp)
    # Qt's folders without Qt's definitions: a definition given when the header is
    # precompiled must be given to every unit that uses it, while one only the unit
    # gives counts only if the header tests it.
    foreach(module Core Gui DBus Qml Quick Test)
        target_include_directories(${host} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF
        CXX_COMPILER_LAUNCHER "${launcher}")
    target_precompile_headers(${host} PRIVATE ${ORVANE_CMAKE_DIR}/Precompiled.h)
    target_compile_options(${host} PRIVATE -Wall -Wextra -Werror ${ARGN})
    # glibc's headers test _REENTRANT, which -pthread (from Qt's thread dependency) defines
    # in most of our targets but not all; where it is missing it changes nothing.
    target_compile_definitions(${host} PRIVATE _REENTRANT)
endfunction()

# Applied once every target is declared: the tests' flags, and the precompiled headers.
function(orvane_finish_targets)
    # The compiler cache can reuse a unit that loads a precompiled header only if told
    # it may: it cannot see the time macros or the definitions inside the header, and
    # the header is newer than the compile that reads it.
    set(launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
    if(launcher MATCHES "ccache")
        set(launcher ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${launcher})
    endif()
    if(ORVANE_PRECOMPILED_HEADERS)
        orvane_precompiled_host(orvane_precompiled "${launcher}")
        if(ORVANE_TEST_CXX_FLAGS)
            orvane_precompiled_host(orvane_precompiled_tests "${launcher}" ${ORVANE_TEST_CXX_FLAGS})
        endif()
    endif()
    get_property(targets GLOBAL PROPERTY ORVANE_OWN_TARGETS)
    foreach(target ${targets})
        set(host orvane_precompiled)
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
        set(test_code OFF)
        if(rel MATCHES "^tests(/|$)")
            set(test_code ON)
        endif()
        if(ORVANE_TEST_CXX_FLAGS AND test_code)
            target_compile_options(${target} PRIVATE ${ORVANE_TEST_CXX_FLAGS})
            set(host orvane_precompiled_tests)
        endif()
        if(NOT ORVANE_PRECOMPILED_HEADERS)
            continue()
        endif()
        get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
        get_target_property(definitions ${target} COMPILE_DEFINITIONS)
        get_target_property(options ${target} COMPILE_OPTIONS)
        # Hidden symbols, section flags and QFINDTESTDATA's folders change what the
        # headers compile to.
        if(visibility
                OR "${definitions}" MATCHES "QT_TESTCASE_" OR "${options}" MATCHES "-ffunction-sections")
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${host})
        # Loading the header costs about 2 s of CPU, more than a test program's unit of
        # moc output, which is empty: its tests include their own.
        if(test_code)
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
        target_compile_options(${target} PRIVATE -Winvalid-pch)
        target_compile_definitions(${target} PRIVATE _REENTRANT)
    endforeach()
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
# The only such test of a folder joins the others of the tree given (tests_<tree>).
# A test with a main of its own and a test named in SEPARATE (one given sources, flags
# or libraries of its own through its target) keep a program of their own,
# test_<folder>_<name>.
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
    set(singles "")
    foreach(prefix ${prefixes})
        list(LENGTH "shared_${prefix}" count)
        if(count EQUAL 1)
            list(APPEND singles ${shared_${prefix}})
        else()
            orvane_shared_test_program(tests_${prefix} ${shared_${prefix}} LIBS ${ARG_LIBS})
        endif()
    endforeach()
    list(LENGTH singles count)
    if(count EQUAL 1)
        get_filename_component(srcdir ${singles} DIRECTORY)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${srcdir})
        string(REPLACE "/" "_" prefix "${rel}")
        orvane_test_program(${prefix} ${singles} LIBS ${ARG_LIBS})
    elseif(count GREATER 1)
        file(RELATIVE_PATH tree ${CMAKE_SOURCE_DIR}/tests ${dir})
        string(REPLACE "/" "_" tree "${tree}")
        orvane_shared_test_program(tests_${tree}_Singles ${singles} LIBS ${ARG_LIBS})
    endif()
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
    # A program of its own may start itself again on Xvfb, where a sanitized scene
    # test on a loaded machine can take minutes.
    set_tests_properties(${prefix}/${name} PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENVIRONMENT}" TIMEOUT 300)
endfunction()

# Tests in one program, target; each keeps the name <folder>/<name> its folder gives it.
function(orvane_shared_test_program target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    orvane_test_runner(${target} "" ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt6::Test)
    foreach(src ${ARG_UNPARSED_ARGUMENTS})
        get_filename_component(name ${src} NAME_WE)
        get_filename_component(srcdir ${src} DIRECTORY)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${srcdir})
        string(REPLACE "/" "_" prefix "${rel}")
        add_test(NAME ${prefix}/${name} COMMAND ${target} ${name})
        set_tests_properties(${prefix}/${name} PROPERTIES
            ENVIRONMENT "${ORVANE_TEST_ENVIRONMENT};ORVANE_TEST_CASE=${name}" TIMEOUT 120)
    endforeach()
endfunction()

# One program that runs any of the given tests (QTEST_*MAIN sources), chosen by its first
# argument or by ORVANE_TEST_CASE. Each test believes it runs as <program_prefix><name>,
# or with no program_prefix as test_<folder>_<name>, the name of a program of its own.
# tests/TestEntry.h turns each test's QTEST_*MAIN into a function named after its test
# class. In the checked and sanitized builds the tests of a folder compile together as
# one unit (see orvane_unity_by_folder), but for those listed in cmake/UnityExclusions.cmake.
function(orvane_test_runner target program_prefix)
    set(ORVANE_TEST_DECLARATIONS "")
    set(ORVANE_TEST_ENTRIES "")
    set(entry_header ${CMAKE_SOURCE_DIR}/tests/TestEntry.h)
    foreach(src ${ARGN})
        get_filename_component(name ${src} NAME_WE)
        get_filename_component(srcdir ${src} DIRECTORY)
        file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${srcdir})
        string(REPLACE "/" "_" folder "${folder}")
        set(program "${program_prefix}${name}")
        if(program_prefix STREQUAL "")
            set(program "test_${folder}_${name}")
        endif()
        file(STRINGS ${src} entry REGEX "^QTEST_(GUILESS_|APPLESS_)?MAIN\\(")
        if(NOT entry MATCHES "^QTEST_[A-Z_]*MAIN\\(([A-Za-z_][A-Za-z0-9_]*)\\)")
            message(FATAL_ERROR "${src}: no QTEST_*MAIN(TestClass) line")
        endif()
        set(entry_function "orvaneTestEntry_${CMAKE_MATCH_1}")
        string(APPEND ORVANE_TEST_DECLARATIONS "int ${entry_function}(int, char**);\n")
        string(APPEND ORVANE_TEST_ENTRIES "    {\"${name}\", \"${program}\", ${entry_function}},\n")
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        if(NOT ORVANE_UNITY_BUILD)
            set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-include;${entry_header}")
        elseif(rel IN_LIST ORVANE_UNITY_EXCLUDED)
            # A unit of its own, which reads the entry header after the precompiled one
            # (an -include of its own would come first and keep the compiler from it).
            set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${folder}_${name}")
        else()
            set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${folder}")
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
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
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
option(ORVANE_UNITY_BUILD "Compile each subsystem folder's sources as one unit" ${orvane_debug_build})
include(${CMAKE_CURRENT_LIST_DIR}/UnityExclusions.cmake)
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

# Tests whose names match ORVANE_TESTS_WITHOUT_LEAK_CHECK (a regular expression that
# scripts/test.sh gives, with its reasons) run with the leak checker off; their memory
# errors and undefined behaviour still count. Being a property of each test, not of a
# ctest run, it lets one run start every test, the longest first.
set(ORVANE_TESTS_WITHOUT_LEAK_CHECK "" CACHE STRING "Tests (a regular expression) run with the leak checker off")
# Rough seconds each long test takes under the sanitizers on two cores. ctest starts the
# costliest first, so on a small machine no long scene is left to run alone at the end;
# once ctest has timed a build's tests it goes by its own record. The native scene asks
# for three slots: ctest starts it only once that many are free, which with scenes of
# two slots starting all the time came only at the end, where it ran alone. Its cost
# puts it first, while every slot is free.
set(ORVANE_TEST_COSTS
    e2e/NativeLinuxE2ETest 1000
    e2e/RealClockE2ETest 230 e2e/RealClockCompositedE2ETest 120 e2e/LockScreenE2ETest 175
    e2e/SettingsPanesE2ETest 170 e2e/SymbolsAndArtworkE2ETest 140 Orvane/SettingsWindow/PaneQuickTests 120
    e2e/SettingsWindowE2ETest 110 Platform_Players/HostileMprisPlayerTest 110 e2e/BackdropE2ETest 105
    e2e/ExpandedViewE2ETest 100 e2e/UpdateE2ETest 95 e2e/ScreenChurnE2ETest 95
    e2e/OnboardingE2ETest 95 e2e/NotificationContentsE2ETest 90 e2e/NotchViewsE2ETest 90
    e2e/UncompositedE2ETest 90 e2e/CalendarViewE2ETest 85 e2e/SettingsReopenE2ETest 85
    Orvane_Notch/NotchSwipesTest 70)
function(orvane_test_run_properties)
    get_property(names DIRECTORY PROPERTY TESTS)
    foreach(name ${names})
        if(NOT ORVANE_TESTS_WITHOUT_LEAK_CHECK STREQUAL "" AND name MATCHES "${ORVANE_TESTS_WITHOUT_LEAK_CHECK}")
            set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
        endif()
        list(FIND ORVANE_TEST_COSTS ${name} at)
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(GET ORVANE_TEST_COSTS ${at} cost)
            set_tests_properties(${name} PROPERTIES COST ${cost})
        endif()
    endforeach()
endfunction()
