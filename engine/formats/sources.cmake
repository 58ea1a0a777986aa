list(APPEND VAZ_ENGINE_SOURCES
  formats/FormatCatalogue.cpp
  formats/FormatTable.cpp
  formats/LevelCoupling.cpp
  formats/LibraryFormats.cpp
  formats/OptionPieces.cpp
)
