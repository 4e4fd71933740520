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

# The libraries compile the sources of each subsystem folder as one translation unit:
# most of a file's compile time goes to Qt's headers, which a folder's unit reads once,
# so a build takes half the processor time. A folder is its own unit, so a file added
# there meets only its neighbours' file-local names. Files whose file-local names clash
# with a neighbour's (or would change which overload a call picks) compile on their own:
# they are listed in cmake/UnityExclusions.cmake.
# The optimised build (benchmarks, installs) keeps a unit per file: its inlining, and
# the warnings that follow from it, stay those of the file alone.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(orvane_default_unity ON)
else()
    set(orvane_default_unity OFF)
endif()
option(ORVANE_UNITY_BUILD "Compile each subsystem folder's sources as one unit" ${orvane_default_unity})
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
                if(NOT src MATCHES "/\\.rcc/qmlcache/[^/]+/[^/]+_(qml|js|mjs)\\.cpp$")
                    continue()
                endif()
                get_filename_component(folder ${src} DIRECTORY)
                get_filename_component(folder ${folder} NAME)
                set(folder "qmlcache/${folder}")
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
