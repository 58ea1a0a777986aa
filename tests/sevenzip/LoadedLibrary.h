#pragma once
// Tests that talk to the real module start from a loaded library.
#include <gtest/gtest.h>

#include "Library.h"

namespace vaz {

class TLoadedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError(); }
  const TSevenzipFunctions& Lib() const { return SevenzipFunctions(); }
};

}  // namespace vaz
