#pragma once
// What every command shares: the parsed command line, where messages go, the progress line,
// the password, and the warnings that decide between exit codes 0 and 1.
#include <atomic>
#include <optional>
#include <string>

#include "vazarc/CommandLine.h"
#include "vazarc/Password.h"
#include "vazarc/ProgressMeter.h"
#include "vazarc/TextOutput.h"

namespace vaz {
class TVazCompressionArchive;
}

namespace vaz::cli {

class TSession {
 public:
  explicit TSession(const TCommandLine& commandLine);

  const TCommandLine& CommandLine() const { return FCommandLine; }

  // Listings: always printed.
  TTextOutput& Out();
  // Informational messages: silenced by -bso0; on standard error under -so, which keeps
  // standard output for the data.
  void Note(const std::string& text);
  // -bb: a line for one item ("+ name" added, "- name" extracted, "T name" tested, "= name"
  // kept), when -bb asked for at least level. Names are shown escaped.
  void ItemLine(int level, char mark, const std::string& name);
  // A problem with one item; the command goes on and ends with exit code 1.
  void Warn(const std::string& text);
  int WarningCount() const { return FWarnings.load(); }
  // Damage: an item that could not be read whole, an archive with errors. The command goes on
  // where it can and ends with exit code 2.
  void Error(const std::string& text);
  int ErrorCount() const { return FErrors.load(); }
  // What the library found wrong with the archive as a whole: errors and warnings, each
  // once, as "NAME: text".
  void ReportArchiveDamage(const TVazCompressionArchive& archive, const std::string& name);
  // 2 after errors, 1 after warnings, else 0.
  int ExitCode() const;

  // The password of the command line's source (-p or --password-file), asked for once;
  // nullopt when neither was given. forWriting asks twice on the terminal.
  const TSecret* Password(bool forWriting);

  // Progress, cancellation on Ctrl-C and the password request of an encrypted archive.
  void Attach(TVazCompressionArchive& archive, bool forWriting);

  TProgressMeter& Progress() { return FProgress; }
  // The archive wanted a password and none could be given.
  bool PasswordRefused() const { return FPasswordRefused.load(); }

 private:
  const TCommandLine& FCommandLine;
  TProgressMeter FProgress;
  std::atomic<int> FWarnings{0};
  std::atomic<int> FErrors{0};
  std::optional<TSecret> FPassword;
  bool FPasswordAsked = false;
  std::atomic<bool> FPasswordRefused{false};
};

}  // namespace vaz::cli
