#pragma once
// The events an archive raises; Sender is the archive (may be nullptr). In-out parameters are
// references that the handler may change. Streams travel with an ownership flag.
#include <cstdint>
#include <functional>
#include <string>

#include <vazarchive/platform/Stream.h>

namespace vaz {

class TVazCompressionArchive;

// False refuses to give a password.
using TVazCompressionGetPasswordEvent = std::function<bool(TVazCompressionArchive* Sender, std::string& Password)>;
using TVazCompressionProgressEvent =
    std::function<void(TVazCompressionArchive* Sender, int64_t Value, int64_t MaxValue)>;
using TVazCompressionRatioEvent = std::function<void(TVazCompressionArchive* Sender, int64_t InSize, int64_t OutSize)>;
using TVazCompressionVolumeEvent = std::function<void(TVazCompressionArchive* Sender, int32_t Index,
                                                      std::string& AFileName, TStream*& AStream, bool& AOwnsStream)>;
using TVazCompressionVolumeMaxSizeEvent =
    std::function<void(TVazCompressionArchive* Sender, int32_t Index, int64_t& AVolumeMaxSize)>;
// False skips the item.
using TVazCompressionExtractEvent = std::function<bool(TVazCompressionArchive* Sender, int32_t Index,
                                                       std::string& FileName, TStream*& Stream, bool& AOwnsStream)>;
// True when the handler has replaced the volume itself.
using TVazCompressionReplaceEvent =
    std::function<bool(TVazCompressionArchive* Sender, const std::string& SrcFileName, const std::string& DestFileName,
                       TStream*& SrcStream, TStream*& DestStream, bool& OwnsSrcStream, bool& OwnsDestStream)>;

}  // namespace vaz
