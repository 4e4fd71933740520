# The update service's base URL (the environment variable of the same name
# overrides it at run time) and the public half of the key updates are signed
# with, the same one the helper compiles in.
set(ORVANE_UPDATE_BASE_URL "" CACHE STRING "Base URL of the update service, e.g. https://updates.example.org")
set(ORVANE_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the 32-byte Ed25519 public key that signs updates")
if(ORVANE_UPDATE_BASE_URL)
    target_compile_definitions(OrvaneCore PRIVATE ORVANE_UPDATE_BASE_URL="${ORVANE_UPDATE_BASE_URL}")
endif()
if(ORVANE_UPDATE_PUBLIC_KEY)
    target_compile_definitions(OrvaneCore PRIVATE ORVANE_UPDATE_PUBLIC_KEY="${ORVANE_UPDATE_PUBLIC_KEY}")
endif()
