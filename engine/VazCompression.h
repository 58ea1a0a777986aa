#pragma once
// The whole public engine in one include: the archive model and registry, the 7-Zip archive
// classes and the format classes with their option interfaces.
#include "engine/model/ArchiveClass.h"
#include "engine/model/ArchiveEvents.h"
#include "engine/model/CompressArchive.h"
#include "engine/model/CompressionArchive.h"
#include "engine/model/CompressionItem.h"
#include "engine/model/ConcreteItems.h"
#include "engine/model/DecompressArchive.h"
#include "engine/model/Errors.h"
#include "engine/model/FormatRegistry.h"
#include "engine/model/ItemProperties.h"
#include "engine/model/OutOfPlaceUpdateArchive.h"
#include "engine/model/UpdateArchive.h"
#include "engine/model/Volume.h"

#include "engine/bridge/ArchiveDetection.h"
#include "engine/bridge/LibraryInfo.h"
#include "engine/bridge/SevenzipCompressArchive.h"
#include "engine/bridge/SevenzipDecompressArchive.h"
#include "engine/bridge/SevenzipUpdateArchive.h"

#include "engine/formats/FormatCatalogue.h"
#include "engine/formats/LibraryFormats.h"
#include "engine/formats/OptionInterfaces.h"
