# The version of project(), for the programs' --version: a generated header, so that a new
# version rebuilds only the files that include it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora_version.h.in
               ${PROJECT_BINARY_DIR}/generated/velmora_version.h @ONLY)
add_library(velmora_version INTERFACE)
target_include_directories(velmora_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
