#pragma once
// Shared by the format tests: a scratch folder, small file helpers and running outside tools
// (the `7z` command and the Debian tools that make fixtures).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vaz::formats_test {

namespace fs = std::filesystem;

class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "vaz-formats-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TScratchDir() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const fs::path& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }

 private:
  fs::path FPath;
};

inline void WriteTextFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string ReadTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};

// Runs a shell command line in folder Cwd (empty: the current one).
inline TCommandResult RunCommand(const std::string& command, const std::string& cwd = "") {
  std::string line = cwd.empty() ? command : "cd " + ShellQuote(cwd) + " && " + command;
  line = "(" + line + ") 2>&1 </dev/null";
  TCommandResult result;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
  int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + ShellQuote(name) + " >/dev/null").ExitCode == 0;
}

// `7z l -slt` of an archive; the exit code tells whether it could be listed.
inline TCommandResult ListWith7z(const std::string& archive, const std::string& extra = "") {
  return RunCommand("7z l -slt " + extra + " " + ShellQuote(archive));
}

inline TCommandResult TestWith7z(const std::string& archive, const std::string& extra = "") {
  return RunCommand("7z t " + extra + " " + ShellQuote(archive));
}

}  // namespace vaz::formats_test
