#pragma once
// The engine's public interface, the only way vazarc reaches archives.
#include "engine/formats/FormatTable.h"
#include "engine/formats/OptionInterfaces.h"
#include "engine/model/CompressArchive.h"
#include "engine/model/DecompressArchive.h"
#include "engine/model/Errors.h"
#include "engine/model/FormatRegistry.h"
#include "engine/model/UpdateArchive.h"
