# How our targets are built: their warnings, the shared precompiled headers, and how the game's
# libraries are linked into the executables.

# The tests, tools and benchmarks, two dozen executables, share the game in one shared library
# (orvik_shared, src/app/CMakeLists.txt) when ORVIK_SHARED_LINK is on: with the sanitizers'
# tables each static copy is some 350 MB, and linking those copies took a two-core build
# minutes. The game itself (orvik) keeps its own copy.
option(ORVIK_SHARED_LINK "Link tests, tools and benchmarks against one shared game library" ON)
if(ORVIK_SHARED_LINK)
  # Every file alike, executables too: a precompiled header is refused by a file compiled for
  # another code model.
  add_compile_options(-fPIC)
endif()
# lld links these large executables in half the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORVIK_HAVE_LLD)
if(ORVIK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Every target of ours compiles with one of two precompiled headers (cmake/pch/), each built
# once and shared: parsing the standard library, GLM, json and fmt anew in each of several
# hundred files was most of a build's time. A target whose flags or definitions stray from
# the header's own makes the compiler refuse the header (-Winvalid-pch, an error here), so the
# loss cannot go unnoticed. ORVIK_PCH=OFF builds without them, which shows a missing include.
# On by default for unoptimised builds (debug, asan: what CI builds) only: with -O2, GCC 12's
# false array-bounds warnings on inlined std::string code fire through the header in files
# that compile clean without it.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(orvik_pch_default ON)
else()
  set(orvik_pch_default OFF)
endif()
option(ORVIK_PCH "Compile with the shared precompiled headers" ${orvik_pch_default})
set(ORVIK_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
function(orvik_pch_target name header)
  add_library(${name} OBJECT ${ORVIK_PCH_DIR}/Empty.cpp)
  target_compile_options(${name} PRIVATE ${ORVIK_WARNINGS})
  target_link_libraries(${name} PRIVATE fmt::fmt nlohmann_json::nlohmann_json glm::glm TBB::tbb ${ARGN})
  target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_DIR}/${header})
endfunction()
if(ORVIK_PCH)
  orvik_pch_target(orvik_pch Common.h)
  orvik_pch_target(orvik_test_pch Test.h GTest::gtest GTest::gmock)
endif()

# Our own code gets the warning set; third-party headers come in as system includes.
# orvik_target_defaults(target [test|plain]): "test" for targets built on GoogleTest, "plain"
# for one that links none of the libraries the headers come from (and so lacks their flags).
function(orvik_target_defaults target)
  target_compile_options(${target} PRIVATE ${ORVIK_WARNINGS})
  if(ORVIK_PCH AND NOT ARGV1 STREQUAL "plain")
    if(ARGV1 STREQUAL "test")
      target_precompile_headers(${target} REUSE_FROM orvik_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM orvik_pch)
    endif()
  endif()
endfunction()

# Executables link the libraries whole so that self-registering components are kept.
# orvik_link_all(target STATIC): a copy of its own even when the others share one.
function(orvik_link_all target)
  if(ORVIK_SHARED_LINK AND NOT ARGV1 STREQUAL "STATIC")
    target_link_libraries(${target} PRIVATE orvik_shared)
  else()
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,orvik_app>")
  endif()
endfunction()
