#pragma once
// Compression settings are optional capabilities: a format class implements the interfaces of
// the settings it has, and callers (and the settings hand-over to the library) ask an archive
// for each one by its GUID. The archive is not reference-counted, so a pointer obtained from it
// must not outlive it; the protected destructors keep anyone from deleting through one.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <vazarchive/Export.h>
#include <vazarchive/platform/EnumSet.h>
#include <vazarchive/platform/Guid.h>

namespace vaz {

// Ordinals are part of the contract: sets store one bit per ordinal and the library's method
// names are looked up by ordinal.
enum TVazCompressionMethod : uint8_t { cmCopy, cmDeflate, cmDeflate64, cmBZip2, cmLZMA, cmLZMA2, cmPPMd };
enum TVazEncryptionMethod : uint8_t { emNone, emAES128, emAES192, emAES256, emZipCrypto };

// A set of enumeration members held in one byte, bit n standing for the member of ordinal n.
template <class E>
using TVazByteSet = TEnumSet<E, uint8_t>;

using TVazCompressionMethods = TVazByteSet<TVazCompressionMethod>;
using TVazEncryptionMethods = TVazByteSet<TVazEncryptionMethod>;
static_assert(sizeof(TVazCompressionMethods) == 1 && sizeof(TVazEncryptionMethods) == 1);

using TDynCardinalArray = std::vector<uint32_t>;

// GUID literal helper: the eight trailing bytes in stored order.
namespace option_guid {
constexpr TGUID Make(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
                     uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7) {
  return TGUID{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}
}  // namespace option_guid

// Methods are declared in the order of the interfaces' slots.

class VAZ_API IVazArchiveNumberOfThreads {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x9CFAB801, 0xE68E, 0x4A51, 0xAC, 0x49, 0x27, 0x7B, 0x29, 0x7F, 0x11, 0x41);
  virtual uint32_t GetNumberOfThreads() const = 0;
  virtual void SetNumberOfThreads(uint32_t Value) = 0;

 protected:
  ~IVazArchiveNumberOfThreads() = default;
};

class VAZ_API IVazArchiveCompressionLevel {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0xA6A2F55F, 0x2860, 0x4E44, 0xBC, 0x20, 0x8C, 0x5D, 0x3E, 0x32, 0x2A, 0xB6);
  virtual uint32_t GetCompressionLevel() const = 0;
  virtual uint32_t GetCompressionLevelMax() const = 0;
  virtual uint32_t GetCompressionLevelMin() const = 0;
  virtual void SetCompressionLevel(uint32_t Value) = 0;

 protected:
  ~IVazArchiveCompressionLevel() = default;
};

class VAZ_API IVazArchiveCompressionMethod {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x2818F8E8, 0x7D5F, 0x4C8C, 0x86, 0x5E, 0x9B, 0xA4, 0x51, 0x2B, 0xB7, 0x66);
  virtual TVazCompressionMethod GetCompressionMethod() const = 0;
  virtual TVazCompressionMethods GetSupportedCompressionMethods() const = 0;
  virtual void SetCompressionMethod(TVazCompressionMethod Value) = 0;

 protected:
  ~IVazArchiveCompressionMethod() = default;
};

class VAZ_API IVazArchiveEncryptionMethod {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x643485B6, 0x66A1, 0x41C9, 0xA1, 0x3B, 0x0A, 0x84, 0x53, 0xE9, 0xD0, 0xC9);
  virtual TVazEncryptionMethod GetEncryptionMethod() const = 0;
  virtual TVazEncryptionMethods GetSupportedEncryptionMethods() const = 0;
  virtual void SetEncryptionMethod(TVazEncryptionMethod Value) = 0;

 protected:
  ~IVazArchiveEncryptionMethod() = default;
};

class VAZ_API IVazArchiveDictionarySize {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0xD3949834, 0x9F3B, 0x49BC, 0x84, 0x03, 0xFE, 0x3C, 0xE5, 0xFD, 0xCF, 0x35);
  // In bytes; 0 leaves the size to the library, which then picks its own for the level.
  virtual uint32_t GetDictionarySize() const = 0;
  virtual void SetDictionarySize(uint32_t Value) = 0;

 protected:
  ~IVazArchiveDictionarySize() = default;
};

class VAZ_API IVazArchiveNumberOfPasses {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0xC61B2814, 0x50CE, 0x4C3C, 0x84, 0xA5, 0xBA, 0xCF, 0x8A, 0x57, 0xE3, 0xBC);
  virtual uint32_t GetNumberOfPasses() const = 0;
  virtual void SetNumberOfPasses(uint32_t Value) = 0;

 protected:
  ~IVazArchiveNumberOfPasses() = default;
};

class VAZ_API IVazArchiveRemoveSfxBlock {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x852D050D, 0x734E, 0x4610, 0x90, 0x2A, 0x8F, 0xB8, 0x45, 0xDB, 0x32, 0xA9);
  virtual bool GetRemoveSfxBlock() const = 0;
  virtual void SetRemoveSfxBlock(bool Value) = 0;

 protected:
  ~IVazArchiveRemoveSfxBlock() = default;
};

class VAZ_API IVazArchiveCompressHeader {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x22C62A3B, 0xA58E, 0x4F88, 0x9D, 0x3F, 0x08, 0x58, 0x6B, 0x54, 0x26, 0x39);
  virtual bool GetCompressHeader() const = 0;
  virtual bool GetCompressHeaderFull() const = 0;
  virtual void SetCompressHeader(bool Value) = 0;
  virtual void SetCompressHeaderFull(bool Value) = 0;

 protected:
  ~IVazArchiveCompressHeader() = default;
};

class VAZ_API IVazArchiveEncryptHeader {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x7DBA20A8, 0x48A1, 0x4CA2, 0xB9, 0xAC, 0x41, 0xC2, 0x19, 0xA0, 0x9A, 0x4A);
  virtual bool GetEncryptHeader() const = 0;
  virtual void SetEncryptHeader(bool Value) = 0;

 protected:
  ~IVazArchiveEncryptHeader() = default;
};

class VAZ_API IVazArchiveSaveCreationDateTime {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x8B212BF9, 0xC13F, 0x4582, 0xA4, 0xFA, 0xA4, 0x0E, 0x53, 0x8E, 0xFF, 0x65);
  virtual bool GetSaveCreationDateTime() const = 0;
  virtual void SetSaveCreationDateTime(bool Value) = 0;

 protected:
  ~IVazArchiveSaveCreationDateTime() = default;
};

class VAZ_API IVazArchiveSaveLastAccessDateTime {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x1A4B2906, 0x9DD2, 0x4584, 0xB7, 0xA3, 0x36, 0x39, 0xDA, 0x92, 0xAF, 0xC5);
  virtual bool GetSaveLastAccessDateTime() const = 0;
  virtual void SetSaveLastAccessDateTime(bool Value) = 0;

 protected:
  ~IVazArchiveSaveLastAccessDateTime() = default;
};

class VAZ_API IVazArchiveSaveLastWriteDateTime {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x0C1729DC, 0x35E8, 0x43D4, 0x8E, 0xCA, 0x54, 0xF2, 0x0C, 0xDF, 0xF8, 0x7A);
  virtual bool GetSaveLastWriteDateTime() const = 0;
  virtual void SetSaveLastWriteDateTime(bool Value) = 0;

 protected:
  ~IVazArchiveSaveLastWriteDateTime() = default;
};

class VAZ_API IVazArchiveAlgorithm {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x53965F1F, 0x24CC, 0x4548, 0xB9, 0xE8, 0x5A, 0xE2, 0xEB, 0x7F, 0x14, 0x2D);
  virtual uint32_t GetAlgorithm() const = 0;
  virtual TDynCardinalArray GetSupportedAlgorithms() const = 0;
  virtual void SetAlgorithm(uint32_t Value) = 0;

 protected:
  ~IVazArchiveAlgorithm() = default;
};

class VAZ_API IVazArchiveSolid {
 public:
  static constexpr TGUID IID =
      option_guid::Make(0x6902C54C, 0x1577, 0x422C, 0xB1, 0x8B, 0xE2, 0x79, 0x53, 0xA2, 0x86, 0x61);
  virtual int64_t GetSolidBlockSize() const = 0;
  virtual bool GetSolidExtension() const = 0;
  virtual void SetSolidBlockSize(int64_t Value) = 0;
  virtual void SetSolidExtension(bool Value) = 0;

 protected:
  ~IVazArchiveSolid() = default;
};

}  // namespace vaz
