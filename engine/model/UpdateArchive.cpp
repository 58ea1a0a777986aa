/*
 * Sets up the base for archives that update an existing one: volumes are opened read-only, and
 * items are read unless a decompression is running, when they are created. Listing and deleting
 * throw until a derived class overrides them, whereas the extraction calls do nothing.
 */
#include <vazarchive/model/UpdateArchive.h>

#include <vazarchive/platform/Errors.h>

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazUpdateArchive, TVazCompressArchive, [](TVazArchiveClassInfo& c) {
  c.Kind = akUpdate;
  c.VolumeAccess = saReadOnly;
  c.ItemAccess = saReadOnly;
})

TVazStreamAccess TVazUpdateArchive::ItemAccess() const { return FDecompressing.load() ? saCreate : saReadOnly; }

// The inherited defaults come first, so that they cannot overwrite the duplicate check set here.
void TVazUpdateArchive::InitializeDefaults() {
  TVazCompressArchive::InitializeDefaults();
  SetDuplicateCheck(dcExisting);
}

bool TVazUpdateArchive::PrepareItemExtraction(int32_t Index, std::string& FileName, TStream*& Stream,
                                              bool& OwnsStream) {
  return PrepareTarget(*this, Index, FileName, Stream, OwnsStream);
}

void TVazUpdateArchive::ListFiles() { throw EAbstractError(); }

void TVazUpdateArchive::ExtractSelected(const std::string&, bool) {}

void TVazUpdateArchive::ExtractAll(const std::string&, bool) {}

void TVazUpdateArchive::DeleteItem(int32_t) { throw EAbstractError(); }

void TVazUpdateArchive::RemoveItem(const std::string&) { throw EAbstractError(); }

}  // namespace vaz
