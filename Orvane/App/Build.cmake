# The journal reader of the platform layer reads the user's journal through libsystemd.
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET GLOBAL libsystemd)
target_link_libraries(OrvanePlatform PUBLIC PkgConfig::SYSTEMD)
