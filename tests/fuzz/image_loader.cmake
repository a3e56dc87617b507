# The image loaders over DevIL and ILUT: the program's texture and cube-map
# files, with a per-input time limit so that a hang is a finding.
halvorin_add_fuzzer(image_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_loader.cpp
  LIBS OpenGL::GL GLEW::GLEW DevIL::IL DevIL::ILU DevIL::ILUT SECONDS 30)
target_include_directories(image_loader PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(image_loader PRIVATE ILUT_USE_OPENGL)
# DevIL loses memory on some of its error paths: LeakSanitizer knows those by
# the functions' names (tests/sanitizers/lsan.supp), which the library's
# frames show only to the slow unwinder.
set_tests_properties(fuzz_image_loader PROPERTIES ENVIRONMENT
  "ASAN_OPTIONS=fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
