# The Cg runtime's preprocessor.
halvorin_add_fuzzer(cg_preprocessor SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cg_preprocessor.cpp LIBS platform_cg_compiler)
