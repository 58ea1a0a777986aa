#pragma once
// Handing an archive's compression settings (its option interfaces) to a library handler as
// the handler's named properties.
#include <string>
#include <vector>

#include "Interfaces.h"

namespace vaz {

class TVazCompressionArchive;

// One named setting as it is sent: a number (VT_UI4) or a text (VT_BSTR).
struct TVazHandlerSetting {
  std::wstring Name;
  bool IsNumber = false;
  uint32_t Number = 0;
  std::string Text;

  friend bool operator==(const TVazHandlerSetting&, const TVazHandlerSetting&) = default;
};

// The settings the archive offers, in the order they are sent, for a handler that reads
// and/or writes. Reading handlers get only the thread count.
std::vector<TVazHandlerSetting> CollectCompressionSettings(TVazCompressionArchive& Archive, bool Reading,
                                                           bool Writing);

// Nothing happens when the handler takes no settings or the archive offers none; a setting
// the handler refuses raises EOleException with its code.
void TransferCompressionSettings(TVazCompressionArchive& Archive, IUnknown* Handler);

}  // namespace vaz
