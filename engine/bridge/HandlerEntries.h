#pragma once
// The listed entries of an opened library handler, read property by property as items ask.
#include <cstdint>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ListedItems.h"
#include "ComPtr.h"
#include "Interfaces.h"
#include "Values.h"

namespace vaz {

// Each property is read as the item loader converts it, one library call for one property. The
// names, which every step asks for, are kept from the listing on, packed one after the other,
// and so are the texts many entries share (host, method, owner and group names), each kept
// once and numbered; of the other properties the last
// entry asked for is kept with what was read of it, so that the steps that read several
// properties of one item read each once. A lock keeps the library calls of several threads
// one at a time.
class TVazHandlerEntries final : public TVazListedEntries {
 public:
  TVazHandlerEntries(TComPtr<IInArchive> Handler, uint32_t Count);

  // Learns entry Index (the next one, checked: EListError for one the archive does not hold):
  // keeps its name, and answers what its item is to know; a value of a type no property
  // takes raises as it would in the item loader.
  TVazListedItems::TEntryFacts Learn(uint32_t Index);

  int64_t Number(uint32_t Entry, TVazCompressionItemProperty Property) override;
  std::string Text(uint32_t Entry, int Field) override;

 private:
  bool Known(uint32_t Entry, int Field);
  const PROPVARIANT& Fetch(uint32_t Entry, PROPID Id);
  int64_t ReadNumber(uint32_t Entry, TVazCompressionItemProperty Property);
  std::string ReadText(uint32_t Entry, int Field);
  void KeepName(std::string_view Name);
  std::string_view Name(uint32_t Entry) const;
  // Which of the shared texts Field is (0 to 3), or -1.
  static int SharedSlot(int Field);
  // The number of the text Value holds among the shared texts of Slot; 0 when it is not a
  // library text or there are too many to number.
  uint8_t ShareText(int Slot, const PROPVARIANT& Value, PROPID PropID);

  static constexpr int kFieldCount = kVazHardLinkField + 1;
  static constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

  TComPtr<IInArchive> FHandler;
  // The names, each ended by a zero, in blocks of kNameBlock bytes that never move (a longer
  // name has a block of its own, which takes the places of as many as it needs); where each
  // entry's starts, counted from the first block.
  static constexpr uint64_t kNameBlock = 1u << 20;
  std::vector<std::unique_ptr<char[]>> FNameBlocks;
  uint64_t FNameEnd = 0;
  // Per entry: where its name starts, and the number of each shared text (0: not kept, read
  // when asked). The texts, and the last one met in the library's own form, to know it again
  // without converting it.
  static constexpr int kSharedSlots = 4;
  struct TKept {
    uint32_t Name = 0;
    std::array<uint8_t, kSharedSlots> Shared{};
  };
  std::vector<TKept> FKept;
  std::vector<std::string> FSharedTexts[kSharedSlots];
  std::wstring FLastShared[kSharedSlots];
  uint8_t FLastNumber[kSharedSlots] = {};
  std::mutex FLock;
  uint32_t FEntry = kNoEntry;
  uint32_t FRead = 0;  // the fields of FEntry read so far
  TPropVariant FValue;
  std::string FText;
  int64_t FNumbers[kFieldCount] = {};
  std::string FTexts[kFieldCount];
};

}  // namespace vaz
