#pragma once
// Running outside programs (the `7z` command, archive tools) from tests.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vaz::test {

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error together
};

inline TCommandResult RunCommand(const std::string& commandLine) {
  TCommandResult result;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
  const int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// One shell word, whatever the text holds.
inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vaz::test
