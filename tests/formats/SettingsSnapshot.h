/*
 * Asks an archive for each option interface in turn and keeps the answers as optional values, so
 * that a setting an archive does not offer stays empty. The defaulted equality then compares two
 * archives, or an archive and a hand-built expectation, in one step, and the stream operator gives
 * a failed comparison readable text. ReadSettings expects EXPECT_EQ to be defined already, so a
 * test includes gtest before this header.
 */
#pragma once
// Everything an archive answers through its option interfaces, read in one go, so that tests
// compare whole settings (what is offered and what it holds) instead of single values.
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include <vazarchive/formats/OptionInterfaces.h>
#include <vazarchive/model/CompressionArchive.h>

namespace vaz::formats_test {

// An empty field means that the interface is not offered, which differs from an offered setting
// that holds 0 or false: an empty Threads and a Threads of 0 are unequal.
struct TSettingsSnapshot {
  std::optional<uint32_t> Threads;
  std::optional<uint32_t> Level;
  std::optional<TVazCompressionMethod> Method;
  std::optional<uint8_t> SupportedMethods;
  std::optional<TVazEncryptionMethod> Encryption;
  std::optional<uint8_t> SupportedEncryption;
  std::optional<uint32_t> Dictionary;
  std::optional<uint32_t> Passes;
  std::optional<bool> RemoveSfx;
  std::optional<bool> CompressHeader;
  std::optional<bool> CompressHeaderFull;
  std::optional<bool> EncryptHeader;
  std::optional<bool> SaveCreation;
  std::optional<bool> SaveLastAccess;
  std::optional<bool> SaveLastWrite;
  std::optional<uint32_t> Algorithm;
  std::optional<std::vector<uint32_t>> SupportedAlgorithms;
  std::optional<int64_t> SolidBlockSize;
  std::optional<bool> SolidExtension;

  // The comparison is memberwise, so a new field takes part by itself. ReadSettings and the stream
  // operator have to be extended by hand, or the field stays empty and unprinted.
  friend bool operator==(const TSettingsSnapshot&, const TSettingsSnapshot&) = default;
};

inline TSettingsSnapshot ReadSettings(TVazCompressionArchive& a) {
  TSettingsSnapshot s;
  if (auto* i = Supports<IVazArchiveNumberOfThreads>(a)) s.Threads = i->GetNumberOfThreads();
  if (auto* i = Supports<IVazArchiveCompressionLevel>(a)) {
    s.Level = i->GetCompressionLevel();
    // The range is the same for every format.
    EXPECT_EQ(i->GetCompressionLevelMax(), 9u);
    // Both limits are checked without stopping, so the rest of the snapshot is still filled. They
    // are not kept in it.
    EXPECT_EQ(i->GetCompressionLevelMin(), 0u);
  }
  if (auto* i = Supports<IVazArchiveCompressionMethod>(a)) {
    s.Method = i->GetCompressionMethod();
    s.SupportedMethods = i->GetSupportedCompressionMethods().Bits();
  }
  if (auto* i = Supports<IVazArchiveEncryptionMethod>(a)) {
    s.Encryption = i->GetEncryptionMethod();
    s.SupportedEncryption = i->GetSupportedEncryptionMethods().Bits();
  }
  if (auto* i = Supports<IVazArchiveDictionarySize>(a)) s.Dictionary = i->GetDictionarySize();
  if (auto* i = Supports<IVazArchiveNumberOfPasses>(a)) s.Passes = i->GetNumberOfPasses();
  if (auto* i = Supports<IVazArchiveRemoveSfxBlock>(a)) s.RemoveSfx = i->GetRemoveSfxBlock();
  if (auto* i = Supports<IVazArchiveCompressHeader>(a)) {
    s.CompressHeader = i->GetCompressHeader();
    // One interface answers both flags, so they are either both filled or both empty.
    s.CompressHeaderFull = i->GetCompressHeaderFull();
  }
  if (auto* i = Supports<IVazArchiveEncryptHeader>(a)) s.EncryptHeader = i->GetEncryptHeader();
  if (auto* i = Supports<IVazArchiveSaveCreationDateTime>(a)) s.SaveCreation = i->GetSaveCreationDateTime();
  if (auto* i = Supports<IVazArchiveSaveLastAccessDateTime>(a)) s.SaveLastAccess = i->GetSaveLastAccessDateTime();
  if (auto* i = Supports<IVazArchiveSaveLastWriteDateTime>(a)) s.SaveLastWrite = i->GetSaveLastWriteDateTime();
  if (auto* i = Supports<IVazArchiveAlgorithm>(a)) {
    s.Algorithm = i->GetAlgorithm();
    s.SupportedAlgorithms = i->GetSupportedAlgorithms();
  }
  if (auto* i = Supports<IVazArchiveSolid>(a)) {
    s.SolidBlockSize = i->GetSolidBlockSize();
    s.SolidExtension = i->GetSolidExtension();
  }
  return s;
}

template <class T>
void PrintField(std::ostream& os, const char* name, const std::optional<T>& v) {
  // The unary plus promotes uint8_t to int: a set of 0x1F prints as 31 and not as a control
  // character. Empty fields print nothing, so a name absent from the text is a setting not
  // offered.
  if (v) os << name << '=' << +*v << ' ';
}

inline std::ostream& operator<<(std::ostream& os, const TSettingsSnapshot& s) {
  PrintField(os, "threads", s.Threads);
  PrintField(os, "level", s.Level);
  PrintField(os, "method", s.Method);
  PrintField(os, "methods", s.SupportedMethods);
  PrintField(os, "encryption", s.Encryption);
  PrintField(os, "encryptions", s.SupportedEncryption);
  PrintField(os, "dictionary", s.Dictionary);
  PrintField(os, "passes", s.Passes);
  PrintField(os, "rsfx", s.RemoveSfx);
  PrintField(os, "hc", s.CompressHeader);
  PrintField(os, "hcf", s.CompressHeaderFull);
  PrintField(os, "he", s.EncryptHeader);
  PrintField(os, "tc", s.SaveCreation);
  PrintField(os, "ta", s.SaveLastAccess);
  PrintField(os, "tm", s.SaveLastWrite);
  PrintField(os, "algorithm", s.Algorithm);
  // A vector has no stream operator, so the text shows its length only, while equality compares
  // the elements.
  if (s.SupportedAlgorithms) os << "algorithms=" << s.SupportedAlgorithms->size() << ' ';
  PrintField(os, "solid", s.SolidBlockSize);
  PrintField(os, "solidext", s.SolidExtension);
  return os;
}

}  // namespace vaz::formats_test
