// The shader manager when a shader object cannot be allocated. This program
// replaces the allocation without exceptions, so that a test can make it
// fail; every other allocation is the library's own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "shadermanager.h"

namespace {
bool bFailNothrowAllocations = false;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (bFailNothrowAllocations) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

TEST(ShaderAllocationDeath, AShaderThatCannotBeAllocatedStopsWithTheManagersReport) {
  EXPECT_EXIT(
      {
        ShaderManager* pManager = ShaderManager::GetInstance();
        bFailNothrowAllocations = true;
        pManager->CreateShaders();
        _exit(2);  // not reached
      },
      ::testing::ExitedWithCode(1),
      "Assertion failed in File .*shadermanager\\.cpp, line [0-9]+\npShader != NULL\ncould not instanciate new "
      "shader\n");
}
