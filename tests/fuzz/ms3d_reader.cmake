# The model reader. The program's code as a library, its entry point renamed.
if(NOT TARGET halvorin_fuzzlib)
  add_library(halvorin_fuzzlib STATIC ${PROJECT_SOURCE_DIR}/src/sylvar_main.cpp $<TARGET_OBJECTS:halvorin_objects>)
  target_compile_definitions(halvorin_fuzzlib PRIVATE HALVORIN_EMBEDDED)
  target_link_libraries(halvorin_fuzzlib PUBLIC halvorin_objects)
endif()
halvorin_add_fuzzer(ms3d_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ms3d_reader.cpp
  LIBS halvorin_fuzzlib platform_win32_rand_trap)
target_link_options(ms3d_reader PRIVATE ${HALVORIN_RAND_TRAP})
