# Updates are signed with an Ed25519 key; its public half (base64 of 32 bytes) is
# compiled into the shipped helper. Without one, every update is refused.
set(ORVANE_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the 32-byte Ed25519 public key that signs updates")
find_package(LibArchive REQUIRED)
target_link_libraries(OrvaneHelperCore PUBLIC LibArchive::LibArchive)
if(ORVANE_UPDATE_PUBLIC_KEY)
    string(LENGTH "${ORVANE_UPDATE_PUBLIC_KEY}" update_key_length)
    if(NOT ORVANE_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$" OR NOT update_key_length EQUAL 44)
        message(FATAL_ERROR "ORVANE_UPDATE_PUBLIC_KEY must be the base64 of a 32-byte Ed25519 public key")
    endif()
    target_compile_definitions(OrvaneHelperCore PRIVATE ORVANE_UPDATE_PUBLIC_KEY="${ORVANE_UPDATE_PUBLIC_KEY}")
endif()

# Tests that run the helper program use a second build of it, keyed with a pair made
# here inside the build tree; the shipped helper only ever takes ORVANE_UPDATE_PUBLIC_KEY.
find_program(ORVANE_OPENSSL openssl REQUIRED)
set(update_test_key_dir ${CMAKE_BINARY_DIR}/update-test-key)
file(MAKE_DIRECTORY ${update_test_key_dir})
if(NOT EXISTS ${update_test_key_dir}/private.pem)
    execute_process(COMMAND ${ORVANE_OPENSSL} genpkey -algorithm ed25519 -out ${update_test_key_dir}/private.pem
                    RESULT_VARIABLE update_key_result)
    if(NOT update_key_result EQUAL 0)
        message(FATAL_ERROR "could not make the test update key")
    endif()
endif()
execute_process(COMMAND ${ORVANE_OPENSSL} pkey -in ${update_test_key_dir}/private.pem -pubout
                OUTPUT_VARIABLE update_test_pem RESULT_VARIABLE update_key_result)
# The PEM body is the base64 of a 12-byte prefix and the 32-byte key: the key is what follows 16 characters.
string(REGEX REPLACE "-----[A-Z ]+-----|\n|\r" "" update_test_pem "${update_test_pem}")
string(SUBSTRING "${update_test_pem}" 16 44 update_test_key)
string(LENGTH "${update_test_key}" update_key_length)
if(NOT update_key_result EQUAL 0 OR NOT update_test_key MATCHES "^[A-Za-z0-9+/]+=$" OR NOT update_key_length EQUAL 44)
    message(FATAL_ERROR "could not read the test update key")
endif()
set(ORVANE_TEST_UPDATE_PUBLIC_KEY ${update_test_key} CACHE INTERNAL "Public half of the build tree's test update key")
set(ORVANE_TEST_UPDATE_PRIVATE_KEY ${update_test_key_dir}/private.pem CACHE INTERNAL "The build tree's test update key")

# Its own build of the installer, where the key is compiled in; the rest comes from the
# core, whose installer object the linker then never takes. Only these two files see
# the build tree's key, which is new in every build tree: the compiler cache can reuse
# everything else.
qt_add_executable(OrvaneHelperTestKey ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/UpdateHelper.cpp)
target_link_libraries(OrvaneHelperTestKey PRIVATE OrvaneHelperCore)
target_compile_definitions(OrvaneHelperTestKey PRIVATE ORVANE_UPDATE_PUBLIC_KEY="${update_test_key}")
orvane_warnings(OrvaneHelperTestKey)
