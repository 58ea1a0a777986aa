#include "HandlerEntries.h"

#include <mutex>
#include <string>

#include "ItemPropertyReaders.h"
#include "ResultCheck.h"
#include "FileAttributes.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

namespace {

constexpr uint32_t kNoEntry = 0xFFFFFFFFu;
constexpr int kFieldCount = kVazHardLinkField + 1;

class THandlerEntries final : public TVazListedEntries {
 public:
  explicit THandlerEntries(TComPtr<IInArchive> Handler) : FHandler(std::move(Handler)) {}

  int64_t Number(uint32_t Entry, TVazCompressionItemProperty Property) override {
    std::lock_guard<std::mutex> hold(FLock);
    if (!Known(Entry, Property)) {
      FNumbers[Property] = ReadNumber(Entry, Property);
      FRead |= 1u << Property;
    }
    return FNumbers[Property];
  }

  std::string Text(uint32_t Entry, int Field) override {
    std::lock_guard<std::mutex> hold(FLock);
    if (!Known(Entry, Field)) {
      FTexts[Field] = ReadText(Entry, Field);
      FRead |= 1u << Field;
    }
    return FTexts[Field];
  }

 private:
  // Whether Field of Entry has been read; another entry forgets what was read of the last.
  bool Known(uint32_t Entry, int Field) {
    if (Entry != FEntry) {
      FEntry = Entry;
      FRead = 0;
    }
    return (FRead & (1u << Field)) != 0;
  }

  const PROPVARIANT& Fetch(uint32_t Entry, PROPID Id) {
    CheckSevenzipCall(FHandler->GetProperty(Entry, Id, FValue.Put()));
    return FValue.Value();
  }

  template <class T>
  T Read(uint32_t Entry, PROPID Id, bool (*Convert)(const PROPVARIANT&, PROPID, T&)) {
    T converted{};
    if (!Convert(Fetch(Entry, Id), Id, converted)) converted = T{};
    return converted;
  }

  int64_t ReadNumber(uint32_t Entry, TVazCompressionItemProperty Property) {
    int64_t number = 0;
    switch (Property) {
      case ipPackedSize: number = Read(Entry, kpidPackSize, PropVariantToInt64); break;
      case ipFileSize: number = Read(Entry, kpidSize, PropVariantToInt64); break;
      case ipCreationTime: number = static_cast<int64_t>(Read(Entry, kpidCTime, PropVariantToFileTime)); break;
      case ipLastAccessTime: number = static_cast<int64_t>(Read(Entry, kpidATime, PropVariantToFileTime)); break;
      case ipLastWriteTime: number = static_cast<int64_t>(Read(Entry, kpidMTime, PropVariantToFileTime)); break;
      case ipCRC: number = Read(Entry, kpidCRC, PropVariantToCardinal); break;
      case ipPosixAttrib: number = Read(Entry, kpidPosixAttrib, PropVariantToCardinal); break;
      case ipEncrypted: number = Read(Entry, kpidEncrypted, PropVariantToBoolean) ? 1 : 0; break;
      case ipAttributes: {
        // The directory flag lives in the attributes: the entry's own flag has the last word.
        uint32_t attributes = Read(Entry, kpidAttrib, PropVariantToCardinal);
        bool directory = false;
        if (PropVariantToBoolean(Fetch(Entry, kpidIsDir), kpidIsDir, directory))
          attributes = directory ? (attributes | faDirectory) : (attributes & ~faDirectory);
        number = attributes;
        break;
      }
      default: break;
    }
    return number;
  }

  std::string ReadText(uint32_t Entry, int Field) {
    std::string text;
    auto read = [&](PROPID Id) {
      if (!PropVariantToText(Fetch(Entry, Id), Id, text)) text.clear();
    };
    switch (Field) {
      case ipPackedName:
        if (!PropVariantToName(Fetch(Entry, kpidPath), kpidPath, text)) text.clear();
        break;
      case ipPackedExtension:
        read(kpidExtension);
        if (!text.empty() && text.front() != '.') text.insert(text.begin(), '.');
        break;
      case ipComment: read(kpidComment); break;
      case ipHostOS: read(kpidHostOS); break;
      case ipHostFS: read(kpidFileSystem); break;
      case ipUser: read(kpidUser); break;
      case ipGroup: read(kpidGroup); break;
      case ipMethod: read(kpidMethod); break;
      case ipLink: read(kpidSymLink); break;
      case kVazHardLinkField: read(kpidHardLink); break;
      default: break;
    }
    return text;
  }

  TComPtr<IInArchive> FHandler;
  std::mutex FLock;
  uint32_t FEntry = kNoEntry;
  uint32_t FRead = 0;  // the fields of FEntry read so far
  TPropVariant FValue;
  int64_t FNumbers[kFieldCount] = {};
  std::string FTexts[kFieldCount];
};

}  // namespace

std::unique_ptr<TVazListedEntries> NewHandlerEntries(TComPtr<IInArchive> Handler) {
  return std::make_unique<THandlerEntries>(std::move(Handler));
}

}  // namespace vaz
