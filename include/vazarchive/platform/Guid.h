#pragma once
// A GUID laid out as it is stored in memory (16 bytes), and its registry text form.
#include <cstdint>
#include <string>

#include <vazarchive/Export.h>

namespace vaz {

// A 16-byte identifier, as the option interfaces and the format classes carry.
struct VAZ_API TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  friend bool operator==(const TGUID&, const TGUID&) = default;
};
static_assert(sizeof(TGUID) == 16, "a GUID is 16 bytes");

inline constexpr TGUID NullGUID{};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
VAZ_API std::string GUIDToString(const TGUID& guid);

}  // namespace vaz
