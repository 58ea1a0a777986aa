// The library named by the environment (VAZARCHIVE_7Z_LIBRARY, set by CTest for this program to
// a file that does not exist) is the only one tried, and the error says which and why; a path
// given to the setter afterwards wins over the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Library.h"

namespace vaz {
namespace {

TEST(LibraryPath, TheNamedLibraryAloneIsTriedAndTheErrorNamesIt) {
  const char* named = std::getenv("VAZARCHIVE_7Z_LIBRARY");
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(LoadSevenzipLibrary());
  const std::string error = SevenzipLoadError();
  EXPECT_EQ(error.rfind(std::string(named) + ": ", 0), 0u) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(error.find("/usr/lib/p7zip"), std::string::npos) << error;

  SetSevenzipLibraryPath("/usr/lib/p7zip/7z.so");
  EXPECT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError();
}

}  // namespace
}  // namespace vaz
