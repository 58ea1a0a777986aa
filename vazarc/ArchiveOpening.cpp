#include "vazarc/ArchiveOpening.h"

#include <sys/stat.h>

#include "platform/CaseFold.h"
#include "platform/FileUtils.h"
#include "vazarc/CommandLine.h"
#include "vazarc/Session.h"

namespace vaz::cli {
namespace {

// The row of the format table of a class, found by the library class id they share.
const TVazFormatEntry* FormatEntryOf(const TVazArchiveClassInfo& Class) {
  for (const TVazFormatEntry* entry : FormatEntries())
    if (entry->ClassId() == Class.ArchiveCLSID) return entry;
  return nullptr;
}

// A type of the catalogue, or of a class the library added.
bool KnownType(const std::string& type) {
  if (FindFormatEntry(type)) return true;
  const TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  return FindDecompressFormatByShortName(registry, type) || FindUpdateFormatByShortName(registry, type);
}

void RequireKnownType(const std::string& type) {
  if (!KnownType(type)) throw ECommandLineError("unknown archive type -t" + type + " (vazarc i lists the types)");
}

int64_t FileSizeOf(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

bool EndsWithVolumeOne(const std::string& name) {
  return name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".001");
}

}  // namespace

std::string FormatLabel(const TVazArchiveClassInfo& Class) {
  if (const TVazFormatEntry* entry = FormatEntryOf(Class)) {
    std::string_view names = entry->ShortNames;
    return std::string(names.substr(0, names.find(';')));
  }
  return Class.ShortName.empty() ? Class.ArchiveName : Class.ShortName;
}

std::string VolumeMaskOf(const std::string& archiveName) {
  std::string mask;
  for (char c : archiveName) {
    mask += c;
    if (c == '%') mask += '%';
  }
  return mask + ".%.3d";
}

std::unique_ptr<TVazDecompressArchive> OpenReader(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  const std::string name = ExtractFileName(cl.Archive);
  TArchiveLocation where{cl.Archive, false};
  TVazDecompressArchiveClass cls;

  // NAME.001 is the first volume of NAME when NAME itself names a format; a name that says
  // nothing more is a plain split file.
  std::string stem;
  if (EndsWithVolumeOne(cl.Archive)) stem = cl.Archive.substr(0, cl.Archive.size() - 4);
  if (!cl.Type.empty()) {
    RequireKnownType(cl.Type);
    cls = FindDecompressFormatByShortName(registry, cl.Type);
    if (!cls) throw EVazCompressionError("the " + cl.Type + " format cannot be read, only written");
    if (!stem.empty() && cls->ArchiveCLSID != VazSplitFormat.ClassId()) where = {VolumeMaskOf(stem), true};
  } else {
    const std::string stemName = ExtractFileName(stem);
    if (!stem.empty() && !ExtractFileExt(stemName).empty()) {
      cls = registry.FindDecompressFormat(stemName);
      if (cls) where = {VolumeMaskOf(stem), true};
    }
    if (!cls) cls = registry.FindDecompressFormat(name);
    if (!cls && registry.FindCompressFormat(name))
      throw EVazCompressionError("the " + FormatLabel(*registry.FindCompressFormat(name)) + " format of " +
                                 cl.Archive + " can only be written, not read");
    if (!cls) throw EVazCompressionError("cannot tell the type of " + cl.Archive + " from its name; use -tTYPE");
  }
  const std::string firstFile = where.VolumeMask ? stem + ".001" : where.FileName;
  if (!FileExists(firstFile)) {
    if (DirectoryExists(firstFile)) throw EVazCompressionError(firstFile + " is a folder, not an archive");
    throw EVazCompressionError("cannot find archive " + firstFile);
  }
  // Every volume but the last has the size of the first; the split stream needs that size to
  // seek across volumes (with no limit it would stay inside the first one).
  const int64_t volumeSize = where.VolumeMask ? FileSizeOf(firstFile) : 0;
  std::unique_ptr<TVazDecompressArchive> archive = cls.Create(where.FileName, volumeSize, where.VolumeMask);
  session.Attach(*archive, false);
  return archive;
}

TWriterClasses FindWriterClasses(const TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  TWriterClasses found;
  if (!cl.Type.empty()) {
    RequireKnownType(cl.Type);
    found.Update = FindUpdateFormatByShortName(registry, cl.Type);
    found.Compress = FindCompressFormatByShortName(registry, cl.Type);
    if (!found.Update && !found.Compress)
      throw ECommandLineError("the " + cl.Type + " format can only be read, not written");
    return found;
  }
  const std::string name = ExtractFileName(cl.Archive);
  found.Update = registry.FindUpdateFormat(name);
  if (found.Update) {
    // The compress class of the same format, for the settings only it has.
    found.Compress = FindCompressFormatByShortName(registry, found.Update->ShortName);
  } else {
    found.Compress = registry.FindCompressFormat(name);
  }
  if (!found.Update && !found.Compress) {
    if (registry.FindDecompressFormat(name))
      throw ECommandLineError("the format of " + cl.Archive + " can only be read, not written");
    throw ECommandLineError("cannot tell the type of " + cl.Archive + " from its name; use -tTYPE");
  }
  return found;
}

}  // namespace vaz::cli
