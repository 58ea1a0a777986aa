/*
 * Builds hidden names for temporary entries from a random seed fixed per process and an atomic
 * counter, so that threads calling at the same time get different values.
 */
#include "TemporaryNames.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <random>

namespace vaz {

namespace {

uint64_t ProcessNumber() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<uint64_t>(::getpid());
#endif
}

}  // namespace

std::string TemporaryCandidate() {
  static const uint64_t seed = std::random_device{}() ^ (ProcessNumber() << 32);
  static std::atomic<uint64_t> counter{0};
  uint64_t value = seed + 0x9E3779B97F4A7C15ull * ++counter;
  std::string name = ".vaz-";
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  // Twelve digits of five bits each take the low 60 bits of value.
  for (int i = 0; i < 12; ++i, value >>= 5) name += kDigits[value & 31];
  return name + ".tmp";
}

}  // namespace vaz
