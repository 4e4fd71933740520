# Updates are signed with an Ed25519 key; its public half (base64 of 32 bytes) is
# compiled into the shipped helper. Without one, every update is refused.
set(ORVANE_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the 32-byte Ed25519 public key that signs updates")
find_package(LibArchive REQUIRED)
target_link_libraries(OrvaneHelper PRIVATE LibArchive::LibArchive)
if(ORVANE_UPDATE_PUBLIC_KEY)
    if(NOT ORVANE_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$" OR NOT ORVANE_UPDATE_PUBLIC_KEY MATCHES "^.{44}$")
        message(FATAL_ERROR "ORVANE_UPDATE_PUBLIC_KEY must be the base64 of a 32-byte Ed25519 public key")
    endif()
    target_compile_definitions(OrvaneHelper PRIVATE ORVANE_UPDATE_PUBLIC_KEY="${ORVANE_UPDATE_PUBLIC_KEY}")
endif()
