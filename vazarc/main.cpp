// vazarc: the engine's command line. main only parses, dispatches and turns what went wrong
// into the exit codes scripts expect.
#include <clocale>
#include <new>

#include "vazarc/Engine.h"
#include "FileUtils.h"
#include "vazarc/CommandLine.h"
#include "vazarc/Commands.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Help.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Password.h"
#include "vazarc/RunTimes.h"
#include "vazarc/Session.h"
#include "vazarc/StandardOutputSink.h"
#include "vazarc/TextOutput.h"

namespace vaz::cli {
namespace {

int Dispatch(TSession& session) {
  switch (session.CommandLine().Command) {
    case TCommand::Add:
    case TCommand::Update: return RunAdd(session);
    case TCommand::List: return RunList(session);
    case TCommand::Extract: return RunExtract(session);
    case TCommand::ExtractFlat: return RunExtractFlat(session);
    case TCommand::Test: return RunTest(session);
    case TCommand::Delete: return RunDelete(session);
    case TCommand::Rename: return RunRename(session);
    case TCommand::Info: return RunFormats(session);
    case TCommand::Version: return RunVersion(session);
    case TCommand::Help: break;
  }
  WriteHelp(StandardOutput());
  return kExitOK;
}

// After "-p" alone, an argument that names no existing file (nor, for a, a new archive of a
// format that writes) is taken for a password typed with a space, and refused before
// anything repeats it.
void RefusePasswordTypedAfterP(const TCommandLine& cl) {
  if (!cl.PlainAfterLoneP) return;
  const size_t index = *cl.PlainAfterLoneP;
  const std::string& name = index == 0 ? cl.Archive : cl.Names[index - 1].Text;
  if (FileExists(name) || DirectoryExists(name)) return;
  if ((cl.Command == TCommand::Add || cl.Command == TCommand::Update) && GetFormatRegistry().FindUpdateFormat(name))
    return;
  RefuseArgumentAfterLoneP();
}

int Fatal(const std::string& message) {
  StandardOutput().Flush();
  StandardError() << "vazarc: ERROR: " + message + '\n';
  return kExitFatal;
}

int Stopped() {
  StandardOutput().Flush();
  StandardError() << "vazarc: stopped by the user\n";
  return kExitUserStop;
}

int Run(const std::vector<std::string>& args) {
  const TRunTimes times;
  TCommandLine commandLine;
  try {
    commandLine = ParseCommandLine(args);
  } catch (const ECommandLineError& e) {
    StandardError() << std::string("vazarc: command line error: ") + e.what() + "\n(see vazarc --help)\n";
    return kExitCommandLine;
  }
  TSession session(commandLine);
  // Written however the run ends, as the 7z command does.
  struct TTimesAtEnd {
    const TRunTimes& Times;
    bool Wanted;
    ~TTimesAtEnd() {
      if (Wanted) Times.Write(StandardOutput());
    }
  } timesAtEnd{times, commandLine.ShowTimes};
  try {
    // Every format the library reads, beyond the catalogue's; a library that cannot be loaded
    // is reported by the first command that needs it. The help needs none of them.
    if (commandLine.Command != TCommand::Help) RegisterLibraryFormats();
    RefusePasswordTypedAfterP(commandLine);
    int code = Dispatch(session);
    session.Progress().Finish();
    if (InterruptRequested()) return Stopped();
    return code;
  } catch (const ECommandLineError& e) {
    session.Progress().Finish();
    StandardError() << std::string("vazarc: command line error: ") + e.what() + '\n';
    return kExitCommandLine;
  } catch (const EPasswordInterrupted&) {
    session.Progress().Finish();
    return Stopped();
  } catch (const std::bad_alloc&) {
    session.Progress().Finish();
    StandardError() << "vazarc: ERROR: not enough memory\n";
    return kExitMemory;
  } catch (const EOutOfMemory&) {
    session.Progress().Finish();
    StandardError() << "vazarc: ERROR: not enough memory\n";
    return kExitMemory;
  } catch (const EOleException& e) {
    session.Progress().Finish();
    if (InterruptRequested()) return Stopped();
    if (e.ErrorCode() == E_OUTOFMEMORY) {
      StandardError() << "vazarc: ERROR: not enough memory\n";
      return kExitMemory;
    }
    return Fatal(e.Message());
  } catch (const std::exception& e) {
    session.Progress().Finish();
    // A stop surfaces as whatever the library made of the abort; the user asked for it.
    if (InterruptRequested()) return Stopped();
    return Fatal(e.what());
  }
}

}  // namespace
}  // namespace vaz::cli

int vaz::cli::Main(const std::vector<std::string>& args) {
  // The user's character set, in which the library decodes names stored without a Unicode
  // flag (Info-ZIP's zip writes them so); numbers keep one form for scripts.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  vaz::cli::InstallInterruptHandler();
  int code = vaz::cli::Run(args);
  vaz::cli::TTextOutput& out = vaz::cli::StandardOutput();
  out.Flush();
  // A listing or report that did not reach its reader is not a success, whatever the command
  // made of its own work.
  if (const int failed = out.FailedWith(); failed != 0 && code < vaz::cli::kExitFatal) {
    vaz::cli::StandardError() << "vazarc: ERROR: cannot write to " + std::string(vaz::cli::kStandardOutputName) +
                                     ": " + vaz::SysErrorMessage(failed) + '\n';
    return vaz::cli::kExitFatal;
  }
  return code;
}

#ifndef _WIN32
// Windows: win/Main.cpp (wmain, the console in UTF-8).
int main(int argc, char** argv) { return vaz::cli::Main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
