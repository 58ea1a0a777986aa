#pragma once
// The settings of each format, built from the option pieces. A compress and an update class of
// one format share one of these; they differ only in the constants given here as template
// arguments and in the busy guard their archive class supplies.
#include <vazarchive/Export.h>
#include <vazarchive/formats/OptionPieces.h>

namespace vaz {

// For the archive classes that have no settings.
class VAZ_API TVazNoSettings {
 protected:
  ~TVazNoSettings() = default;
  void InitializeSettingDefaults() {}
  void* QueryOptionSet(const TGUID&) { return nullptr; }
  // Nothing to guard; declared so that every archive class can supply the guard alike.
  virtual void GuardSettingChange() {}
};

inline constexpr TVazEncryptionMethods AllEncryptionMethods{emNone, emAES128, emAES192, emAES256, emZipCrypto};

// Compress offers PPMd, update does not; neither offers LZMA2.
inline constexpr TVazCompressionMethods ZipCompressMethods{cmCopy, cmDeflate, cmDeflate64, cmBZip2, cmLZMA, cmPPMd};
inline constexpr TVazCompressionMethods ZipUpdateMethods{cmCopy, cmDeflate, cmDeflate64, cmBZip2, cmLZMA};
inline constexpr TVazCompressionMethods XzMethods{cmLZMA2};

template <TVazCompressionMethods Methods>
class TVazZipSettings
    : public TVazOptionSet<TVazAlgorithmOption<true>, TVazThreadsOption, TVazPassesOption, TVazDictionaryOption,
                           TVazEncryptionOption<AllEncryptionMethods>, TVazMethodOption<Methods, true>,
                           TVazLevelOption> {
 protected:
  ~TVazZipSettings() = default;
  void InitializeSettingDefaults() {
    this->FNumberOfThreads = 1;
    this->FEncryptionMethod = emZipCrypto;
    this->FDictionarySize = 900000;
    this->FCompressionLevel = 7;
    this->FCompressionMethod = cmDeflate;
    this->FNumberOfPasses = 3;
    this->FAlgorithm = 1;
  }
  void CoupleToLevel(uint32_t Level) override {
    ApplyLevelCoupling(ZipLevelCoupling(this->FCompressionMethod), Level,
                       {&this->FNumberOfPasses, &this->FDictionarySize, &this->FAlgorithm});
  }
};

class VAZ_API TVazBZip2Settings
    : public TVazOptionSet<TVazThreadsOption, TVazPassesOption, TVazDictionaryOption, TVazLevelOption> {
 protected:
  ~TVazBZip2Settings() = default;
  void InitializeSettingDefaults() {
    FNumberOfThreads = 1;
    FDictionarySize = 900000;
    FCompressionLevel = 7;
    FNumberOfPasses = 2;
  }
  void CoupleToLevel(uint32_t Level) override {
    ApplyLevelCoupling(BZip2LevelCoupling(), Level, {&FNumberOfPasses, &FDictionarySize, nullptr});
  }
};

// The settings a 7z compress and update archive share; Extra adds what only one of them has.
template <class... Extra>
class TVaz7zSettingsOf
    : public TVazOptionSet<Extra..., TVazSaveLastWriteTimeOption, TVazSaveLastAccessTimeOption,
                           TVazSaveCreationTimeOption, TVazEncryptHeaderOption, TVazCompressHeaderOption,
                           TVazRemoveSfxOption, TVazThreadsOption, TVazDictionaryOption, TVazLevelOption> {
 protected:
  ~TVaz7zSettingsOf() = default;
  void InitializeSettingDefaults() {
    this->FNumberOfThreads = 1;
    this->FEncryptHeader = false;
    this->FRemoveSfxBlock = false;
    this->FDictionarySize = 16 * 1024 * 1024;
    this->FCompressionLevel = 6;
    this->FCompressHeader = false;
    this->FCompressHeaderFull = false;
    this->FSaveLastAccessDateTime = true;
    this->FSaveCreationDateTime = true;
    this->FSaveLastWriteDateTime = true;
  }
  void CoupleToLevel(uint32_t Level) override {
    ApplyLevelCoupling(SevenZipLevelCoupling(), Level, {nullptr, &this->FDictionarySize, nullptr});
  }
};

using TVaz7zUpdateSettings = TVaz7zSettingsOf<>;

class VAZ_API TVaz7zCompressSettings : public TVaz7zSettingsOf<TVazSolidOption> {
 protected:
  ~TVaz7zCompressSettings() = default;
  void InitializeSettingDefaults() {
    TVaz7zSettingsOf::InitializeSettingDefaults();
    FSolidBlockSize = 4294967295;
    FSolidExtension = false;
  }
};

class VAZ_API TVazGZipSettings : public TVazOptionSet<TVazAlgorithmOption<false>, TVazPassesOption, TVazLevelOption> {
 protected:
  ~TVazGZipSettings() = default;
  void InitializeSettingDefaults() {
    FCompressionLevel = 7;
    FNumberOfPasses = 3;
    FAlgorithm = 1;
  }
  void CoupleToLevel(uint32_t Level) override {
    ApplyLevelCoupling(GZipLevelCoupling(), Level, {&FNumberOfPasses, nullptr, &FAlgorithm});
  }
};

// The level is the library's xz writer's own (0 to 9); 5 is what it writes without one.
class VAZ_API TVazXzSettings : public TVazOptionSet<TVazMethodOption<XzMethods, false>, TVazLevelOption> {
 protected:
  ~TVazXzSettings() = default;
  void InitializeSettingDefaults() {
    FCompressionMethod = cmLZMA2;
    FCompressionLevel = 5;
  }
  // The writer derives its dictionary and match finder from the level itself.
  void CoupleToLevel(uint32_t) override {}
};

// The readers of Zip, BZip2 and 7z: only the thread count.
class VAZ_API TVazThreadsSettings : public TVazOptionSet<TVazThreadsOption> {
 protected:
  ~TVazThreadsSettings() = default;
  void InitializeSettingDefaults() { FNumberOfThreads = 1; }
};

}  // namespace vaz
