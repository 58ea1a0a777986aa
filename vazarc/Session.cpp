#include "vazarc/Session.h"

#include <unistd.h>

#include "vazarc/Engine.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"

namespace vaz::cli {

TSession::TSession(const TCommandLine& commandLine)
    : FCommandLine(commandLine), FProgress(!commandLine.NoProgress) {}

TTextOutput& TSession::Out() { return StandardOutput(); }

void TSession::Note(const std::string& text) {
  if (FCommandLine.Quiet) return;
  FProgress.Finish();
  (FCommandLine.ToStdout ? StandardError() : StandardOutput()) << text + '\n';
}

void TSession::ItemLine(int level, char mark, const std::string& name) {
  if (FCommandLine.Quiet || FCommandLine.ItemLevel < level) return;
  FProgress.Finish();
  (FCommandLine.ToStdout ? StandardError() : StandardOutput()) << std::string{mark, ' '} + PrintableName(name) + '\n';
}

void TSession::Warn(const std::string& text) {
  ++FWarnings;
  FProgress.Finish();
  StandardOutput().Flush();
  StandardError() << "vazarc: WARNING: " + text + '\n';
}

void TSession::Error(const std::string& text) {
  ++FErrors;
  FProgress.Finish();
  StandardOutput().Flush();
  StandardError() << "vazarc: ERROR: " + text + '\n';
}

void TSession::ReportArchiveDamage(const TVazCompressionArchive& archive, const std::string& name) {
  for (const std::string& text : archive.ArchiveErrors()) Error(name + ": " + text);
  for (const std::string& text : archive.ArchiveWarnings()) Warn(name + ": " + text);
}

int TSession::ExitCode() const {
  if (FErrors.load() > 0) return kExitFatal;
  return FWarnings.load() > 0 ? kExitWarning : kExitOK;
}

const TSecret* TSession::Password(bool forWriting) {
  if (!FPasswordAsked) {
    FPasswordAsked = true;
    if (!FCommandLine.PasswordFile.empty()) {
      FPassword = ReadPasswordFile(FCommandLine.PasswordFile);
    } else if (FCommandLine.AskPassword) {
      FProgress.Finish();
      FPassword = PromptPassword(forWriting);
    }
  }
  // The library would write an empty password as none at all: the archive would come out
  // unencrypted while the user believes it protected.
  if (forWriting && FPassword && FPassword->Empty())
    throw ECommandLineError("the password is empty; an archive written with it would not be encrypted");
  return FPassword ? &*FPassword : nullptr;
}

void TSession::Attach(TVazCompressionArchive& archive, bool forWriting) {
  if (const TSecret* password = Password(forWriting)) archive.SetPassword(password->Text());
  // A stop reaches every archive at its next report, also one that is only being tried while
  // the archive's type is worked out.
  archive.SetOnProgress([this](TVazCompressionArchive* sender, int64_t value, int64_t max) {
    if (sender && InterruptRequested()) sender->SetCancelCurrentOperation(true);
    FProgress.Update(value, max);
  });
  // An archive whose names are encrypted asks while it is opened. Without -p or a password
  // file, ask on the terminal when there is one, as the 7z command does.
  archive.SetOnOpenPassword([this, &archive](TVazCompressionArchive*, std::string& password) {
    // Names that were encrypted stay so when the archive is written anew (a or d), as with
    // the 7z command, unless -mhe says otherwise: writing them in the clear would give away
    // what the archive's owner chose to hide.
    if (!FCommandLine.EncryptHeader)
      if (auto* option = Supports<IVazArchiveEncryptHeader>(archive)) option->SetEncryptHeader(true);
    if (FPassword) {
      password = FPassword->Text();
      return true;
    }
    if (!isatty(0)) {
      FPasswordRefused = true;
      return false;
    }
    try {
      FProgress.Finish();
      FPassword = PromptPassword(false);
      FPasswordAsked = true;
      password = FPassword->Text();
      return true;
    } catch (const EPasswordInterrupted&) {
      return false;
    } catch (const EPasswordError&) {
      FPasswordRefused = true;
      return false;
    }
  });
}

}  // namespace vaz::cli
