# The looping videos' clips are decoded with libvpx.
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
target_link_libraries(OrvaneCore PRIVATE PkgConfig::VPX)
