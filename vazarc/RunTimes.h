#pragma once
// -bt: the times a run took, in the lines the 7z command prints, so that scripts that time
// one can time the other.
#include <chrono>

namespace vaz::cli {

class TTextOutput;

class TRunTimes {
 public:
  TRunTimes() : FStart(std::chrono::steady_clock::now()) {}
  void Write(TTextOutput& out) const;

 private:
  std::chrono::steady_clock::time_point FStart;
};

}  // namespace vaz::cli
