
#include "vazarc/Engine.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"
#include "vazarc/ListFormat.h"
#include "vazarc/NameFilter.h"
#include "vazarc/Listing.h"
#include "vazarc/Session.h"

namespace vaz::cli {
namespace {

TListEntry EntryOf(const TVazCompressionItem& item) {
  const TVazCompressionItemProperties valid = item.ValidProperties();
  TListEntry e;
  // A stored name may hold control characters: shown raw they would drive the terminal or forge
  // lines of the technical listing.
  e.Path = PrintableName(DisplayName(item));
  e.Folder = item.Directory();
  // A stream read from a pipe has its size only once it has been decoded.
  e.Size = valid.Contains(ipFileSize) ? item.FileSize() : 0;
  if (valid.Contains(ipPackedSize)) e.PackedSize = item.PackedSize();
  if (valid.Contains(ipLastWriteTime)) e.Modified = item.LastWriteTime();
  if (valid.Contains(ipAttributes)) e.Attributes = item.Attributes();
  if (valid.Contains(ipCRC)) e.CRC = item.CRC();
  e.Encrypted = item.Encrypted();
  e.Method = item.Method();
  constexpr uint32_t kUnixExtension = 0x8000;
  if (valid.Contains(ipPosixAttrib) && item.PosixAttrib() != 0)
    e.Mode = item.PosixAttrib();
  else if (valid.Contains(ipAttributes) && (item.Attributes() & kUnixExtension))
    e.Mode = item.Attributes() >> 16;
  if (valid.Contains(ipUser)) e.User = PrintableName(item.User());
  if (valid.Contains(ipGroup)) e.Group = PrintableName(item.Group());
  if (valid.Contains(ipLink)) e.SymbolicLink = PrintableName(item.Link());
  e.HardLink = PrintableName(item.HardLink());
  return e;
}

}  // namespace

int RunList(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  TNameFilter filter(cl);
  std::unique_ptr<TVazDecompressArchive> archive = OpenReader(session);
  // A tar read in one pass from standard input shows its items only as they are read: one
  // pass that writes nothing lists them.
  if (archive->OpenedInOnePass() && archive->ItemCount() == 0) {
    archive->SetOnExtract([](TVazCompressionArchive*, int32_t, std::string&, TStream*&, bool&) { return false; });
    try {
      archive->ExtractAll("", false);
    } catch (const EVazCompressionDamaged&) {
      // On the archive, reported below.
    }
  }
  session.Progress().Finish();
  if (InterruptRequested()) return kExitUserStop;
  CheckDecodedWhole(*archive);

  TTextOutput& out = session.Out();
  out << "Listing archive: " << cl.Archive << "\n\n--\nPath = " << cl.Archive
      << "\nType = " << FormatLabel(archive->ClassInfo()) << "\n";
  // As the 7z command shows them: what is listed below may be only part of the archive.
  for (const auto& [title, texts] : {std::pair{"ERRORS:", &archive->ArchiveErrors()},
                                     std::pair{"WARNINGS:", &archive->ArchiveWarnings()}}) {
    if (texts->empty()) continue;
    out << title << '\n';
    for (const std::string& text : *texts) out << text << '\n';
  }
  out << '\n';
  TListWriter writer(out, cl.TechnicalList);
  for (int32_t i = 0; i < archive->ItemCount(); ++i) {
    const TVazCompressionItem& item = archive->Items(i);
    if (filter.Takes(DisplayName(item))) writer.Add(EntryOf(item));
  }
  writer.Finish();
  WarnUnmatched(session, filter, ShownArchiveName(cl));
  session.ReportArchiveDamage(*archive, ShownArchiveName(cl));
  return session.ExitCode();
}

}  // namespace vaz::cli
