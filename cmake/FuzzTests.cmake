# CTest entries for the reader fuzzer: write the seed corpus with our writer, then fuzz it
# for `seconds`. Findings are saved next to the build as vox-fuzz-crash-* and fail the test.
function(orvik_add_fuzz_tests fuzzer seeds seconds)
  set(corpus ${CMAKE_BINARY_DIR}/vox-fuzz-corpus)
  add_test(NAME vox_fuzz_seeds COMMAND ${seeds} ${corpus})
  set_tests_properties(vox_fuzz_seeds PROPERTIES FIXTURES_SETUP vox_fuzz_corpus)
  add_test(NAME vox_reader_fuzz
           COMMAND ${fuzzer} -max_total_time=${seconds} -max_len=16384 -timeout=10 -rss_limit_mb=2048
                   -print_final_stats=1 -artifact_prefix=${CMAKE_BINARY_DIR}/vox-fuzz- ${corpus})
  math(EXPR limit "${seconds} + 120")
  set_tests_properties(vox_reader_fuzz PROPERTIES FIXTURES_REQUIRED vox_fuzz_corpus TIMEOUT ${limit})
endfunction()
