# Emoji and numeric character properties of event titles, and the Chinese
# calendar's month and day names, come from ICU.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(OrvaneCore PUBLIC PkgConfig::ICU)
