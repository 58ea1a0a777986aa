#pragma once
// The whole public engine in one include: the archive model and registry, the 7-Zip archive
// classes and the format classes with their option interfaces.
#include <vazarchive/Version.h>

#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/model/ArchiveEvents.h>
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/CompressionItem.h>
#include <vazarchive/model/ConcreteItems.h>
#include <vazarchive/model/DecodedItemStream.h>
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/formats/FormatRegistry.h>
#include <vazarchive/model/ItemProperties.h>
#include <vazarchive/model/NestedCompression.h>
#include <vazarchive/model/OutOfPlaceUpdateArchive.h>
#include <vazarchive/model/StreamHolder.h>
#include <vazarchive/model/UpdateArchive.h>
#include <vazarchive/model/Volume.h>

#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipLibrary.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/bridge/LibraryInfo.h>

#include <vazarchive/formats/ArchiveDetection.h>
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/formats/LibraryFormats.h>
#include <vazarchive/formats/OptionInterfaces.h>
