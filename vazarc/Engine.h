#pragma once
// The engine's public interface, the only way vazarc reaches archives.
#include <vazarchive/VazCompression.h>
#include "FormatTable.h"
