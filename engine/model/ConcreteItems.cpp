#include <vazarchive/model/ConcreteItems.h>

#include <type_traits>

#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/model/UpdateArchive.h>
#include "ItemBlocks.h"

namespace vaz {

namespace {

// The owning archive as the kind the item needs; nullptr for an item without an archive.
template <class A>
A* OwnerAs(TVazCompressionArchive* Archive) {
  if (!Archive) return nullptr;
  A* typed = nullptr;
  if constexpr (std::is_same_v<A, TVazCompressArchive>) typed = Archive->AsCompressArchive();
  if constexpr (std::is_same_v<A, TVazDecompressArchive>) typed = Archive->AsDecompressArchive();
  if constexpr (std::is_same_v<A, TVazUpdateArchive>) typed = Archive->AsUpdateArchive();
  if (!typed) throw EInvalidCast();
  return typed;
}

}  // namespace

template <class A>
bool TVazCompressionItem::PrepareExtractionBy(int32_t Index) {
  A* archive = OwnerAs<A>(FArchive);
  if (!archive) return false;
  // The pair the archive and its handler may change; taken back into the item at once. A file
  // a former extraction left half written goes first, with the stream into it.
  DropExtractedFile();
  TWorkState& work = Work();
  TStream* stream = work.Stream ? work.Stream.Get() : work.FileStream.get();
  bool ownsStream = OwnsStream();
  const bool result = archive->PrepareItemExtraction(Index, work.FileName, stream, ownsStream);
  TakePreparedStream(stream, ownsStream);
  return result;
}

void TVazCompressItem::CheckReadAccess(TVazCompressionItemProperty) const {}

void TVazCompressItem::CheckWriteAccess(TVazCompressionItemProperty Property) {
  if (Property == ipMethod) throw EVazCompressionError("write is not an supported operation.");
  if (auto* archive = OwnerAs<TVazCompressArchive>(FArchive)) archive->GuardNotCompressing();
}

void TVazDecompressItem::CheckReadAccess(TVazCompressionItemProperty) const {}

void TVazDecompressItem::CheckWriteAccess(TVazCompressionItemProperty) {
  if (auto* archive = OwnerAs<TVazDecompressArchive>(FArchive)) archive->GuardNotDecompressing();
}

bool TVazDecompressItem::PrepareExtraction(int32_t Index) {
  return PrepareExtractionBy<TVazDecompressArchive>(Index);
}

void TVazUpdateItem::CheckReadAccess(TVazCompressionItemProperty) const {}

void TVazUpdateItem::CheckWriteAccess(TVazCompressionItemProperty) {
  if (auto* archive = OwnerAs<TVazCompressArchive>(FArchive)) archive->GuardNotCompressing();
}

bool TVazUpdateItem::PrepareExtraction(int32_t Index) {
  return PrepareExtractionBy<TVazUpdateArchive>(Index);
}

}  // namespace vaz
