#pragma once
// A case mapping kept as runs: code points First, First + Stride, ... (Count of them) each map to
// themselves plus Delta; a code point in no run maps to itself. Stride 2 holds the alternating
// upper and lower case pairs of the Latin, Greek and Cyrillic extensions, whose code points in
// between map to themselves. The runs are sorted and never overlap.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vaz {

struct TCaseRun {
  char32_t First;
  uint16_t Count;
  uint16_t Stride;
  int32_t Delta;
};

inline char32_t MapByRuns(const TCaseRun* runs, size_t count, char32_t c) {
  const TCaseRun* after =
      std::upper_bound(runs, runs + count, c, [](char32_t point, const TCaseRun& run) { return point < run.First; });
  if (after == runs) return c;
  const TCaseRun& run = after[-1];
  const char32_t offset = c - run.First;
  if (offset % run.Stride != 0 || offset / run.Stride >= run.Count) return c;
  return static_cast<char32_t>(static_cast<int32_t>(c) + run.Delta);
}

template <size_t N>
char32_t MapByRuns(const TCaseRun (&runs)[N], char32_t c) {
  return MapByRuns(runs, N, c);
}

}  // namespace vaz
