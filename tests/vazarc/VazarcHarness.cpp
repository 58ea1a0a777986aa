/*
 * Child processes are started by fork and exec, with their output either gathered through two
 * pipes or thrown away. Running a program to its end takes the spawn, the draining of both pipes
 * and the wait, in that order; starting one in the background leaves the wait to the caller, who
 * can meanwhile look through /proc at what it is writing. The fixture's methods build on this,
 * running commands in the test's own folder and making or describing file trees there.
 */
#include "VazarcHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace vaz::test {

namespace {

// Starts argv in cwd with standard output and error on the given descriptors (-1: /dev/null);
// standard input is always empty.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, int out, int err) {
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDWR);
    // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 to 2 survive the exec
    // while the pipe ends opened with O_CLOEXEC vanish.
    dup2(devNull, 0);
    dup2(out < 0 ? devNull : out, 1);
    dup2(err < 0 ? devNull : err, 2);
    // In the child only _exit is used, so the parent's buffered output is not flushed twice. A
    // failed chdir shows as exit code 126, a failed exec as 127.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd) {
  int outPipe[2], errPipe[2];
  // Without pipes the default result goes back, whose ExitCode of -1 no finished program can give.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  pid_t pid = Spawn(argv, cwd, outPipe[1], errPipe[1]);
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  TRunResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.Out, &result.Err};
  int open = 2;
  // Both pipes are drained together: a child blocked on a full error pipe would never finish its
  // output if they were read one after the other.
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can come without POLLIN once the writer is gone; the read then returns 0 and the
      // pipe is retired. Its fd of -1 makes poll skip the entry.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  result.ExitCode = WaitProgram(pid);
  return result;
}

int StartProgram(const std::vector<std::string>& argv, const std::string& cwd) { return Spawn(argv, cwd, -1, -1); }

int WaitProgram(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is told as a shell does: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int64_t WrittenFileSize(int pid, const std::string& folder) {
  fs::path where = fs::path(folder).lexically_normal();
  // A trailing slash leaves an empty last component, so "/tmp/a/" becomes "/tmp/a" and can equal a
  // parent_path below.
  if (!where.has_filename()) where = where.parent_path();
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string deleted = " (deleted)";
  int64_t largest = -1;
  std::error_code error;
  // If the process has already gone, the error overload yields an empty range instead of throwing,
  // and the result stays -1.
  for (const auto& entry : fs::directory_iterator(proc + "/fd", error)) {
    char target[4096];
    const ssize_t n = readlink(entry.path().c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    // A file without a name shows as "FOLDER/#INODE (deleted)".
    std::string text(target, static_cast<size_t>(n));
    // "/tmp/a/#12 (deleted)" loses its last 10 characters, and the parent of what remains is
    // "/tmp/a".
    if (text.size() > deleted.size() && text.compare(text.size() - deleted.size(), deleted.size(), deleted) == 0)
      text.resize(text.size() - deleted.size());
    if (fs::path(text).parent_path() != where) continue;
    std::ifstream info(proc + "/fdinfo/" + entry.path().filename().string());
    std::string key, flags;
    while (info >> key && key != "flags:") info.ignore(4096, '\n');
    // The flags are printed in octal: 0100001 masked with O_ACCMODE leaves 1, O_WRONLY, so the
    // file counts.
    if (!(info >> flags) || (std::stoi(flags, nullptr, 8) & O_ACCMODE) == O_RDONLY) continue;
    struct stat st {};
    // Going through the /proc entry reaches the open file itself, even when no name leads to it
    // any more.
    if (stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) largest = std::max<int64_t>(largest, st.st_size);
  }
  return largest;
}

std::string VazarcPath() { return std::string(VAZ_BUILD_DIR) + "/vazarc/vazarc"; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> TreeOf(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    names.push_back(e.is_directory() ? rel + "/" : rel);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> SltPaths(const std::string& listing) {
  std::vector<std::string> paths;
  // Searching from the separator skips the "Path = " line of the archive itself, which stands
  // before it.
  size_t start = listing.find("\n----------\n");
  if (start == std::string::npos) return paths;
  std::istringstream in(listing.substr(start));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Path = ", 0) == 0) paths.push_back(line.substr(7));
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string SampleBytes(size_t size, unsigned seed, bool compressible) {
  // The standard fixes this generator's sequence, so one seed gives the same bytes with any
  // library.
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  if (compressible) {
    static const char* kWords[] = {"archive ", "volume ", "item ", "stream ", "header ", "folder ", "name\n"};
    size_t i = 0;
    while (i < size) {
      const char* w = kWords[rng() % 7];
      // The last word is cut where the size is reached.
      for (const char* p = w; *p && i < size; ++p) s[i++] = *p;
    }
  } else {
    for (char& c : s) c = static_cast<char>(rng());
  }
  return s;
}

TRunResult TVazarcTest::Vazarc(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{VazarcPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, Dir);
}

TRunResult TVazarcTest::SevenZip(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"7z"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, Dir);
}

std::vector<std::string> TVazarcTest::FilesOf(const std::string& root) const {
  std::vector<std::string> files;
  // TreeOf would throw on a missing root.
  if (!Exists(root)) return files;
  for (const std::string& name : TreeOf(Path(root))) {
    struct stat st {};
    lstat(Path(root + "/" + name).c_str(), &st);
    std::string line = name + " " + std::to_string(st.st_mode & 0777);
    if (name.back() != '/') line += " " + ReadFile(Path(root + "/" + name));
    files.push_back(line);
  }
  return files;
}

void TVazarcTest::MakeSampleTree(const std::string& name) const {
  WriteText(name + "/readme.txt", SampleBytes(3000, 1, true));
  WriteText(name + "/docs/guide.txt", SampleBytes(20000, 2, true));
  // Noise hardly shrinks, so this file keeps an archive of the tree above 70000 bytes in any
  // format.
  WriteText(name + "/docs/deep/noise.bin", SampleBytes(70000, 3, false));
  WriteText(name + "/empty.txt", "");
  fs::create_directories(Path(name + "/hollow"));
}

}  // namespace vaz::test
