#pragma once
// The registry of archive classes, one list per kind, searched in registration order by
// matching a file name against each class's masks.
//
// Threads: lookups only read, and may run on several threads at once. Registration is not
// locked: every RegisterFormat, AdoptFormat, UnregisterFormat (and RegisterLibraryFormats) ends
// before the first lookup, at the start of the program, before other threads look formats up.
// A search walks a list entry by entry (OpenArchiveByContent opens archives on the way), so a
// lock around each call would not make a registration in the middle of one sound.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vazarchive/Export.h>
#include <vazarchive/model/ArchiveClass.h>

namespace vaz {

// The archive classes a program knows, one list per kind (compress, decompress, update), in
// the order of every search. GetFormatRegistry gives the one the engine uses.
class VAZ_API TVazCompressionArchiveFormats {
 public:
  // Registers the built-in classes (RegisterBuiltinFormats).
  TVazCompressionArchiveFormats();
  TVazCompressionArchiveFormats(const TVazCompressionArchiveFormats&) = delete;
  TVazCompressionArchiveFormats& operator=(const TVazCompressionArchiveFormats&) = delete;

  // Into the update, decompress or compress list by ancestry (in that order of tests);
  // a class of none of the kinds is ignored. No duplicate check.
  void RegisterFormat(TVazCompressionArchiveClass AClass);
  // The same for a class whose descriptor was made at run time: the registry keeps the
  // descriptor for as long as it lives, also after UnregisterFormat.
  void AdoptFormat(std::unique_ptr<TVazArchiveClassInfo> AClass);
  // Removes the first occurrence from the list of its kind, if there.
  void UnregisterFormat(TVazCompressionArchiveClass AClass);

  // The first class of the list that accepts the name, or a null reference.
  TVazCompressArchiveClass FindCompressFormat(std::string_view AFileName) const;
  TVazDecompressArchiveClass FindDecompressFormat(std::string_view AFileName) const;
  TVazUpdateArchiveClass FindUpdateFormat(std::string_view AFileName) const;
  // Every accepting list entry in list order.
  TVazCompressArchiveClassArray FindCompressFormats(std::string_view AFileName) const;
  TVazDecompressArchiveClassArray FindDecompressFormats(std::string_view AFileName) const;
  TVazUpdateArchiveClassArray FindUpdateFormats(std::string_view AFileName) const;

  int32_t CompressFormatCount() const { return static_cast<int32_t>(FCompressFormats.size()); }
  int32_t DecompressFormatCount() const { return static_cast<int32_t>(FDecompressFormats.size()); }
  int32_t UpdateFormatCount() const { return static_cast<int32_t>(FUpdateFormats.size()); }
  // EListError outside 0..count-1.
  TVazCompressArchiveClass CompressFormatAt(int32_t Index) const;
  TVazDecompressArchiveClass DecompressFormatAt(int32_t Index) const;
  TVazUpdateArchiveClass UpdateFormatAt(int32_t Index) const;

 private:
  std::vector<TVazCompressArchiveClass> FCompressFormats;
  std::vector<TVazDecompressArchiveClass> FDecompressFormats;
  std::vector<TVazUpdateArchiveClass> FUpdateFormats;
  std::vector<std::unique_ptr<TVazArchiveClassInfo>> FOwnedClasses;
};

// Whether a class's masks (ArchiveExtensions) accept the file name; the whole name is matched,
// path included, ignoring case; empty, "*" and "*.*" masks accept all; a name without any '.'
// is matched with one appended.
VAZ_API bool ArchiveClassAcceptsFileName(const TVazArchiveClassInfo& Class, std::string_view AFileName);
VAZ_API bool FileNameMatchesArchiveMask(std::string_view AFileName, std::string_view Mask);

// The one registry, built on first use (safe from several threads at once), freed at exit.
VAZ_API TVazCompressionArchiveFormats& GetFormatRegistry();

}  // namespace vaz
