# The looping videos' clips are decoded with libvpx, loaded only while a clip
# decodes (LoopingVideoClip.cpp): the build takes its headers and the name the
# dynamic loader knows it by, and does not link it.
pkg_check_modules(VPX REQUIRED vpx)
find_library(ORVANE_VPX_LIBRARY NAMES vpx HINTS ${VPX_LIBRARY_DIRS} REQUIRED)
execute_process(COMMAND ${CMAKE_READELF} -d ${ORVANE_VPX_LIBRARY} OUTPUT_VARIABLE vpxDynamic RESULT_VARIABLE vpxRead)
string(REGEX MATCH "Library soname: \\[([^]]+)\\]" vpxSoname "${vpxDynamic}")
if(NOT vpxRead EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot read the shared object name of ${ORVANE_VPX_LIBRARY}")
endif()
target_include_directories(OrvaneCore PRIVATE ${VPX_INCLUDE_DIRS})
target_compile_definitions(OrvaneCore PRIVATE ORVANE_VPX_SONAME="${CMAKE_MATCH_1}")
target_link_libraries(OrvaneCore PRIVATE ${CMAKE_DL_LIBS})
