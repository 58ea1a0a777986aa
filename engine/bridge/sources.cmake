list(APPEND VAZ_ENGINE_SOURCES
  bridge/FormatSignature.cpp
  bridge/ItemLoader.cpp
  bridge/ItemPropertyReaders.cpp
  bridge/ResultCheck.cpp
  bridge/SevenzipCompressArchive.cpp
  bridge/SevenzipDecompressArchive.cpp
  bridge/SevenzipHandler.cpp
  bridge/SevenzipUpdateArchive.cpp
  bridge/SplitStream.cpp
)
