#pragma once
// Listing an archive the way every command needs it: a stop, a refused password and a file
// that is no archive of its format each end with their own message.
#include <string>

#include "vazarc/Engine.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Session.h"

namespace vaz::cli {

// A single-item container (gzip, bzip2) may hold no name; it then stands for the archive's
// own name without its extension, as NestedArchiveName works it out.
inline std::string DisplayName(const TVazCompressionItem& item) {
  if (item.ValidProperties().Contains(ipPackedName)) return item.PackedName();
  try {
    return item.NestedArchiveName();
  } catch (const EVazCompressionError&) {
    return "";
  }
}

// -bb for an archive just written: files added at level 1, folders added at 2, items kept
// from the old archive at 3.
inline void WriteItemLines(TSession& session, TVazCompressionArchive& archive) {
  for (int32_t i = 0; i < archive.ItemCount(); ++i) {
    const TVazCompressionItem& item = archive.Items(i);
    const bool added = item.ModifiedProperties().Contains(ipFileName);
    const std::string name = item.Directory() ? item.PackedName() + "/" : item.PackedName();
    session.ItemLine(!added ? 3 : item.Directory() ? 2 : 1, added ? '+' : '=', name);
  }
}

// An archive that wanted a password it was not given says so rather than what came of it.
inline void RequirePassword(const TSession& session, const std::string& name) {
  if (session.PasswordRefused())
    throw EVazCompressionError(name + " is encrypted; give its password with -p or --password-file");
}

// A is a decompress or an update archive (both have ListFiles, from different bases).
template <class A>
void ListArchive(A& archive, TSession& session, const std::string& name) {
  try {
    archive.ListFiles();
  } catch (const EVazCompressionDamaged&) {
    // Opened, with errors: they are on the archive, for the command to report.
  } catch (const EVazCompressionFalse&) {
    if (InterruptRequested()) throw;
    throw EVazCompressionError("cannot open " + name + " as a " + FormatLabel(archive.ClassInfo()) + " archive");
  }
  RequirePassword(session, name);
  // An archive that is not of its format opens as empty in some handlers; the file is not empty.
}

}  // namespace vaz::cli
