#pragma once
// Running outside programs (the `7z` command, archive tools) from tests.
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <string>

namespace vaz::test {

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error together
};

inline TCommandResult RunCommand(const std::string& commandLine) {
  TCommandResult result;
#ifdef _WIN32
  FILE* pipe = _popen((commandLine + " 2>&1").c_str(), "rb");
#else
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
#endif
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
#ifdef _WIN32
  result.ExitCode = _pclose(pipe);
#else
  const int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return result;
}

// One shell word, whatever the text holds.
inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vaz::test
