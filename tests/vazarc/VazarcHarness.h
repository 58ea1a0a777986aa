#pragma once
// Runs programs as a user would and gives back what they printed; a temporary folder per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaz::test {

struct TRunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Runs argv[0] (searched in PATH) with the rest as arguments in folder cwd; stdin is empty.
TRunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd);
// Starts argv (output to /dev/null) and returns its process id; WaitProgram gives its exit code.
int StartProgram(const std::vector<std::string>& argv, const std::string& cwd);
int WaitProgram(int pid);
// The built vazarc.
std::string VazarcPath();

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
// Relative paths of every file and folder below root (folders with a trailing '/'), sorted.
std::vector<std::string> TreeOf(const std::string& root);
// The "Path = " values after the "----------" line of an -slt listing, sorted.
std::vector<std::string> SltPaths(const std::string& listing);
// Deterministic bytes: text-like when compressible, else noise.
std::string SampleBytes(size_t size, unsigned seed, bool compressible);

class TVazarcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TRunResult Vazarc(const std::vector<std::string>& args) const;
  TRunResult SevenZip(const std::vector<std::string>& args) const;
  // A small tree under Dir()/name: files at two depths, an empty file, an empty folder.
  std::string MakeSampleTree(const std::string& name) const;
  std::string Dir() const { return FDir; }
  std::string At(const std::string& relative) const { return FDir + "/" + relative; }

 private:
  std::string FDir;
};

}  // namespace vaz::test
