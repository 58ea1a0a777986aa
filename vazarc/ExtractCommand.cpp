// x, e and t share one run: e puts every file straight into the destination, without its
// folders; t gives every item a counting sink instead of a file.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vazarc/Engine.h"
#include "FileUtils.h"
#include "PathNames.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/CountingSink.h"
#include "vazarc/ExistingFiles.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/HeapGrowth.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/NameFilter.h"
#include "vazarc/Password.h"
#include "vazarc/ProgressMeter.h"
#include "vazarc/Session.h"
#include "vazarc/Settings.h"
#include "vazarc/StandardOutputSink.h"

namespace vaz::cli {
namespace {

enum class TMode { Extract, ExtractFlat, Test };

constexpr char kNamelessItemName[] = "stdin";

// What the extraction handler decided for each item; written on the library's thread, read
// after the extraction has returned.
enum TItemFate : uint8_t { ifNotReached, ifGiven, ifKept, ifSkipped };

const char* FailureText(TVazCompressionOperationSuccess result) {
  switch (result) {
    case osUnsupportedMethod: return "unsupported method";
    case osDataError: return "data error";
    case osCRCError: return "CRC error";
    case osUnavailable: return "unavailable data";
    case osUnexpectedEnd: return "unexpected end of data";
    case osDataAfterEnd: return "data after the end of the payload data";
    case osIsNotArchive: return "is not archive";
    case osHeadersError: return "headers error";
    case osWrongPassword: return "wrong password";
    default: return "unknown error";
  }
}

bool Failed(TVazCompressionOperationSuccess result) { return result != osNoOperation && result != osOK; }

int RunExtraction(TSession& session, TMode mode) {
  const TCommandLine& cl = session.CommandLine();
  TNameFilter filter(cl);
  // The handlers that extract beside the archive's own read its whole directory each.
  GrowHeapsInLargeSteps();
  std::unique_ptr<TVazDecompressArchive> archive = OpenReader(
      session, [&](TVazDecompressArchive& a) { ApplySettings(a, cl, !a.Password().empty()); });
  TCancelScope cancel([a = archive.get()] { a->SetCancelCurrentOperation(true); });
  // Items decode on several handlers at once unless -mmt=1 asks for the archive's order; e
  // (names from several folders meet in one) and -so (one stream for all) need that order.
  if (mode == TMode::ExtractFlat || cl.ToStdout) archive->SetExtractionWorkers(1);
  else if (cl.Threads) archive->SetExtractionWorkers(*cl.Threads);
  // t writes nothing: no target is worked out and checked for an item, which gets its
  // counting sink when the library reaches it, and lets it go with its outcome.
  const bool testing = mode == TMode::Test && !cl.ToStdout;
  archive->SetWorksOutTargets(!testing);

  const int32_t count = archive->ItemCount();
  int32_t taken = 0;
  for (int32_t i = 0; i < count; ++i) {
    TVazCompressionItem& item = archive->Items(i);
    item.SetSelected(filter.Takes(DisplayName(item)));
    taken += item.Selected() ? 1 : 0;
  }
  // Read in one pass, a tar's items come one by one while it is extracted: each is chosen
  // by the names when it comes.
  const bool learning = archive->OpenedInOnePass() && count == 0;
  if (!learning) WarnUnmatched(session, filter, ShownArchiveName(cl));
  bool anyEncrypted = false;
  for (int32_t i = 0; i < count && !anyEncrypted; ++i)
    anyEncrypted = archive->Items(i).Selected() && archive->Items(i).Encrypted();
  // Data encrypted under names in the clear: ask now, as the 7z command does, rather than
  // fail every item.
  if (anyEncrypted && archive->Password().empty() && isatty(0) && !cl.Quiet) {
    session.Progress().Finish();
    TSecret password = PromptPassword(false);
    archive->SetPassword(password.Text());
  }

  std::string destination = ExpandFileName(cl.OutputDir.value_or("."));
  // -so: the data goes to standard output, nothing to disk.
  if (cl.ToStdout && isatty(STDOUT_FILENO))
    throw ECommandLineError("-so: standard output is a terminal; send it to a file or a pipe");
  const bool writes = mode != TMode::Test && !cl.ToStdout;
  if (writes && !DirectoryExists(destination) && !ForceDirectories(destination))
    throw EVazCompressionError("cannot create the folder " + PrintableName(destination));

  std::vector<TItemFate> fates(static_cast<size_t>(count), ifNotReached);
  // The bytes each item decoded, where they are checked: t and -so.
  const bool counts = mode == TMode::Test || cl.ToStdout;
  std::vector<int64_t> counted(counts ? static_cast<size_t>(count) : 0, 0);
  archive->SetOnExtract([&](TVazCompressionArchive*, int32_t index, std::string& fileName, TStream*& stream,
                            bool& ownsStream) {
    if (learning && index >= 0 && index >= static_cast<int32_t>(fates.size()) && index < archive->ItemCount()) {
      fates.resize(static_cast<size_t>(index) + 1, ifNotReached);
      if (counts) counted.resize(static_cast<size_t>(index) + 1, 0);
      TVazCompressionItem& item = archive->Items(index);
      item.SetSelected(filter.Takes(DisplayName(item)));
      if (!item.Selected()) return false;
    }
    if (index < 0 || index >= static_cast<int32_t>(fates.size())) return false;
    // A nameless stream read from a pipe (-si) is named stdin.
    if (fileName.empty() && mode != TMode::Test && !cl.ToStdout)
      fileName = IncludeTrailingPathDelimiter(destination) + kNamelessItemName;
    if (counts) {
      fates[static_cast<size_t>(index)] = ifGiven;
      // No file name: nothing on disk is created, timed or deleted for this item.
      fileName.clear();
      if (cl.ToStdout && archive->Items(index).Directory()) return false;
      if (stream) return true;
      int64_t& count = counted[static_cast<size_t>(index)];
      stream = mode == TMode::Test ? static_cast<TStream*>(new TCountingSink(count)) : new TStandardOutputSink(count);
      ownsStream = true;
      return true;
    }
    fates[static_cast<size_t>(index)] = ifGiven;
    if (mode == TMode::ExtractFlat) {
      // The engine has refused a name that climbs or starts with '/' before this point, so
      // the last component is a plain name, put straight into the destination. A folder item
      // becomes an empty folder of its last name there, as the 7z command makes it.
      const std::string leaf = ExtractFileName(ExcludeTrailingPathDelimiter(fileName));
      if (leaf.empty() || leaf == "." || leaf == "..") {
        fileName.clear();
        return false;
      }
      fileName = IncludeTrailingPathDelimiter(destination) + leaf;
    }
    return true;
  });
  // Whatever is at a target (a file, a link, a FIFO) stays unless the rule or the user says
  // otherwise; a replacement takes the old entry's place and never writes into it. Under e, a
  // second item of the same name meets the first one here.
  TExistingFiles existingFiles(cl, session);
  archive->SetOnExistingTarget([&](TVazCompressionArchive*, int32_t index, const std::string& target,
                                   TVazExistingTarget existing, std::string& newName) {
    if (index < 0 || index >= static_cast<int32_t>(fates.size())) return eaSkip;
    const TExistingFiles::TDecision decision =
        existingFiles.Decide(archive->Items(index), target, existing, newName);
    if (decision.Action == eaSkip) fates[static_cast<size_t>(index)] = decision.Warn ? ifKept : ifSkipped;
    return decision.Action;
  });

  // A stop leaves no partly written file: the item that was being written when the library
  // gave up has no outcome yet.
  auto removeUnfinished = [&] {
    if (!writes) return;
    for (int32_t i = 0; i < static_cast<int32_t>(fates.size()); ++i) {
      TVazCompressionItem& item = archive->Items(i);
      if (fates[static_cast<size_t>(i)] == ifGiven && item.OperationSuccess() == osNoOperation && !item.Directory()) {
        item.ReleaseStream();
        item.RemoveExtractedFile();
      }
    }
  };
  try {
    if (taken == count)
      archive->ExtractAll(destination, writes);
    else if (taken > 0)
      archive->ExtractSelected(destination, writes);
  } catch (const EVazCompressionError&) {
    // The first failed item; every failure is reported below.
    if (InterruptRequested()) {
      removeUnfinished();
      throw;
    }
  } catch (...) {
    if (InterruptRequested()) removeUnfinished();
    throw;
  }
  session.Progress().Finish();
  if (InterruptRequested()) {
    removeUnfinished();
    return kExitUserStop;
  }
  // What was extracted stays, as tar leaves it; the damage behind it is still reported.
  CheckDecodedWhole(*archive);

  // The names that matched nothing have had their warnings: they are no item's problem.
  const int problemsBefore = session.WarningCount() + session.ErrorCount();
  int64_t files = 0, folders = 0, bytes = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(fates.size()); ++i) {
    const TVazCompressionItem& item = archive->Items(i);
    if (!item.Selected()) continue;
    const std::string name = item.ValidProperties().Contains(ipPackedName) ? item.PackedName() : std::string();
    // Names are the archive maker's text: shown escaped, they cannot drive the terminal or
    // forge a line of the report. Only a report about the item needs it.
    const auto shown = [&] {
      return !name.empty()    ? PrintableName(name)
             : cl.FromStdin ? std::string(kNamelessItemName)
                            : "(item " + std::to_string(i) + ")";
    };
    const TVazCompressionOperationSuccess result = item.OperationSuccess();
    const TItemFate fate = fates[static_cast<size_t>(i)];
    // t works out no targets; a name that extraction would refuse is still reported so.
    const TVazExtractionRefusal refusal = testing
                                              ? (name.empty() ? erNone : ExtractionNameRefusal(name, item.Directory()))
                                              : item.ExtractionRefusal();
    if (refusal != erNone) {
      session.Warn(shown() + ": refused, " + ExtractionRefusalText(refusal, destination, item.ExtractionError()));
    } else if (result == osWriteError) {
      session.Warn(shown() + ": cannot be written, " + SysErrorMessage(item.ExtractionError()));
    } else if (Failed(result)) {
      session.Error(shown() + ": " + FailureText(result) +
                    (item.Encrypted() ? " (wrong or missing password?)" : ""));
    } else if (fate == ifKept) {
      session.Warn(shown() + ": kept the existing file (-aoa replaces it, -aou keeps both)");
    } else if (fate == ifSkipped) {
      // The rule asked for: no warning.
    } else if (fate == ifNotReached) {
      // The library gave up before it: the archive's data ends or breaks there.
      session.Error(shown() + ": not " + (mode == TMode::Test ? "tested" : "extracted"));
    } else if (counts && !item.Directory() && item.ValidProperties().Contains(ipFileSize) &&
               counted[static_cast<size_t>(i)] != item.FileSize()) {
      session.Error(shown() + ": " + std::to_string(counted[static_cast<size_t>(i)]) + " bytes decoded, " +
                    std::to_string(item.FileSize()) + " expected");
    } else {
      (item.Directory() ? folders : files) += 1;
      if (item.ValidProperties().Contains(ipFileSize)) bytes += item.FileSize();
      session.ItemLine(1, mode == TMode::Test ? 'T' : '-', item.Directory() ? name + "/" : name);
    }
  }
  const int itemProblems = session.WarningCount() + session.ErrorCount() - problemsBefore;
  // What the opening and the extraction found wrong with the archive as a whole: an archive
  // cut short can give every item it still holds whole and still not be sound.
  session.ReportArchiveDamage(*archive, ShownArchiveName(cl));
  if (learning) {
    WarnUnmatched(session, filter, ShownArchiveName(cl));
    taken = static_cast<int32_t>(std::count_if(fates.begin(), fates.end(), [](TItemFate f) { return f != ifNotReached; }));
  }
  if (taken == 0 && count > 0) session.Note("No files to process");
  if (session.ExitCode() == kExitOK) {
    if (taken > 0 || count == 0)
      session.Note("Everything is Ok\n\nFolders: " + std::to_string(folders) + "\nFiles: " + std::to_string(files) +
                   "\nSize: " + std::to_string(bytes));
    return kExitOK;
  }
  if (!archive->ArchiveErrors().empty())
    session.Note("Archives with Errors: 1");
  else if (!archive->ArchiveWarnings().empty())
    session.Note("Archives with Warnings: 1");
  if (itemProblems > 0)
    session.Note(std::string(mode == TMode::Test ? "Items with errors: " : "Items not extracted: ") +
                 std::to_string(itemProblems));
  return session.ExitCode();
}

}  // namespace

int RunExtract(TSession& session) { return RunExtraction(session, TMode::Extract); }
int RunExtractFlat(TSession& session) { return RunExtraction(session, TMode::ExtractFlat); }
int RunTest(TSession& session) { return RunExtraction(session, TMode::Test); }

}  // namespace vaz::cli
