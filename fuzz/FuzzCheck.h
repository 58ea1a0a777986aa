#pragma once
// A property that failed is a finding: it names itself before the abort that libFuzzer records
// with the input that caused it.
#include <cstdio>
#include <cstdlib>

#define VAZ_FUZZ_CHECK(condition)                                                               \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)
