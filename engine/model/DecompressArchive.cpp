/*
 * Defines the archive class for reading: volumes open read-only, items open for creation, and each
 * item's target comes from the shared extraction state. Here ListFiles throws EAbstractError and
 * both extract calls do nothing.
 */
#include <vazarchive/model/DecompressArchive.h>

#include <vazarchive/platform/Errors.h>

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazDecompressArchive, TVazCompressionArchive, [](TVazArchiveClassInfo& c) {
  c.Kind = akDecompress;
  c.VolumeAccess = saReadOnly;
  c.ItemAccess = saCreate;
})

bool TVazDecompressArchive::PrepareItemExtraction(int32_t Index, std::string& FileName, TStream*& Stream,
                                                  bool& OwnsStream) {
  return PrepareTarget(*this, Index, FileName, Stream, OwnsStream);
}

void TVazDecompressArchive::ListFiles() { throw EAbstractError(); }

void TVazDecompressArchive::ExtractSelected(const std::string&, bool) {}

void TVazDecompressArchive::ExtractAll(const std::string&, bool) {}

}  // namespace vaz
