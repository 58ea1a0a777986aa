#include <memory>

#include "vazarc/Engine.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/CompressedTarWriting.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/NameFilter.h"
#include "vazarc/Session.h"
#include "vazarc/Settings.h"

namespace vaz::cli {

int RunDelete(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  TNameFilter filter(cl);
  // An x.tar.gz is rewritten as the tar it holds, compressed as it is written.
  std::unique_ptr<TCompressedTarUpdate> tarUpdate =
      OpenCompressedTarUpdater(session, [&](TVazCompressArchive& a) { ApplySettings(a, cl, false); });
  std::unique_ptr<TVazUpdateArchive> plain;
  if (!tarUpdate)
    plain = OpenUpdater(session, false, [&](TVazUpdateArchive& a) { ApplySettings(a, cl, !a.Password().empty()); });
  TVazUpdateArchive* archive = tarUpdate ? tarUpdate->Tar : plain.get();
  TVazCompressArchive* writer = tarUpdate ? tarUpdate->Outer.get() : plain.get();
  TCancelScope cancel([writer] { writer->SetCancelCurrentOperation(true); });
  if (InterruptRequested()) return kExitUserStop;

  // The filter chooses every item itself: a folder's name takes what lies below it whether or
  // not the archive holds an item for the folder, and an excluded item below a deleted folder
  // stays. So each item goes alone: the engine's DeleteItem would take a folder's contents
  // too, and match them ignoring letter case (SRC/ with src/).
  constexpr uint32_t kDirectoryAttribute = 0x10;
  int32_t deleted = 0;
  for (int32_t i = archive->ItemCount() - 1; i >= 0; --i) {
    TVazCompressionItem& item = archive->Items(i);
    if (!filter.Takes(DisplayName(item))) continue;
    item.SetAttributes(item.Attributes() & ~kDirectoryAttribute);
    archive->DeleteItem(i);
    ++deleted;
  }
  WarnUnmatched(session, filter, cl.Archive);
  if (deleted == 0) {
    session.Note("Nothing to delete; " + cl.Archive + " is left as it was");
    return kExitWarning;
  }
  if (tarUpdate) {
    CompressInParts(*tarUpdate->Nested, *tarUpdate->Outer, cl);
    tarUpdate->Nested->Compress();
  }
  else
    archive->Compress();
  session.Progress().Finish();
  if (InterruptRequested()) return kExitUserStop;
  WriteItemLines(session, *archive);
  session.Note("Deleted " + std::to_string(deleted) + " items\nEverything is Ok");
  return session.WarningCount() ? kExitWarning : kExitOK;
}

}  // namespace vaz::cli
