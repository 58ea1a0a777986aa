#pragma once
// What the user asked for, parsed from argv. Parsing does no I/O, so that it can be tested on
// its own; a password is never part of it.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vaz::cli {

enum class TCommand { Add, Update, List, Extract, ExtractFlat, Test, Delete, Rename, Info, Help, Version };

// -aoa, -aos, -aou, -aot: what extraction does with a file that is in the way.
enum class TOverwrite { Replace, Skip, RenameNew, RenameOld };

// -r, -r- and -r0: whether a name matches at any depth, or only where it says.
enum class TRecursion { Off, On, WildCardsOnly };

// A name of the command line: a mask, or a list file of masks (@FILE, one a line).
struct TNameSource {
  std::string Text;
  bool ListFile = false;
  std::optional<TRecursion> Recursion;  // -ir!, -xr-!...; none: as -r says
};

struct TCommandLine {
  TCommand Command = TCommand::Help;
  std::string Archive;
  std::vector<TNameSource> Names;     // after the archive, and -i: files to add, items to take
  std::vector<TNameSource> Excluded;  // -x
  TRecursion Recursion = TRecursion::Off;

  std::string Type;  // -t
  std::optional<uint32_t> Level;              // -mx
  std::optional<std::string> Method;          // -mm
  std::optional<uint32_t> Threads;            // -mmt
  std::optional<std::string> EncryptionMethod;  // -mem
  std::optional<bool> EncryptHeader;          // -mhe
  std::optional<bool> Solid;                  // -ms
  int64_t VolumeSize = 0;                     // -v, 0: one file

  bool AskPassword = false;   // -p
  bool FollowLinks = false;   // --dereference: store what links lead to, not the links
  // The index among the archive name and Paths (0: the archive) of the argument right after
  // a lone -p, which may be a password typed with a space; checked once formats are known.
  std::optional<size_t> PlainAfterLoneP;
  std::string PasswordFile;   // --password-file
  bool AssumeYes = false;     // -y
  std::optional<TOverwrite> Overwrite;  // -ao; none: ask on a terminal, else keep
  bool Quiet = false;         // -bso0
  bool NoProgress = false;    // -bsp0
  bool TechnicalList = false; // -slt
  int ItemLevel = 0;          // -bb: 1 names each file written or read, 2 folders too, 3 kept items too
  bool ShowTimes = false;     // -bt
  bool ToStdout = false;      // -so: x and e write the items' data to standard output
  std::optional<std::string> OutputDir;  // -o
};

// A command line that cannot be run; the message says why.
class ECommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// ECommandLineError for an argument after a lone -p that names no archive; the argument is not
// repeated.
[[noreturn]] void RefuseArgumentAfterLoneP();

// "100m" -> 104857600; throws ECommandLineError for anything else.
int64_t ParseSize(const std::string& text);

}  // namespace vaz::cli
