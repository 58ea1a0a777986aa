#pragma once
#include <string>
#include <vector>
// One function per command; each returns its exit code and lets fatal errors through as
// exceptions, which main turns into exit codes.
namespace vaz::cli {

class TSession;

int RunAdd(TSession& session);
int RunList(TSession& session);
int RunExtract(TSession& session);
int RunExtractFlat(TSession& session);
int RunTest(TSession& session);
int RunDelete(TSession& session);
int RunRename(TSession& session);
int RunFormats(TSession& session);
int RunVersion(TSession& session);

// The whole program on its arguments (UTF-8, the program's name left out); the exit code.
int Main(const std::vector<std::string>& args);

}  // namespace vaz::cli
