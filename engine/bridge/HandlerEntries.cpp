#include "HandlerEntries.h"

#include <cstring>

#include "ItemPropertyReaders.h"
#include "ResultCheck.h"
#include "FileAttributes.h"
#include <vazarchive/model/Errors.h>
#include "PropIds.h"

namespace vaz {

TVazHandlerEntries::TVazHandlerEntries(TComPtr<IInArchive> Handler, uint32_t Count) : FHandler(std::move(Handler)) {
  FKept.reserve(Count);
  // Number 0 is no text kept.
  for (std::vector<std::string>& texts : FSharedTexts) texts.emplace_back();
}

int TVazHandlerEntries::SharedSlot(int Field) {
  switch (Field) {
    case ipHostOS: return 0;
    case ipMethod: return 1;
    case ipUser: return 2;
    case ipGroup: return 3;
    default: return -1;
  }
}

uint8_t TVazHandlerEntries::ShareText(int Slot, const PROPVARIANT& Value, PROPID PropID) {
  if ((Value.vt != VT_BSTR && Value.vt != VT_LPWSTR) || !Value.pwszVal) return 0;
  // Entries in a row mostly share theirs: the last one is known again as it is.
  if (FLastNumber[Slot] != 0 && FLastShared[Slot] == Value.pwszVal) return FLastNumber[Slot];
  std::string text;
  PropVariantToText(Value, PropID, text);
  std::vector<std::string>& texts = FSharedTexts[Slot];
  size_t number = 1;
  while (number < texts.size() && texts[number] != text) ++number;
  if (number == texts.size()) {
    if (texts.size() > 0xFF) return 0;
    texts.push_back(std::move(text));
  }
  FLastShared[Slot] = Value.pwszVal;
  FLastNumber[Slot] = static_cast<uint8_t>(number);
  return FLastNumber[Slot];
}

void TVazHandlerEntries::KeepName(std::string_view Name) {
  const uint64_t size = Name.size() + 1;
  uint64_t at = FNameEnd;
  if (FNameBlocks.empty() || at % kNameBlock == 0 || at % kNameBlock + size > kNameBlock) {
    // A new block after the last; a long name's takes several places, and only that name.
    at = FNameBlocks.size() * kNameBlock;
    const uint64_t places = (size + kNameBlock - 1) / kNameBlock;
    if (at + places * kNameBlock > 0xFFFFFFFFull)
      throw EVazCompressionError("The names of the archive's items take more than 4 GiB");
    FNameBlocks.emplace_back(new char[places * kNameBlock]);
    for (uint64_t i = 1; i < places; ++i) FNameBlocks.emplace_back();
    FNameEnd = places > 1 ? FNameBlocks.size() * kNameBlock : at + size;
  } else {
    FNameEnd = at + size;
  }
  char* place = FNameBlocks[at / kNameBlock].get() + at % kNameBlock;
  std::memcpy(place, Name.data(), Name.size());
  place[Name.size()] = '\0';
  FKept.emplace_back().Name = static_cast<uint32_t>(at);
}

std::string_view TVazHandlerEntries::Name(uint32_t Entry) const {
  const uint32_t at = FKept[Entry].Name;
  return FNameBlocks[at / kNameBlock].get() + at % kNameBlock;
}

TVazListedItems::TEntryFacts TVazHandlerEntries::Learn(uint32_t Index) {
  CheckArchiveItemIndex(FHandler.Get(), Index);
  TVazListedItems::TEntryFacts facts;
  TVazCompressionItemProperties& present = facts.Present;
  auto mark = [&](TVazCompressionItemProperty Property, bool Holds) {
    if (Holds) present.Include(Property);
  };
  auto text = [&](PROPID Id, TVazCompressionItemProperty Property) {
    mark(Property, PropVariantHoldsText(Fetch(Index, Id), Id, false));
  };
  auto number = [&]<class T>(PROPID Id, TVazCompressionItemProperty Property,
                             bool (*Convert)(const PROPVARIANT&, PROPID, T&), T& Out) {
    mark(Property, Convert(Fetch(Index, Id), Id, Out));
  };
  FText.clear();
  mark(ipPackedName, PropVariantToName(Fetch(Index, kpidPath), kpidPath, FText) && !FText.empty());
  KeepName(FText);
  text(kpidExtension, ipPackedExtension);
  uint32_t attributes = 0;
  bool directory = false;
  int64_t size = 0;
  TFileTime time = 0;
  uint32_t cardinal = 0;
  number(kpidAttrib, ipAttributes, PropVariantToCardinal, attributes);
  facts.Directory = (attributes & faDirectory) != 0;
  if (PropVariantToBoolean(Fetch(Index, kpidIsDir), kpidIsDir, directory)) {
    present.Include(ipAttributes);
    facts.Directory = directory;
  }
  number(kpidSize, ipFileSize, PropVariantToInt64, size);
  number(kpidPackSize, ipPackedSize, PropVariantToInt64, size);
  number(kpidCTime, ipCreationTime, PropVariantToFileTime, time);
  number(kpidATime, ipLastAccessTime, PropVariantToFileTime, time);
  number(kpidMTime, ipLastWriteTime, PropVariantToFileTime, time);
  text(kpidComment, ipComment);
  std::array<uint8_t, kSharedSlots>& shared = FKept.back().Shared;
  auto sharedText = [&](PROPID Id, TVazCompressionItemProperty Property) {
    const PROPVARIANT& value = Fetch(Index, Id);
    const bool holds = PropVariantHoldsText(value, Id, false);
    mark(Property, holds);
    const int slot = SharedSlot(Property);
    shared[slot] = holds ? ShareText(slot, value, Id) : 0;
  };
  sharedText(kpidHostOS, ipHostOS);
  text(kpidFileSystem, ipHostFS);
  sharedText(kpidUser, ipUser);
  sharedText(kpidGroup, ipGroup);
  number(kpidCRC, ipCRC, PropVariantToCardinal, cardinal);
  sharedText(kpidMethod, ipMethod);
  number(kpidEncrypted, ipEncrypted, PropVariantToBoolean, directory);
  number(kpidPosixAttrib, ipPosixAttrib, PropVariantToCardinal, cardinal);
  text(kpidSymLink, ipLink);
  // Not a property of its own: the item knows whether there is one (an empty text is none).
  facts.HardLink = PropVariantHoldsText(Fetch(Index, kpidHardLink), kpidHardLink, true);
  return facts;
}

int64_t TVazHandlerEntries::Number(uint32_t Entry, TVazCompressionItemProperty Property) {
  std::lock_guard<std::mutex> hold(FLock);
  if (!Known(Entry, Property)) {
    FNumbers[Property] = ReadNumber(Entry, Property);
    FRead |= 1u << Property;
  }
  return FNumbers[Property];
}

std::string TVazHandlerEntries::Text(uint32_t Entry, int Field) {
  // Kept since the listing, and never changed: no lock.
  if (Field == ipPackedName) return std::string(Name(Entry));
  if (const int slot = SharedSlot(Field); slot >= 0)
    if (const uint8_t number = FKept[Entry].Shared[slot]) return FSharedTexts[slot][number];
  std::lock_guard<std::mutex> hold(FLock);
  if (!Known(Entry, Field)) {
    FTexts[Field] = ReadText(Entry, Field);
    FRead |= 1u << Field;
  }
  return FTexts[Field];
}

// Whether Field of Entry has been read; another entry forgets what was read of the last.
bool TVazHandlerEntries::Known(uint32_t Entry, int Field) {
  if (Entry != FEntry) {
    FEntry = Entry;
    FRead = 0;
  }
  return (FRead & (1u << Field)) != 0;
}

const PROPVARIANT& TVazHandlerEntries::Fetch(uint32_t Entry, PROPID Id) {
  CheckSevenzipCall(FHandler->GetProperty(Entry, Id, FValue.Put()));
  return FValue.Value();
}

int64_t TVazHandlerEntries::ReadNumber(uint32_t Entry, TVazCompressionItemProperty Property) {
  auto read = [&]<class T>(PROPID Id, bool (*Convert)(const PROPVARIANT&, PROPID, T&)) {
    T converted{};
    if (!Convert(Fetch(Entry, Id), Id, converted)) converted = T{};
    return converted;
  };
  switch (Property) {
    case ipPackedSize: return read(kpidPackSize, PropVariantToInt64);
    case ipFileSize: return read(kpidSize, PropVariantToInt64);
    case ipCreationTime: return static_cast<int64_t>(read(kpidCTime, PropVariantToFileTime));
    case ipLastAccessTime: return static_cast<int64_t>(read(kpidATime, PropVariantToFileTime));
    case ipLastWriteTime: return static_cast<int64_t>(read(kpidMTime, PropVariantToFileTime));
    case ipCRC: return read(kpidCRC, PropVariantToCardinal);
    case ipPosixAttrib: return read(kpidPosixAttrib, PropVariantToCardinal);
    case ipEncrypted: return read(kpidEncrypted, PropVariantToBoolean) ? 1 : 0;
    case ipAttributes: return read(kpidAttrib, PropVariantToCardinal);
    default: return 0;
  }
}

std::string TVazHandlerEntries::ReadText(uint32_t Entry, int Field) {
  std::string text;
  auto read = [&](PROPID Id) {
    if (!PropVariantToText(Fetch(Entry, Id), Id, text)) text.clear();
  };
  switch (Field) {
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

}  // namespace vaz
