#pragma once
// The engine's public interface, the only way vazarc reaches archives.
#include "engine/VazCompression.h"
#include "engine/formats/FormatTable.h"
