#pragma once
// A fresh folder under the system temp folder for each test, removed with everything in it afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vaz::test {

// A path of the engine's (UTF-8) for std::filesystem, which on Windows would read a narrow
// string in the ANSI code page; and back, with '/' as the engine writes it.
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string EngineText(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

class TempFolderTest : public ::testing::Test {
 public:
  void SetUp() override {
#ifdef _WIN32
    std::random_device random;
    std::filesystem::path made;
    do made = std::filesystem::temp_directory_path() / ("vaz-test-" + std::to_string(random()));
    while (!std::filesystem::create_directory(made));
    Dir = EngineText(made) + "/";
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vaz-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern + "/";
#endif
  }
  void TearDown() override {
    std::error_code ignored;
    // Read-only leftovers must not stop the clean-up.
    std::filesystem::permissions(FsPath(Dir), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FsPath(Dir), ignored);
  }

  std::string Path(const std::string& name) const { return Dir + name; }
  void WriteText(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(FsPath(Path(name)).parent_path());
    std::ofstream(FsPath(Path(name)), std::ios::binary) << text;
  }
  std::string ReadText(const std::string& name) const {
    std::ifstream in(FsPath(Path(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(FsPath(Path(name))); }

  std::string Dir;  // with trailing '/'
};

}  // namespace vaz::test
