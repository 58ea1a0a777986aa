#pragma once
// What a library-backed archive holds of the library: an object of the bridge's own, opaque here,
// so that no user of the archive classes sees the library's interfaces.
#include <memory>

#include <vazarchive/Export.h>

namespace vaz {

struct TVazSevenzipHandler;

// Frees the handler where its type is known, so that archives may be made and freed anywhere.
struct VAZ_API TVazSevenzipHandlerRelease {
  void operator()(TVazSevenzipHandler* Handler) const noexcept;
};

using TVazSevenzipHandlerHolder = std::unique_ptr<TVazSevenzipHandler, TVazSevenzipHandlerRelease>;

}  // namespace vaz
