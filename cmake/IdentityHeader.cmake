# krellform_identity: gives a target KrellformIdentity.h, the identity of Identity.cmake
# as C and resource-compiler macros.

math(EXPR KRELLFORM_VERSION_PATCH "0${PROJECT_VERSION_PATCH}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/KrellformIdentity.h.in"
    "${CMAKE_BINARY_DIR}/identity/KrellformIdentity.h" @ONLY)

add_library(krellform_identity INTERFACE)
target_include_directories(krellform_identity INTERFACE "${CMAKE_BINARY_DIR}/identity")
