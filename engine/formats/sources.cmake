list(APPEND VAZ_ENGINE_SOURCES
  formats/ArchiveDetection.cpp
  formats/FormatCatalogue.cpp
  formats/FormatRegistry.cpp
  formats/FormatTable.cpp
  formats/LevelCoupling.cpp
  formats/LibraryFormats.cpp
  formats/OptionPieces.cpp
)
