# The pbuffer's mode-string parser.
halvorin_add_fuzzer(pbuffer_mode
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pbuffer_mode.cpp ${PROJECT_SOURCE_DIR}/src/pbuffer.cpp
  LIBS platform_wgl OpenGL::GL GLEW::GLEW)
target_include_directories(pbuffer_mode PRIVATE ${PROJECT_SOURCE_DIR}/src)
