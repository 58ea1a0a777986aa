/*
 * Keeps the registered archive classes in three lists, for compressing, decompressing and
 * updating, and finds them by file name or by index. A class goes into one list according to its
 * base class, and its place there decides which class wins when several accept a name. The
 * built-in formats are registered on construction, so classes added later come after them. The
 * lists refer to descriptors by address; only those passed to AdoptFormat are owned by the
 * registry.
 */
#include <vazarchive/formats/FormatRegistry.h>

#include <algorithm>

#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/UpdateArchive.h>
#include <vazarchive/platform/Errors.h>
#include "WildCard.h"

namespace vaz {

// A name without a dot is tested with one added, so "core" becomes "core." and matches "*.", the
// mask of formats such as Elf. The three catch-all masks are answered first and accept any name.
bool FileNameMatchesArchiveMask(std::string_view AFileName, std::string_view Mask) {
  if (Mask.empty() || Mask == "*" || Mask == "*.*") return true;
  // The test covers the whole text, so a dot in a folder name counts.
  if (AFileName.find('.') == std::string_view::npos) return MatchesMask(std::string(AFileName) + ".", Mask);
  return MatchesMask(AFileName, Mask);
}

// One matching mask is enough: "a.gz" is accepted by "*.gz;*.gzip".
bool ArchiveClassAcceptsFileName(const TVazArchiveClassInfo& Class, std::string_view AFileName) {
  for (const std::string& mask : SplitMaskList(Class.ArchiveExtensions))
    if (FileNameMatchesArchiveMask(AFileName, mask)) return true;
  return false;
}

namespace {

template <class Ref>
std::vector<Ref> FindAll(const std::vector<Ref>& List, std::string_view FileName) {
  std::vector<Ref> found;
  for (const Ref& c : List)
    if (ArchiveClassAcceptsFileName(*c, FileName)) found.push_back(c);
  return found;
}

// The earliest registered class wins. The empty reference returned at the end stands for no match,
// so callers must test the result before using it.
template <class Ref>
Ref FindFirst(const std::vector<Ref>& List, std::string_view FileName) {
  for (const Ref& c : List)
    if (ArchiveClassAcceptsFileName(*c, FileName)) return c;
  return Ref();
}

template <class Ref>
Ref At(const std::vector<Ref>& List, int32_t Index) {
  // The index is checked while it is still signed; the cast below would turn -1 into a huge
  // position.
  CheckListIndex(Index, static_cast<int64_t>(List.size()));
  return List[static_cast<size_t>(Index)];
}

// Compares descriptor addresses, not names or class ids. It removes one entry per call and keeps
// the order of the rest; a class that is not listed is ignored.
template <class Ref>
void RemoveFirst(std::vector<Ref>& List, const TVazArchiveClassInfo* Info) {
  const auto it = std::find_if(List.begin(), List.end(), [&](const Ref& c) { return c.Info() == Info; });
  if (it != List.end()) List.erase(it);
}

}  // namespace

TVazCompressionArchiveFormats::TVazCompressionArchiveFormats() { RegisterBuiltinFormats(*this); }

// An update archive is also a compress archive, so the update test comes first.
void TVazCompressionArchiveFormats::RegisterFormat(TVazCompressionArchiveClass AClass) {
  if (!AClass) return;
  // The lists keep this address, so the descriptor must outlive its registration. A class of none
  // of the three kinds is dropped silently, and one registered twice is listed twice.
  const TVazArchiveClassInfo* info = AClass.Info();
  if (info->InheritsFrom(TVazUpdateArchive::StaticClassInfo()))
    FUpdateFormats.emplace_back(info);
  else if (info->InheritsFrom(TVazDecompressArchive::StaticClassInfo()))
    FDecompressFormats.emplace_back(info);
  else if (info->InheritsFrom(TVazCompressArchive::StaticClassInfo()))
    FCompressFormats.emplace_back(info);
}

// Registers first, because the pointer is empty once it has been moved. Growing FOwnedClasses
// moves the owning pointers but not the descriptors, so the addresses in the lists stay valid.
void TVazCompressionArchiveFormats::AdoptFormat(std::unique_ptr<TVazArchiveClassInfo> AClass) {
  if (!AClass) return;
  RegisterFormat(TVazCompressionArchiveClass(AClass.get()));
  FOwnedClasses.push_back(std::move(AClass));
}

// Tests the kinds in the same order as RegisterFormat, so it looks in the list where the class was
// put. An adopted descriptor stays owned afterwards, and references to it that are still held keep
// working.
void TVazCompressionArchiveFormats::UnregisterFormat(TVazCompressionArchiveClass AClass) {
  if (!AClass) return;
  const TVazArchiveClassInfo* info = AClass.Info();
  if (info->InheritsFrom(TVazUpdateArchive::StaticClassInfo()))
    RemoveFirst(FUpdateFormats, info);
  else if (info->InheritsFrom(TVazDecompressArchive::StaticClassInfo()))
    RemoveFirst(FDecompressFormats, info);
  else if (info->InheritsFrom(TVazCompressArchive::StaticClassInfo()))
    RemoveFirst(FCompressFormats, info);
}

TVazCompressArchiveClass TVazCompressionArchiveFormats::FindCompressFormat(std::string_view AFileName) const {
  return FindFirst(FCompressFormats, AFileName);
}
TVazDecompressArchiveClass TVazCompressionArchiveFormats::FindDecompressFormat(std::string_view AFileName) const {
  return FindFirst(FDecompressFormats, AFileName);
}
TVazUpdateArchiveClass TVazCompressionArchiveFormats::FindUpdateFormat(std::string_view AFileName) const {
  return FindFirst(FUpdateFormats, AFileName);
}
// Returns the matches in registration order, so the first one is what FindCompressFormat would
// give.
TVazCompressArchiveClassArray TVazCompressionArchiveFormats::FindCompressFormats(std::string_view AFileName) const {
  return FindAll(FCompressFormats, AFileName);
}
TVazDecompressArchiveClassArray TVazCompressionArchiveFormats::FindDecompressFormats(
    std::string_view AFileName) const {
  return FindAll(FDecompressFormats, AFileName);
}
TVazUpdateArchiveClassArray TVazCompressionArchiveFormats::FindUpdateFormats(std::string_view AFileName) const {
  return FindAll(FUpdateFormats, AFileName);
}

// Index counts within this kind only, from 0, and removing a class shifts the later ones down by
// one.
TVazCompressArchiveClass TVazCompressionArchiveFormats::CompressFormatAt(int32_t Index) const {
  return At(FCompressFormats, Index);
}
TVazDecompressArchiveClass TVazCompressionArchiveFormats::DecompressFormatAt(int32_t Index) const {
  return At(FDecompressFormats, Index);
}
TVazUpdateArchiveClass TVazCompressionArchiveFormats::UpdateFormatAt(int32_t Index) const {
  return At(FUpdateFormats, Index);
}

TVazCompressionArchiveFormats& GetFormatRegistry() {
  // Built once even when the first lookups race; freed at exit.
  static TVazCompressionArchiveFormats registry;
  // Every caller shares this object. Only its construction is guarded: the methods take no lock,
  // so registering must not overlap with lookups on other threads.
  return registry;
}

}  // namespace vaz
