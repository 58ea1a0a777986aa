list(APPEND VAZ_ENGINE_SOURCES
  formats/FormatTable.cpp
  formats/LevelCoupling.cpp
  formats/OptionPieces.cpp
)
