#pragma once
// What the format tests add to the shared test support: the `7z` command as outside reader and
// the check for the Debian tools that make fixtures.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Command.h"
#include "TempFolder.h"

namespace vaz::formats_test {

using test::Quote;
using test::RunCommand;
using test::TCommandResult;
using test::TempFolderTest;

// The bytes of a file anywhere (what an extraction wrote, found by walking its folder).
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + Quote(name) + " >/dev/null").ExitCode == 0;
}

// `7z l -slt` of an archive; the exit code tells whether it could be listed. No standard input,
// so that an encrypted listing fails instead of asking.
inline TCommandResult ListWith7z(const std::string& archive, const std::string& extra = "") {
  return RunCommand("7z l -slt " + extra + " " + Quote(archive) + " </dev/null");
}

inline TCommandResult TestWith7z(const std::string& archive, const std::string& extra = "") {
  return RunCommand("7z t " + extra + " " + Quote(archive) + " </dev/null");
}

}  // namespace vaz::formats_test
