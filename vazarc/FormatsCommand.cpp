// i: every format of the registry, one line each, with what the engine can do with it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vazarc/Engine.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Session.h"

namespace vaz::cli {
namespace {

struct TFormatRow {
  const TVazArchiveClassInfo* Class = nullptr;  // the first class seen of the format
  bool Write = false, Read = false, Update = false;
};

// The classes of one format share its library class id.
TFormatRow& RowFor(std::vector<TFormatRow>& rows, const TVazArchiveClassInfo& cls) {
  for (TFormatRow& row : rows)
    if (row.Class->ArchiveCLSID == cls.ArchiveCLSID) return row;
  rows.push_back(TFormatRow{&cls});
  return rows.back();
}

}  // namespace

int RunFormats(TSession& session) {
  TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  std::vector<TFormatRow> rows;
  // Readers first: their order is the order in which names are looked up.
  for (int32_t i = 0; i < registry.DecompressFormatCount(); ++i) RowFor(rows, *registry.DecompressFormatAt(i)).Read = true;
  for (int32_t i = 0; i < registry.UpdateFormatCount(); ++i) {
    TFormatRow& row = RowFor(rows, *registry.UpdateFormatAt(i));
    row.Update = true;
    row.Write = true;
  }
  for (int32_t i = 0; i < registry.CompressFormatCount(); ++i) RowFor(rows, *registry.CompressFormatAt(i)).Write = true;

  TTextOutput& out = session.Out();
  out << "Formats:\n Type      WRU  Name               Masks\n";
  for (const TFormatRow& row : rows) {
    char line[64];
    std::snprintf(line, sizeof line, " %-9s %c%c%c  %-18s ", FormatLabel(*row.Class).c_str(), row.Write ? 'W' : '.',
                  row.Read ? 'R' : '.', row.Update ? 'U' : '.', row.Class->ArchiveName.c_str());
    std::string masks = row.Class->ArchiveExtensions;
    std::replace(masks.begin(), masks.end(), ';', ' ');
    out << line << masks << '\n';
  }
  out << "\nW: can write a new archive, R: can read, U: can update an existing archive\n";
  return kExitOK;
}

}  // namespace vaz::cli
