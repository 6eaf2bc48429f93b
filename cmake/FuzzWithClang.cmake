# A g++ build still fuzzes the model load path and the fragment file parser when clang and its
# libFuzzer runtime are installed: fuzz/ is configured as a clang project of its own inside
# this build tree, and CTest gets a short pass of each fuzzer (ORVIK_FUZZ_SECONDS, default 15).
# Without clang nothing is added.
set(ORVIK_FUZZ_SECONDS 15 CACHE STRING "Seconds of fuzzing per fuzzer in a non-fuzz build's CTest run")
find_program(ORVIK_CLANGXX NAMES clang++ clang++-14)
if(NOT ORVIK_CLANGXX)
  message(STATUS "clang++ not found: no fuzzing in this build")
  return()
endif()
execute_process(COMMAND ${ORVIK_CLANGXX} --print-runtime-dir OUTPUT_VARIABLE clang_rt
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT EXISTS "${clang_rt}/libclang_rt.fuzzer-x86_64.a")
  message(STATUS "clang has no libFuzzer runtime: no fuzzing in this build")
  return()
endif()
include(ExternalProject)
set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz-clang)
ExternalProject_Add(vox_fuzz_clang
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${fuzz_dir}
  # Line tables are enough for the sanitizers' reports, and -O1 for the short pass.
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ORVIK_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
             "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${fuzz_dir}/vox_load_fuzz ${fuzz_dir}/vox_fragments_fuzz ${fuzz_dir}/vox_fuzz_seeds)
include(${CMAKE_SOURCE_DIR}/cmake/FuzzTests.cmake)
orvik_add_fuzz_tests(${fuzz_dir} ${ORVIK_FUZZ_SECONDS})
