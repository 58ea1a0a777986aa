#pragma once
// Runs programs as a user would and gives back what they printed, standard output and error
// apart (listings are parsed, messages are looked for), without a shell in between.
#include <gtest/gtest.h>

#include "TempFolder.h"

#include <cstdint>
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
// The size of the largest file that process pid holds open for writing in folder, with a name
// or without one (a file being written before it gets its name); -1 when it holds none there.
int64_t WrittenFileSize(int pid, const std::string& folder);
// The built vazarc.
std::string VazarcPath();

std::string ReadFile(const std::string& path);
// Relative paths of every file and folder below root (folders with a trailing '/'), sorted.
std::vector<std::string> TreeOf(const std::string& root);
// The "Path = " values after the "----------" line of an -slt listing, sorted.
std::vector<std::string> SltPaths(const std::string& listing);
// Deterministic bytes: text-like when compressible, else noise.
std::string SampleBytes(size_t size, unsigned seed, bool compressible);

class TVazarcTest : public TempFolderTest {
 protected:
  TRunResult Vazarc(const std::vector<std::string>& args) const;
  TRunResult SevenZip(const std::vector<std::string>& args) const;
  // A line per file and folder below Dir/root: name, permission bits and, for a file, its
  // contents; empty when root does not exist.
  std::vector<std::string> FilesOf(const std::string& root) const;
  // A small tree under Dir/name: files at two depths, an empty file, an empty folder.
  void MakeSampleTree(const std::string& name) const;
};

}  // namespace vaz::test
