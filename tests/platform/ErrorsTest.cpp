/*
 * Checks the exception types and the texts they carry. System errors take their code from errno
 * and their wording from strerror, so expected texts are built with strerror instead of being
 * spelled out. The other tests cover fixed messages, the base classes and the index check.
 */
#include <vazarchive/platform/Errors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

using namespace vaz;

TEST(Errors, OSErrorCarriesErrnoAndItsText) {
  // The raising function reads errno, so it is set directly before the call, with nothing between
  // that could change it.
  errno = ENOENT;
  try {
    RaiseLastOSError("Opening x");
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_EQ(e.Message(), std::string("Opening x: ") + std::strerror(ENOENT));
    EXPECT_STREQ(e.what(), e.Message().c_str());
  }
  EXPECT_EQ(SysErrorMessage(EACCES), std::strerror(EACCES));
  // With errno at zero there is no system text to add, and a general sentence is used instead.
  errno = 0;
  try {
    RaiseLastOSError();
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(), "A call to an OS function failed");
  }
}

// Handlers catch by these bases.
static_assert(std::is_base_of_v<EStreamError, EFOpenError>);
static_assert(std::is_base_of_v<EStreamError, EFCreateError>);
static_assert(std::is_base_of_v<EStreamError, EVazStreamError>);
static_assert(std::is_base_of_v<Exception, EVazError>);

TEST(Errors, FixedMessages) {
  EXPECT_EQ(EInvalidCast().Message(), "Invalid class typecast");
  EXPECT_EQ(EAbstractError().Message(), "Abstract Error");
  const EOleException ole(static_cast<int32_t>(0x80004005), "failed");
  EXPECT_EQ(ole.ErrorCode(), static_cast<int32_t>(0x80004005));
  EXPECT_EQ(FOpenErrorMessage("/a b", ENOENT),
            std::string("Cannot open file \"/a b\". ") + std::strerror(ENOENT));
  EXPECT_EQ(FCreateErrorMessage("f", EACCES),
            std::string("Cannot create file \"f\". ") + std::strerror(EACCES));
}

TEST(Errors, ListIndexChecked) {
  // Valid indexes run from 0 to count - 1, so with a count of 1 only 0 passes; 1 is already out of
  // bounds.
  EXPECT_NO_THROW(CheckListIndex(0, 1));
  for (int64_t bad : {-1, 1, 5}) {
    try {
      CheckListIndex(bad, 1);
      FAIL() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
}
