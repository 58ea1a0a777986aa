list(APPEND VAZ_ENGINE_SOURCES
  bridge/SplitStream.cpp
)
