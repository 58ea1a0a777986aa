#pragma once
// The library's object interfaces, declared slot by slot. The order of the virtual functions
// is the binary contract: every method of a library object is called through its position in
// the table, so nothing may be inserted, reordered or given a virtual destructor here (one
// would shift every slot by two). The declarations keep external linkage on purpose: with a
// hierarchy the compiler sees no implementation of, internal linkage lets it replace calls on
// the library's objects by a pure-virtual stub.
#include <cstdint>

#include <vazarchive/platform/Guid.h>
#include "Types.h"

namespace vaz {

// {23170F69-40C1-278A-0000-00gg00nn0000}
constexpr TGUID SevenzipInterfaceId(uint8_t group, uint8_t number) {
  return TGUID{0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, group, 0x00, number, 0x00, 0x00}};
}

// {23170F69-40C1-278A-1000-000110xx0000}
constexpr TGUID SevenzipFormatClassId(uint8_t formatId) {
  return TGUID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, formatId, 0x00, 0x00}};
}

struct IUnknown {
  static constexpr TGUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HRESULT QueryInterface(const TGUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  // Non-virtual: objects are destroyed by their own Release, never through an interface.
  ~IUnknown() = default;
};

struct ISequentialInStream : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x03, 0x01);
  virtual HRESULT Read(void* data, UInt32 size, UInt32* processedSize) = 0;

 protected:
  ~ISequentialInStream() = default;
};

struct ISequentialOutStream : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x03, 0x02);
  virtual HRESULT Write(const void* data, UInt32 size, UInt32* processedSize) = 0;

 protected:
  ~ISequentialOutStream() = default;
};

// origin: kSeekSet, kSeekCurrent, kSeekEnd; newPosition may be null.
struct IInStream : ISequentialInStream {
  static constexpr TGUID IID = SevenzipInterfaceId(0x03, 0x03);
  virtual HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) = 0;

 protected:
  ~IInStream() = default;
};

struct IOutStream : ISequentialOutStream {
  static constexpr TGUID IID = SevenzipInterfaceId(0x03, 0x04);
  virtual HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) = 0;
  virtual HRESULT SetSize(UInt64 newSize) = 0;

 protected:
  ~IOutStream() = default;
};

struct IStreamGetSize : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x03, 0x06);
  virtual HRESULT GetSize(UInt64* size) = 0;

 protected:
  ~IStreamGetSize() = default;
};

struct IProgress : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x00, 0x05);
  virtual HRESULT SetTotal(UInt64 total) = 0;
  virtual HRESULT SetCompleted(const UInt64* completeValue) = 0;

 protected:
  ~IProgress() = default;
};

struct ICompressProgressInfo : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x04, 0x04);
  virtual HRESULT SetRatioInfo(const UInt64* inSize, const UInt64* outSize) = 0;

 protected:
  ~ICompressProgressInfo() = default;
};

// The library frees the returned password with its SysFreeString.
struct ICryptoGetTextPassword : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x05, 0x10);
  virtual HRESULT CryptoGetTextPassword(BSTR* password) = 0;

 protected:
  ~ICryptoGetTextPassword() = default;
};

struct ICryptoGetTextPassword2 : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x05, 0x11);
  virtual HRESULT CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) = 0;

 protected:
  ~ICryptoGetTextPassword2() = default;
};

// Names are case-insensitive; an unknown name or a value of the wrong type fails with
// E_INVALIDARG.
struct ISetProperties : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x03);
  virtual HRESULT SetProperties(const wchar_t* const* names, const PROPVARIANT* values, UInt32 numProps) = 0;

 protected:
  ~ISetProperties() = default;
};

struct IArchiveOpenCallback : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x10);
  virtual HRESULT SetTotal(const UInt64* files, const UInt64* bytes) = 0;
  virtual HRESULT SetCompleted(const UInt64* files, const UInt64* bytes) = 0;

 protected:
  ~IArchiveOpenCallback() = default;
};

// Asked of the open callback by handlers whose archive continues in further files (the split
// handler, for one): the name of the file being opened and streams of its siblings by name.
// GetStream answers S_FALSE with no stream for a file that is not there.
struct IArchiveOpenVolumeCallback : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x30);
  virtual HRESULT GetProperty(PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT GetStream(const wchar_t* name, IInStream** inStream) = 0;

 protected:
  ~IArchiveOpenVolumeCallback() = default;
};

// askExtractMode: NAskMode; opRes: NOperationResult.
struct IArchiveExtractCallback : IProgress {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x20);
  virtual HRESULT GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) = 0;
  virtual HRESULT PrepareOperation(Int32 askExtractMode) = 0;
  virtual HRESULT SetOperationResult(Int32 opRes) = 0;

 protected:
  ~IArchiveExtractCallback() = default;
};

struct IInArchiveGetStream : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x40);
  virtual HRESULT GetStream(UInt32 index, ISequentialInStream** stream) = 0;

 protected:
  ~IInArchiveGetStream() = default;
};

// GetProperty does not check index against the item count: a larger index crashes the library.
struct IInArchive : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x60);
  virtual HRESULT Open(IInStream* stream, const UInt64* maxCheckStartPosition, IArchiveOpenCallback* openCallback) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetNumberOfItems(UInt32* numItems) = 0;
  virtual HRESULT GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT Extract(const UInt32* indices, UInt32 numItems, Int32 testMode, IArchiveExtractCallback* extractCallback) = 0;
  virtual HRESULT GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT GetNumberOfProperties(UInt32* numProps) = 0;
  virtual HRESULT GetPropertyInfo(UInt32 index, BSTR* name, PROPID* propID, VARTYPE* varType) = 0;
  virtual HRESULT GetNumberOfArchiveProperties(UInt32* numProps) = 0;
  virtual HRESULT GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* propID, VARTYPE* varType) = 0;

 protected:
  ~IInArchive() = default;
};

// Offered by the handlers of formats that can be read in one pass (tar, gzip, bzip2, xz,
// ...): opened so, a handler reads the stream once, in order, and learns its items while it
// extracts them (a tar may answer GetNumberOfItems with 0xFFFFFFFF: not known yet).
struct IArchiveOpenSeq : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x61);
  virtual HRESULT OpenSeq(ISequentialInStream* stream) = 0;

 protected:
  ~IArchiveOpenSeq() = default;
};

struct IArchiveUpdateCallback : IProgress {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x80);
  virtual HRESULT GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps, UInt32* indexInArchive) = 0;
  virtual HRESULT GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT GetStream(UInt32 index, ISequentialInStream** inStream) = 0;
  virtual HRESULT SetOperationResult(Int32 operationResult) = 0;

 protected:
  ~IArchiveUpdateCallback() = default;
};

struct IArchiveUpdateCallback2 : IArchiveUpdateCallback {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0x82);
  virtual HRESULT GetVolumeSize(UInt32 index, UInt64* size) = 0;
  virtual HRESULT GetVolumeStream(UInt32 index, ISequentialOutStream** volumeStream) = 0;

 protected:
  ~IArchiveUpdateCallback2() = default;
};

struct IOutArchive : IUnknown {
  static constexpr TGUID IID = SevenzipInterfaceId(0x06, 0xA0);
  virtual HRESULT UpdateItems(ISequentialOutStream* outStream, UInt32 numItems, IArchiveUpdateCallback* updateCallback) = 0;
  virtual HRESULT GetFileTimeType(UInt32* type) = 0;

 protected:
  ~IOutArchive() = default;
};

}  // namespace vaz
