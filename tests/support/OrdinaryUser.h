#pragma once
// Running a piece of a test as an ordinary user. File permissions do not bind root, as whom CI
// runs the tests, so what depends on them runs in a child process as `nobody` there.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "Command.h"

namespace vaz::test {

// Runs Body in a child process: as `nobody` when the test runs as root, as the test's own user
// otherwise. What Body wrote to standard output and error comes back with the code it returned.
// What the child is to reach must be open to others: a temp folder is its owner's alone.
inline TCommandResult RunAsOrdinaryUser(const std::function<int()>& Body) {
  TCommandResult result;
  const bool root = ::geteuid() == 0;
  const passwd* user = root ? ::getpwnam("nobody") : nullptr;
  if (root && !user) {
    result.Output = "there is no user nobody";
    return result;
  }
  const uid_t uid = user ? user->pw_uid : 0;
  const gid_t gid = user ? user->pw_gid : 0;
  int out[2];
  if (::pipe(out) != 0) return result;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[1]);
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
      std::perror("cannot become nobody");
      ::_exit(125);
    }
    const int code = Body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  ::close(out[1]);
  if (pid > 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) result.Output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(out[0]);
  return result;
}

}  // namespace vaz::test
