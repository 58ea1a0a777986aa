#include "engine/model/ConcreteItems.h"

#include "engine/model/DecompressArchive.h"
#include "engine/model/Errors.h"
#include "engine/model/UpdateArchive.h"

namespace vaz {

namespace {

// The owning archive as the kind the item needs, kept in Owner once converted; nullptr for an
// item without an archive. A failed conversion is not kept, so it raises on every call.
template <class A>
A* OwnerAs(TVazCompressionArchive* archive, A*& Owner) {
  if (Owner || !archive) return Owner;
  Owner = dynamic_cast<A*>(archive);
  if (!Owner) throw EInvalidCast();
  return Owner;
}

TVazCompressArchive* CheckedCompressOwner(TVazCompressionArchive* archive, TVazCompressArchive* owner) {
  if (archive && !owner) throw EInvalidCast();
  return owner;
}

}  // namespace

template <class A>
bool TVazCompressionItem::PrepareExtractionBy(int32_t Index, A*& Owner) {
  A* archive = OwnerAs<A>(FArchive, Owner);
  if (!archive) return false;
  TStream* before = FStream;
  const bool result = archive->PrepareItemExtraction(Index, FFileName, FStream, FOwnsStream);
  AdoptPreparedStream(before);
  return result;
}

void TVazCompressItem::CheckReadAccess(TVazCompressionItemProperty) const {}

void TVazCompressItem::CheckWriteAccess(TVazCompressionItemProperty Property) {
  if (Property == ipMethod) throw EVazCompressionError("write is not an supported operation.");
  if (auto* archive = CheckedCompressOwner(FArchive, CompressOwner())) archive->GuardNotCompressing();
}

void TVazDecompressItem::CheckReadAccess(TVazCompressionItemProperty) const {}

void TVazDecompressItem::CheckWriteAccess(TVazCompressionItemProperty) {
  if (auto* archive = OwnerAs<TVazDecompressArchive>(FArchive, FDecompressOwner)) archive->GuardNotDecompressing();
}

bool TVazDecompressItem::PrepareExtraction(int32_t Index) {
  return PrepareExtractionBy<TVazDecompressArchive>(Index, FDecompressOwner);
}

void TVazUpdateItem::CheckReadAccess(TVazCompressionItemProperty) const {}

void TVazUpdateItem::CheckWriteAccess(TVazCompressionItemProperty) {
  if (auto* archive = CheckedCompressOwner(FArchive, CompressOwner())) archive->GuardNotCompressing();
}

bool TVazUpdateItem::PrepareExtraction(int32_t Index) {
  return PrepareExtractionBy<TVazUpdateArchive>(Index, FUpdateOwner);
}

}  // namespace vaz
