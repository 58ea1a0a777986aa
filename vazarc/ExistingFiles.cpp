#include "vazarc/ExistingFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/FileTime.h>
#include "FileAttributes.h"
#include "FileUtils.h"
#include "PathNames.h"
#include "vazarc/Interrupt.h"
#include "vazarc/ListFormat.h"
#include "vazarc/Session.h"

namespace vaz::cli {
namespace {

// name_1.ext, name_2.ext ... beside the file, the first that is free, as the 7z command names them.
std::string FreeNameBeside(const std::string& target) {
  const std::string ext = ExtractFileExt(ExtractFileName(target));
  return FreeFileName(target.substr(0, target.size() - ext.size()) + "_", ext, true);
}

std::string Described(int64_t size, std::optional<TFileTime> modified) {
  std::string text = "  Size:     " + std::to_string(size) + " bytes\n";
  if (modified) text += "  Modified: " + FormatFileTime(*modified) + "\n";
  return text;
}

}  // namespace

TExistingFiles::TExistingFiles(const TCommandLine& cl, TSession& session)
    : FSession(session), FRule(cl.AssumeYes ? TOverwrite::Replace : cl.Overwrite), FCanAsk(isatty(0) != 0) {}

std::optional<TOverwrite> TExistingFiles::Ask(const TVazCompressionItem& item, const std::string& target) {
  TFileAttributeData st;
  std::string question = "Would you like to replace the existing file:\n  Path:     " + PrintableName(target) + "\n";
  if (QueryFileAttributes(target, st, false)) question += Described(st.FileSize, st.LastWriteTime);
  question += "with the file from archive:\n  Path:     " + PrintableName(item.PackedName()) + "\n" +
              Described(item.FileSize(), item.ValidProperties().Contains(ipLastWriteTime)
                                             ? std::optional<TFileTime>(item.LastWriteTime())
                                             : std::nullopt);
  for (;;) {
    StandardError() << question << "? (Y)es / (N)o / (A)lways / (S)kip all / A(u)to rename all / (Q)uit? ";
    std::string answer;
    if (!ReadStandardInputLine(answer)) answer.assign(1, 'q');
    StandardError() << '\n';
    if (answer.empty()) continue;
    switch (std::tolower(static_cast<unsigned char>(answer[0]))) {
      case 'y': return TOverwrite::Replace;
      case 'n': return TOverwrite::Skip;
      case 'a': FRule = TOverwrite::Replace; return FRule;
      case 's': FRule = TOverwrite::Skip; return FRule;
      case 'u': FRule = TOverwrite::RenameNew; return FRule;
      case 'q':
        // The same road as Ctrl-C: the work stops, the file being written is removed.
        RequestInterrupt();
        return TOverwrite::Skip;
      default: break;
    }
  }
}

// Whatever is in the way (a file, a link, a FIFO) is never opened: the engine puts the new
// file in its place whole, and a renamed old one is moved as it is.
TExistingFiles::TDecision TExistingFiles::Decide(const TVazCompressionItem& item, const std::string& target,
                                                 TVazExistingTarget, std::string& newName) {
  std::lock_guard<std::mutex> guard(FLock);
  std::optional<TOverwrite> rule = FRule;
  if (!rule && FCanAsk) {
    FSession.Progress().Finish();
    rule = Ask(item, target);
  }
  if (!rule) return {eaSkip, true};
  switch (*rule) {
    case TOverwrite::Replace: return {eaReplace, false};
    case TOverwrite::Skip: return {eaSkip, false};
    case TOverwrite::RenameNew: newName = ExtractFileName(FreeNameBeside(target)); return {eaRenameNew, false};
    case TOverwrite::RenameOld: {
      // A link is moved itself, never what it leads to.
      const std::string aside = FreeNameBeside(target);
      if (::rename(target.c_str(), aside.c_str()) != 0) {
        FSession.Warn("cannot rename " + PrintableName(target) + " to " + PrintableName(aside) + ": " +
                      SysErrorMessage(errno));
        return {eaSkip, false};
      }
      return {eaReplace, false};
    }
  }
  return {eaSkip, true};
}

}  // namespace vaz::cli
