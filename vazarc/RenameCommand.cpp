// rn: renames items in pairs of names, OLD NEW, as the 7z command does: an item named OLD, and
// everything below it when it is a folder, moves to NEW. The archive is written anew out of
// place, as for d.
#include <memory>

#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/Engine.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/Session.h"
#include "vazarc/Settings.h"
#include "WildCard.h"

namespace vaz::cli {

int RunRename(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  if (cl.Names.size() % 2 != 0) throw ECommandLineError("rn takes names in pairs: OLD NEW ...");
  for (const TNameSource& name : cl.Names)
    if (name.ListFile || HasWildCards(name.Text) || name.Text.empty())
      throw ECommandLineError("rn takes plain names, not " + name.Text);
  std::unique_ptr<TVazUpdateArchive> archive =
      OpenUpdater(session, false, [&](TVazUpdateArchive& a) { ApplySettings(a, cl, !a.Password().empty()); });
  TCancelScope cancel([a = archive.get()] { a->SetCancelCurrentOperation(true); });
  if (InterruptRequested()) return kExitUserStop;

  int32_t renamed = 0;
  for (size_t pair = 0; pair < cl.Names.size(); pair += 2) {
    const std::string& from = cl.Names[pair].Text;
    const std::string& to = cl.Names[pair + 1].Text;
    int32_t found = 0;
    for (int32_t i = 0; i < archive->ItemCount(); ++i) {
      TVazCompressionItem& item = archive->Items(i);
      const std::string name = item.PackedName();
      const bool below = name.size() > from.size() && name.compare(0, from.size(), from) == 0 && name[from.size()] == '/';
      if (name != from && !below) continue;
      item.SetPackedName(to + name.substr(from.size()));
      ++found;
    }
    if (found == 0) session.Warn("no item matches " + from + " in " + cl.Archive);
    renamed += found;
  }
  if (renamed == 0) {
    session.Note("Nothing to rename; " + cl.Archive + " is left as it was");
    return kExitWarning;
  }
  archive->Compress();
  session.Progress().Finish();
  if (InterruptRequested()) return kExitUserStop;
  session.Note("Renamed " + std::to_string(renamed) + " items\nEverything is Ok");
  return session.WarningCount() ? kExitWarning : kExitOK;
}

}  // namespace vaz::cli
