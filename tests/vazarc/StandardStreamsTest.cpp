// The -so sink and the -si source fail as the file streams fail: the errno value and a name
// ("standard output", "standard input") with the message, for the engine and the report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>

#include "vazarc/StandardInputSource.h"
#include "vazarc/StandardOutputSink.h"

namespace vaz::cli {
namespace {

// Puts the file at path in the place of descriptor target while it lives.
class TRedirected {
 public:
  TRedirected(int target, const char* path, int flags) : FTarget(target), FSaved(dup(target)) {
    const int fd = open(path, flags | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    dup2(fd, target);
    close(fd);
  }
  ~TRedirected() {
    dup2(FSaved, FTarget);
    close(FSaved);
  }

 private:
  int FTarget;
  int FSaved;
};

TEST(StandardStreams, RefusalsCarryTheErrnoAndTheStreamsName) {
  int64_t count = 0;
  TStandardOutputSink sink(count);
  TStandardInputSource source;
  char buffer[16] = "some bytes";
  const struct {
    int Target;
    const char* Path;
    int Flags;
    std::function<void()> Transfer;
    int Code;
    const char* Name;
  } rows[] = {
      {STDOUT_FILENO, "/dev/full", O_WRONLY, [&] { sink.Write(buffer, sizeof buffer); }, ENOSPC, "standard output"},
      {STDIN_FILENO, ".", O_RDONLY | O_DIRECTORY, [&] { source.Read(buffer, sizeof buffer); }, EISDIR,
       "standard input"},
  };
  for (const auto& row : rows) {
    TRedirected redirected(row.Target, row.Path, row.Flags);
    try {
      row.Transfer();
      ADD_FAILURE() << row.Name << " took the transfer";
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.ErrorCode(), row.Code) << e.what();
      EXPECT_EQ(e.FileName(), row.Name);
      EXPECT_NE(std::string(e.what()).find(row.Name), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(SysErrorMessage(row.Code)), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace vaz::cli
