/*
 * Sets the processor time of the whole process, as the system counts it, against the wall time
 * since the TRunTimes was constructed. The wall time is the base of each percentage, so the object
 * has to be made when the run begins.
 */
#include "vazarc/RunTimes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <cstdio>
#include "vazarc/TextOutput.h"

namespace vaz::cli {
namespace {

#ifdef _WIN32
double Seconds(const FILETIME& t) {
  // Two 32-bit halves count units of 100 ns: high 1 and low 0 give 4294967296 / 1e7, about 429.5
  // s.
  return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}
#else
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
#endif

void WriteLine(TTextOutput& out, const char* label, double seconds, double global) {
  char line[96];
  // Rounded to the nearest whole; several threads can pass 100: 6 s of processor time in 2 s gives
  // 300.
  const int percent = global > 0 ? static_cast<int>(seconds * 100 / global + 0.5) : 100;
  std::snprintf(line, sizeof line, "%-7s Time = %9.3f = %4d%%\n", label, seconds, percent);
  out << line;
}

}  // namespace

void TRunTimes::Write(TTextOutput& out) const {
  const double global = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
#ifdef _WIN32
  FILETIME created{}, exited{}, kernelTime{}, userTime{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernelTime, &userTime);
  const double kernel = Seconds(kernelTime), user = Seconds(userTime);
#else
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const double kernel = Seconds(usage.ru_stime), user = Seconds(usage.ru_utime);
#endif
  out << '\n';
  WriteLine(out, "Kernel", kernel, global);
  WriteLine(out, "User", user, global);
  WriteLine(out, "Process", kernel + user, global);
  WriteLine(out, "Global", global, global);
}

}  // namespace vaz::cli
