# The model reader's own scanners against the format's patterns (the C
# library's formatted scanner), and its tangent builder against the builder's
# steps taken corner by corner.
halvorin_add_fuzzer(ms3d_differential SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ms3d_differential.cpp
  LIBS halvorin_fuzzlib platform_win32_rand_trap SECONDS 30)
target_link_options(ms3d_differential PRIVATE ${HALVORIN_RAND_TRAP})
