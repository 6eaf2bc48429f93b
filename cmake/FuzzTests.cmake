# CTest entries for the fuzzers in `dir`: write the seed corpora, then fuzz each for `seconds`.
# Findings are saved next to the build as <fuzzer>-crash-* (and the like) and fail the test.
function(orvik_add_fuzz_tests dir seconds)
  set(vox_corpus ${CMAKE_BINARY_DIR}/vox-fuzz-corpus)
  set(fragments_corpus ${CMAKE_BINARY_DIR}/vox-fragments-fuzz-corpus)
  add_test(NAME vox_fuzz_seeds COMMAND ${dir}/vox_fuzz_seeds ${vox_corpus} ${fragments_corpus})
  set_tests_properties(vox_fuzz_seeds PROPERTIES FIXTURES_SETUP vox_fuzz_corpus)
  math(EXPR limit "${seconds} + 120")
  foreach(fuzzer vox_load_fuzz vox_fragments_fuzz)
    # The load path meshes on the job workers, which free a finished job's captures a moment
    # after the caller saw it done: libFuzzer's leak check after each input can catch that
    # moment and call it a leak. Its leaks are checked once, when the run ends, instead.
    if(fuzzer STREQUAL "vox_load_fuzz")
      set(corpus ${vox_corpus})
      set(leaks -detect_leaks=0)
    else()
      set(corpus ${fragments_corpus})
      set(leaks)
    endif()
    add_test(NAME ${fuzzer}
             COMMAND ${dir}/${fuzzer} -max_total_time=${seconds} -max_len=16384 -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 ${leaks} -artifact_prefix=${CMAKE_BINARY_DIR}/${fuzzer}- ${corpus})
    set_tests_properties(${fuzzer} PROPERTIES FIXTURES_REQUIRED vox_fuzz_corpus TIMEOUT ${limit})
  endforeach()
endfunction()
