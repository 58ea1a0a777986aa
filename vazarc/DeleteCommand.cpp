#include <memory>

#include "vazarc/Engine.h"
#include "FileUtils.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/Session.h"
#include "vazarc/Settings.h"
#include "vazarc/StoredNames.h"

namespace vaz::cli {
namespace {

bool NamesOrHolds(const std::string& packedName, const std::string& name) {
  if (packedName.size() < name.size() || packedName.compare(0, name.size(), name) != 0) return false;
  return packedName.size() == name.size() || packedName[name.size()] == '/';
}

}  // namespace

int RunDelete(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  std::unique_ptr<TVazUpdateArchive> archive =
      OpenUpdater(session, false, [&](TVazUpdateArchive& a) { ApplySettings(a, cl, !a.Password().empty()); });
  TCancelScope cancel([a = archive.get()] { a->SetCancelCurrentOperation(true); });
  if (InterruptRequested()) return kExitUserStop;

  // A folder's name takes what lies below it too, whether or not the archive holds an item
  // for the folder itself, so the engine's RemoveItem (which needs that item) is not enough.
  int32_t deleted = 0;
  for (const std::string& given : cl.Paths) {
    const std::string name = StoredName(given);
    int32_t found = 0;
    for (int32_t i = archive->ItemCount() - 1; i >= 0; --i) {
      if (!NamesOrHolds(archive->Items(i).PackedName(), name)) continue;
      archive->DeleteItem(i);
      ++found;
    }
    if (found == 0) session.Warn("no item named " + given + " in " + cl.Archive);
    deleted += found;
  }
  if (deleted == 0) {
    session.Note("Nothing to delete; " + cl.Archive + " is left as it was");
    return kExitWarning;
  }
  archive->Compress();
  session.Progress().Finish();
  if (InterruptRequested()) return kExitUserStop;
  session.Note("Deleted " + std::to_string(deleted) + " items\nEverything is Ok");
  return session.WarningCount() ? kExitWarning : kExitOK;
}

}  // namespace vaz::cli
