#pragma once
// Volume file names made from a user's mask such as "data.7z.%.3d". The mask is user text, so
// it is never handed to a printf-style routine: it is parsed here and accepted only with
// literal text, "%%", and exactly one integer conversion (flags among "-+ 0#", width and
// precision of at most two digits each, conversion d, i, u, o, x or X; "#" only with o, x, X,
// where C defines it). The empty mask is
// accepted and gives empty names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vazarchive/Export.h>

namespace vaz {

class VAZ_API TVazVolumeMask {
 public:
  // nullopt for a mask that is not of the accepted form.
  static std::optional<TVazVolumeMask> Parse(std::string_view Mask);
  // Parse, or EVazCompressionError "Invalid volume file name mask \"<Mask>\"".
  static TVazVolumeMask ParseOrRaise(std::string_view Mask);

  TVazVolumeMask() = default;  // the empty mask
  // The mask with Number put in; empty for the empty mask.
  std::string Format(int32_t Number) const;
  bool Empty() const { return FText.empty(); }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
  std::string FPrefix;      // literal text before the conversion, "%%" resolved
  std::string FConversion;  // the single validated conversion, e.g. "%03d"
  std::string FSuffix;
  bool FUnsigned = false;
};

}  // namespace vaz
