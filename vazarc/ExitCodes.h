#pragma once
// Process exit codes, the same numbers the 7z command uses so that scripts written for it keep
// working.
namespace vaz::cli {

inline constexpr int kExitOK = 0;
inline constexpr int kExitWarning = 1;      // some items failed, the rest was done
inline constexpr int kExitFatal = 2;
inline constexpr int kExitCommandLine = 7;
inline constexpr int kExitMemory = 8;
inline constexpr int kExitUserStop = 255;

}  // namespace vaz::cli
