#include "vazarc/ArchiveOpening.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

#include <vazarchive/platform/CaseFold.h>
#include "FileAttributes.h"
#include "FileUtils.h"
#include "PathNames.h"
#include "vazarc/CommandLine.h"
#include "vazarc/CompressedTar.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/Session.h"
#include "vazarc/StandardInputSource.h"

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
  TFileAttributeData st;
  return QueryFileAttributes(fileName, st) ? st.FileSize : 0;
}

bool EndsWithVolumeOne(const std::string& name) {
  return name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".001");
}

// An archive with errors is not rewritten: what the library could not read would be lost.
void RequireSound(const TVazCompressionArchive& archive, const std::string& name) {
  if (archive.ArchiveErrors().empty()) return;
  throw EVazCompressionError(name + " has errors and is left as it was: " + archive.ArchiveErrorText());
}

// The name of the tar a gzip, bzip2, xz, zstd, lzma or Z stream holds; empty when it holds
// something else.
std::string TarInsideName(const TVazDecompressArchive& outer) {
  if (outer.ItemCount() != 1 || !IsSingleStreamFormat(FormatLabel(outer.ClassInfo()))) return {};
  std::string inner;
  try {
    inner = outer.Items(0).NestedArchiveName();
  } catch (const EVazCompressionError&) {
    return {};
  }
  if (inner.size() < 4 || !SameText(std::string_view(inner).substr(inner.size() - 4), ".tar")) return {};
  return inner;
}

// The decoded tar, read as it is decoded; readOnce: in one pass, by a tar opened in one pass.
std::unique_ptr<TVazDecodedItemStream> DecodedTar(std::unique_ptr<TVazDecompressArchive> outer, bool readOnce = false) {
  // xz keeps the exact size in its index; gzip keeps it modulo 4 GiB, the others not at all.
  const TVazCompressionItem& item = outer->Items(0);
  const bool exact = SameText(FormatLabel(outer->ClassInfo()), "xz") && item.ValidProperties().Contains(ipFileSize);
  const int64_t size = exact ? item.FileSize() : -1;
  auto stream = std::make_unique<TVazDecodedItemStream>(std::move(outer), 0, size);
  stream->SetReadOnce(readOnce);
  return stream;
}

// The single-stream format whose signature starts head, or "".
std::string CompressorOf(const std::string& head) {
  static const struct {
    std::string_view Magic;
    const char* Format;
  } kMagics[] = {{"\x1f\x8b", "gzip"}, {"BZh", "bzip2"}, {"\xfd" "7zXZ", "xz"}, {"\x28\xb5\x2f\xfd", "zstd"},
                 {"\x1f\x9d", "z"}};
  for (const auto& m : kMagics)
    if (head.compare(0, m.Magic.size(), m.Magic) == 0) return m.Format;
  return "";
}

// A gzip, bzip2, xz, zstd, lzma or Z stream whose one item is a tar is read as that tar, as
// tar itself does; -tgzip and the like keep the one stream.
std::unique_ptr<TVazDecompressArchive> TarInside(std::unique_ptr<TVazDecompressArchive> outer, TSession& session,
                                                 const TVazArchivePreparation<TVazDecompressArchive>& prepare) {
  if (TarInsideName(*outer).empty()) return outer;
  const TVazDecompressArchiveClass tar = FindDecompressFormatByShortName(GetFormatRegistry(), "tar");
  if (!tar) return outer;
  // x, e and t take each item as the tar's one pass reaches it, so the data is decoded once
  // (listing first would decode it all, and extracting would decode it again); l lists.
  const TCommand command = session.CommandLine().Command;
  const bool onePass = command == TCommand::Extract || command == TCommand::ExtractFlat || command == TCommand::Test;
  std::unique_ptr<TVazDecodedItemStream> stream = DecodedTar(std::move(outer), onePass);
  std::unique_ptr<TVazDecompressArchive> archive = tar.Create(stream.release(), 0, true);
  session.Attach(*archive, false);
  if (prepare) prepare(*archive);
  ListArchive(*archive, session, session.CommandLine().Archive);
  return archive;
}

// -si: the archive is read from standard input in one pass, with the class -t names. A tar
// that comes compressed (`gzip -c a.tar | vazarc x -si -ttar`) is decoded on the way, as tar
// itself reads it; -tgzip and the like keep the one stream.
std::unique_ptr<TVazDecompressArchive> OpenStandardInput(TSession& session,
                                                         const TVazArchivePreparation<TVazDecompressArchive>& prepare) {
  const TCommandLine& cl = session.CommandLine();
  TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  RequireKnownType(cl.Type);
  TVazDecompressArchiveClass cls = FindDecompressFormatByShortName(registry, cl.Type);
  if (!cls) throw EVazCompressionError("the " + cl.Type + " format cannot be read, only written");
  if (isatty(STDIN_FILENO))
    throw ECommandLineError("-si: standard input is a terminal; send the archive through a pipe or from a file (< FILE)");
  auto input = std::make_unique<TStandardInputSource>();
  std::string outer;
  if (SameText(cl.Type, "tar")) outer = CompressorOf(input->Peek(6));
  auto open = [&](TVazDecompressArchiveClass c, TStream* stream) {
    std::unique_ptr<TVazDecompressArchive> archive = c.Create(stream, 0, true);
    session.Attach(*archive, false);
    if (prepare) prepare(*archive);
    ListArchive(*archive, session, ShownArchiveName(cl));
    return archive;
  };
  if (outer.empty()) return open(cls, input.release());
  const TVazDecompressArchiveClass outerClass = FindDecompressFormatByShortName(registry, outer);
  if (!outerClass) return open(cls, input.release());
  std::unique_ptr<TVazDecompressArchive> compressed = open(outerClass, input.release());
  if (compressed->ItemCount() != 1) throw EVazCompressionError("standard input holds no " + outer + " stream");
  return open(cls, new TVazDecodedItemStream(std::move(compressed), 0, -1));
}

}  // namespace

std::string FormatLabel(const TVazArchiveClassInfo& Class) {
  if (const TVazFormatEntry* entry = FormatEntryOf(Class)) {
    std::string_view names = entry->ShortNames;
    return std::string(names.substr(0, names.find(';')));
  }
  return Class.ShortName.empty() ? Class.ArchiveName : Class.ShortName;
}

void CheckDecodedWhole(TVazCompressionArchive& archive) {
  if (archive.VolumeCount() != 1) return;
  if (auto* decoded = dynamic_cast<TVazDecodedItemStream*>(archive.Volumes(0).Stream())) decoded->CheckDecodedWhole();
}

std::string VolumeMaskOf(const std::string& archiveName) {
  std::string mask;
  for (char c : archiveName) {
    mask += c;
    if (c == '%') mask += '%';
  }
  return mask + ".%.3d";
}

std::unique_ptr<TVazDecompressArchive> OpenReader(TSession& session,
                                                  const TVazArchivePreparation<TVazDecompressArchive>& prepare) {
  const TCommandLine& cl = session.CommandLine();
  TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  if (cl.FromStdin) return OpenStandardInput(session, prepare);
  TArchiveLocation where{cl.Archive, false};
  TVazDecompressArchiveClass cls;

  // NAME.001 is the first volume of NAME when NAME itself names a format; a name that says
  // nothing more is a plain split file, or an archive of its own: its content tells.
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
  }
  const std::string firstFile = where.VolumeMask ? stem + ".001" : where.FileName;
  if (!FileExists(firstFile)) {
    if (DirectoryExists(firstFile)) throw EVazCompressionError(firstFile + " is a folder, not an archive");
    throw EVazCompressionError("cannot find archive " + firstFile);
  }
  auto attach = [&](TVazDecompressArchive& archive) {
    session.Attach(archive, false);
    if (prepare) prepare(archive);
  };
  if (!cls) {
    try {
      std::unique_ptr<TVazDecompressArchive> archive = OpenArchiveByContent(cl.Archive, attach);
      RequirePassword(session, cl.Archive);
      // -so hands on the stream itself, as the 7z command does, so that `x -so a.tar.gz | tar x`
      // gets the tar.
      if (cl.ToStdout) return archive;
      return TarInside(std::move(archive), session, prepare);
    } catch (const EVazCompressionError&) {
      if (InterruptRequested()) throw;
      RequirePassword(session, cl.Archive);
      throw;
    }
  }
  // Every volume but the last has the size of the first; the split stream needs that size to
  // seek across volumes (with no limit it would stay inside the first one).
  const int64_t volumeSize = where.VolumeMask ? FileSizeOf(firstFile) : 0;
  std::unique_ptr<TVazDecompressArchive> archive = cls.Create(where.FileName, volumeSize, where.VolumeMask);
  attach(*archive);
  ListArchive(*archive, session, cl.Archive);
  return archive;
}

std::unique_ptr<TVazUpdateArchive> OpenUpdater(TSession& session, bool forWriting,
                                               const TVazArchivePreparation<TVazUpdateArchive>& prepare) {
  const TCommandLine& cl = session.CommandLine();
  auto attach = [&](TVazUpdateArchive& archive) {
    session.Attach(archive, forWriting);
    if (prepare) prepare(archive);
  };
  if (!cl.Type.empty()) {
    const TWriterClasses classes = FindWriterClasses(session);
    if (!classes.Update)
      throw EVazCompressionError("the " + FormatLabel(*classes.Compress.Info()) + " format cannot update " +
                                 cl.Archive + "; remove it first or choose another name");
    if (!FileExists(cl.Archive)) throw EVazCompressionError("cannot find archive " + cl.Archive);
    std::unique_ptr<TVazUpdateArchive> archive = classes.Update.Create(cl.Archive, 0, false);
    attach(*archive);
    ListArchive(*archive, session, cl.Archive);
    RequireSound(*archive, cl.Archive);
    return archive;
  }
  if (!FileExists(cl.Archive)) throw EVazCompressionError("cannot find archive " + cl.Archive);
  std::unique_ptr<TVazUpdateArchive> archive;
  try {
    archive = OpenUpdateArchiveByContent(cl.Archive, attach);
    RequirePassword(session, cl.Archive);
  } catch (const EVazCompressionError&) {
    if (InterruptRequested()) throw;
    RequirePassword(session, cl.Archive);
    // Worth saying why: the format is known, it just cannot be written.
    std::unique_ptr<TVazDecompressArchive> reader;
    try {
      reader = OpenArchiveByContent(cl.Archive, [&](TVazDecompressArchive& a) { session.Attach(a, false); });
    } catch (const EVazCompressionError&) {
    }
    if (reader)
      throw EVazCompressionError("the " + FormatLabel(reader->ClassInfo()) + " format cannot update " + cl.Archive);
    throw;
  }
  RequireSound(*archive, cl.Archive);
  return archive;
}

std::unique_ptr<TCompressedTarUpdate> OpenCompressedTarUpdater(
    TSession& session, const TVazArchivePreparation<TVazCompressArchive>& prepareOuter) {
  const TCommandLine& cl = session.CommandLine();
  if (!cl.Type.empty() || !FileExists(cl.Archive)) return nullptr;
  std::unique_ptr<TVazDecompressArchive> outer;
  try {
    outer = OpenArchiveByContent(cl.Archive, [&](TVazDecompressArchive& a) { session.Attach(a, false); });
  } catch (const EVazCompressionError&) {
    if (InterruptRequested()) throw;
    return nullptr;  // the plain update says what is wrong
  }
  const std::string innerName = TarInsideName(*outer);
  if (innerName.empty()) return nullptr;
  RequireSound(*outer, cl.Archive);
  TVazCompressionArchiveFormats& registry = GetFormatRegistry();
  const std::string label = FormatLabel(outer->ClassInfo());
  const TVazCompressArchiveClass writer = FindCompressFormatByShortName(registry, label);
  if (!writer)
    throw EVazCompressionError("the library cannot write the " + label + " format, so " + cl.Archive +
                               " cannot be updated; it is left as it was");
  const TVazUpdateArchiveClass tarClass = FindUpdateFormatByShortName(registry, "tar");
  if (!tarClass) throw EVazCompressionError("the tar format cannot be updated, so " + cl.Archive + " is left as it was");

  std::unique_ptr<TVazUpdateArchive> tar = tarClass.Create(DecodedTar(std::move(outer)).release(), 0, true);
  session.Attach(*tar, false);
  ListArchive(*tar, session, cl.Archive);
  RequireSound(*tar, cl.Archive);
  CheckDecodedWhole(*tar);
  // The outer archive's progress covers the writing; the tar's would only make the line jump.
  tar->SetOnProgress([](TVazCompressionArchive* sender, int64_t, int64_t) {
    if (sender && InterruptRequested()) sender->SetCancelCurrentOperation(true);
  });
  auto* rewritten = dynamic_cast<TVazOutOfPlaceUpdateArchive*>(tar.get());
  if (!rewritten) throw EVazCompressionError("the tar format cannot be updated, so " + cl.Archive + " is left as it was");
  tar.release();

  auto update = std::make_unique<TCompressedTarUpdate>();
  update->Tar = rewritten;
  std::unique_ptr<TVazOutOfPlaceUpdateArchive> owned(rewritten);
  // A new archive of the old one's own format, whatever the name says, written beside it and
  // moved over it only when complete.
  update->Outer = writer.Create(cl.Archive, 0, false);
  session.Attach(*update->Outer, true);
  if (prepareOuter) prepareOuter(*update->Outer);
  update->Nested = std::make_unique<TVazNestedCompression>(*update->Outer, std::move(owned), innerName);
  return update;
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
