# The Cg runtime's compiler: preprocessor, parser, checker and GLSL emitter.
halvorin_add_fuzzer(cg_compiler SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cg_compiler.cpp LIBS platform_cg_compiler SECONDS 40)
