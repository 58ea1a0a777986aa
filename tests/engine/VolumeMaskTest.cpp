/*
 * Checks which printf-like masks are accepted as volume file names and what they produce. A mask
 * is parsed first and only then formats a number; refused masks are tried through both the
 * optional-returning and the raising parser.
 */
#include <gtest/gtest.h>

#include <vazarchive/model/Errors.h>
#include <vazarchive/model/VolumeMask.h>

namespace vaz {
namespace {

TEST(TVazVolumeMask, AcceptedMasksFormatTheirOneNumber) {
  struct Case {
    const char* mask;
    int32_t number;
    std::string name;
  };
  // Width and precision may go up to 99: "%99d" with 1 gives 98 spaces and the digit. The empty
  // mask is accepted without a conversion and gives an empty name.
  const Case cases[] = {
      {"data.7z.%.3d", 1, "data.7z.001"},
      {"data.7z.%03d", 12, "data.7z.012"},
      {"part%d.bin", 7, "part7.bin"},
      {"%i", -3, "-3"},
      {"v%u", 5, "v5"},
      {"o%o", 8, "o10"},
      {"%x", 255, "ff"},
      {"-%X-", 255, "-FF-"},
      {"%#x", 255, "0xff"},
      {"%-4d|", 2, "2   |"},
      {"%+d", 2, "+2"},
      {"% d", 2, " 2"},
      {"100%% %02d", 3, "100% 03"},
      {"%99d", 1, std::string(98, ' ') + "1"},
      {"%.99d", 1, std::string(98, '0') + "1"},
      {"", 4, ""},
  };
  for (const Case& c : cases) {
    const std::optional<TVazVolumeMask> mask = TVazVolumeMask::Parse(c.mask);
    // Stops the test on a refused mask, since the next line dereferences the optional.
    ASSERT_TRUE(mask) << c.mask;
    EXPECT_EQ(mask->Format(c.number), c.name) << c.mask;
  }
}

TEST(TVazVolumeMask, OtherMasksAreRefusedWithTheirText) {
  const char* refused[] = {
      "data.7z",        // no conversion
      "%%",             // still none
      "%d.%d",          // two
      "%s",    "%n", "%p", "%c", "%f", "%ld", "%lld", "%hd",
      "%*d",   "%.*d",  // width or precision from the argument list
      "%100d", "%.100d", "%1$d",
      "data%",  // trailing '%'
      "%#d",   "%#u",   // '#' is undefined for decimal conversions
      "%-",
  };
  for (const char* mask : refused) {
    EXPECT_FALSE(TVazVolumeMask::Parse(mask)) << mask;
    try {
      TVazVolumeMask::ParseOrRaise(mask);
      ADD_FAILURE() << "accepted " << mask;
    } catch (const EVazCompressionError& e) {
      EXPECT_EQ(e.Message(), std::string("Invalid volume file name mask \"") + mask + "\"");
    }
  }
}

}  // namespace
}  // namespace vaz
