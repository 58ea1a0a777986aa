/*
 * Supplies the class info of the test archives: each macro use names a class, its parent and a
 * function that fills in the fields by which the registry finds it.
 */
#include "TestArchives.h"

namespace vaz::test {

VAZ_DEFINE_ARCHIVE_CLASS(TTestCompressArchive, TVazCompressArchive, [](TVazArchiveClassInfo& c) {
  c.ArchiveName = "Test compress archive";
  c.ArchiveExtensions = "*.vztc";
})
VAZ_DEFINE_ARCHIVE_CLASS(TTestDecompressArchive, TVazDecompressArchive, [](TVazArchiveClassInfo& c) {
  c.ArchiveName = "Test decompress archive";
  c.ArchiveExtensions = "*.vztd;*.vztx";
})
VAZ_DEFINE_ARCHIVE_CLASS(TTestUpdateArchive, TVazOutOfPlaceUpdateArchive, [](TVazArchiveClassInfo& c) {
  c.ArchiveName = "Test update archive";
  c.ArchiveExtensions = "*.vztu";
})
VAZ_DEFINE_ARCHIVE_CLASS(TTestGzLikeArchive, TTestCompressArchive, [](TVazArchiveClassInfo& c) {
  c.ArchiveExtensions = "*.vzgz;*.vztgz";
  // Semicolon-separated pairs of an outer extension and the one for the nested archive, so .vztgz
  // maps to .tar.
  c.ArchiveSubExtensions = ".vztgz=.tar;.tpz=.tar";
  c.MultipleItemContainer = false;
})

}  // namespace vaz::test
