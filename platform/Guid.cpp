/*
 * Formats a GUID as upper-case hex digits in braces.
 */
#include <vazarchive/platform/Guid.h>

#include <cstdio>

namespace vaz {

std::string GUIDToString(const TGUID& g) {
  // 38 characters and the closing null.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2,
                g.D3, g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return text;
}

}  // namespace vaz
