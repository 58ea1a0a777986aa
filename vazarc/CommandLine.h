#pragma once
// What the user asked for, parsed from argv. Parsing does no I/O, so that it can be tested on
// its own; a password is never part of it.
#include <array>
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

// -u: what a and u do in each state of a name, as the 7z command's letters p q r x y z w say.
enum class TUpdateState : uint8_t {
  NotNamed,       // p: an item that no name of the command line takes
  GoneFromDisk,   // q: an item that a name takes, with no file on disk
  NewOnDisk,      // r: a file with no item of its name
  ItemNewer,      // x: the item is newer than the file
  ItemOlder,      // y: the item is older than the file
  Same,           // z: same time and size
  SameTimeOnly,   // w: same time, other size: which is newer cannot be told
};
constexpr size_t kUpdateStates = 7;
// 0 leaves it out of the new archive, 1 keeps the item as it is, 2 packs the file.
enum class TUpdateAction : uint8_t { Drop = 0, Keep = 1, Pack = 2 };

struct TUpdateRules {
  std::array<std::optional<TUpdateAction>, kUpdateStates> Actions;  // none: the command's default
  // The action of a state: as -u set it, else a's (p1q1r2x2y2z2w2) or u's (p1q1r2x1y2z1w2).
  TUpdateAction Action(TUpdateState state, bool updateCommand) const;
};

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
  bool ToStdout = false;      // -so: x and e write the items' data, a the new archive, to standard output
  bool FromStdin = false;     // -si: l, t, x and e read the archive, a the data of one new item, from standard input
  std::string StdinName;      // -siNAME: the name of that item
  TUpdateRules Update;        // -u
  std::optional<std::string> OutputDir;  // -o
};

// A command line that cannot be run; the message says why.
class ECommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The archive as messages name it: its file, or "standard input" under l, t, x and e -si.
std::string ShownArchiveName(const TCommandLine& cl);

// ECommandLineError for an argument after a lone -p that names no archive; the argument is not
// repeated.
[[noreturn]] void RefuseArgumentAfterLoneP();

// "100m" -> 104857600; throws ECommandLineError for anything else.
int64_t ParseSize(const std::string& text);

}  // namespace vaz::cli
