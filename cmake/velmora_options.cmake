option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)
option(VELMORA_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(VELMORA_BUILD_TESTS "Build the tests" ON)
option(VELMORA_BUILD_BENCH "Build the benchmarks" ON)
option(VELMORA_FUZZ "Build the libFuzzer targets of fuzz/ (clang only; see docs/fuzzing.md)" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Interface target every project target links: warnings, sanitizers, include root.
add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE -Wall -Wextra)
# GCC 12 reports std::string copies as overlapping memcpy at -O3 (a known false
# positive of its -Wrestrict); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velmora_options INTERFACE -Wno-restrict)
endif()
if(VELMORA_WERROR)
  target_compile_options(velmora_options INTERFACE -Werror)
endif()
if(VELMORA_SANITIZE)
  target_compile_options(velmora_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(velmora_options INTERFACE -fsanitize=address,undefined)
endif()
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Every library gets coverage edges for the fuzzer and both sanitizers; the fuzz
  # targets link the fuzzer's runtime (fuzz/CMakeLists.txt).
  target_compile_options(velmora_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velmora_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(velmora_options INTERFACE ${PROJECT_SOURCE_DIR})
# Contract reports name files from the top of the tree, wherever it was built.
target_compile_options(velmora_options INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# velmora_add_test(NAME target SOURCES ... LIBS ...): one gtest executable registered with CTest.
function(velmora_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main velmora_options)
  # Tests read their data from the source tree; programs never compile its path in
  # (they find their assets beside themselves, engine/platform/assets_folder.h).
  target_compile_definitions(${ARG_NAME} PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# velmora_add_app_library(NAME target DEPS ...): one application folder as a static
# library of every .cpp in it (an interface library while the folder has none).
# DEPS are the application libraries the folder includes, all of them below it in
# the layer order (docs/architecture.md, checked by scripts/check_layers.py), so
# the libraries link without a cycle; the engine libraries are all below them.
function(velmora_add_app_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(engine velmora_engine_core velmora_engine_platform velmora_engine_animation
             velmora_engine_physics velmora_engine_render velmora_engine_ui velmora_engine_bundle)
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_link_libraries(${ARG_NAME} PUBLIC velmora_options ${engine} ${ARG_DEPS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_link_libraries(${ARG_NAME} INTERFACE velmora_options ${engine} ${ARG_DEPS})
  endif()
endfunction()

# velmora_add_app_tests(NAME target LIBS ...): every *_test.cpp of the folder in one target.
function(velmora_add_app_tests)
  cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    velmora_add_test(NAME ${ARG_NAME} SOURCES ${tests} LIBS ${ARG_LIBS})
  endif()
endfunction()
