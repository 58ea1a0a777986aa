list(APPEND VAZ_ENGINE_SOURCES
  model/ArchiveClass.cpp
  model/CompressArchive.cpp
  model/CompressionArchive.cpp
  model/CompressionItem.cpp
  model/ConcreteItems.cpp
  model/DecodedItemStream.cpp
  model/DecompressArchive.cpp
  model/ExtractedFile.cpp
  model/ExtractionState.cpp
  model/ItemPathOps.cpp
  model/NestedCompression.cpp
  model/OutOfPlaceUpdateArchive.cpp
  model/TargetFolders.cpp
  model/UpdateArchive.cpp
  model/Volume.cpp
  model/VolumeMask.cpp
)
