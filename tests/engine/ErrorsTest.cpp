/*
 * Checks how exceptions become HRESULT codes at a call boundary and how the original failure is
 * kept across it. SafeCallException maps the exception, SafeCall runs a body and keeps its first
 * failure in a TVazKeptFailure, and RaiseFor throws that again once the outer call reports
 * failure.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>

#include <vazarchive/model/Errors.h>
#include "SafeCall.h"
#include <vazarchive/platform/Stream.h>

namespace vaz {
namespace {

HRESULT CodeOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return SafeCallException(std::current_exception());
  }
  // ADD_FAILURE instead of FAIL, because FAIL returns without a value and this function has to
  // return one.
  ADD_FAILURE() << "nothing raised";
  return S_OK;
}

struct MappingCase {
  const char* name;
  std::function<void()> raise;
  HRESULT expected;
};

TEST(SafeCallException, MapsByFirstMatchingClass) {
  // An OS error fills the low 16 bits under 0x8007: 5 gives 0x80070005, and 0x12345 keeps only
  // 0x2345, giving 0x80072345. Zero is the exception, as it stays S_OK. The row that throws an int
  // shows that what is thrown need not derive from an exception class.
  const MappingCase cases[] = {
      {"not implemented", [] { throw ENotImplemented("x"); }, E_NOTIMPL},
      {"argument", [] { throw EArgumentException("x"); }, E_INVALIDARG},
      {"out of memory", [] { throw EOutOfMemory(); }, E_OUTOFMEMORY},
      {"bad_alloc", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"cancelled", [] { throw EVazCompressionCancelled("User abort"); }, E_ABORT},
      {"os error 5", [] { throw EOSError(5, "x"); }, static_cast<HRESULT>(0x80070005u)},
      {"os error 0", [] { throw EOSError(0, "x"); }, S_OK},
      {"os error above 16 bits", [] { throw EOSError(0x12345, "x"); }, static_cast<HRESULT>(0x80072345u)},
      {"stream error with errno", [] { throw EFCreateError("x", EACCES, "f"); }, HResultFromErrno(EACCES)},
      {"stream error without", [] { throw EStreamError("Stream read error"); }, E_FAIL},
      {"false", [] { throw EVazCompressionFalse("x"); }, E_UNEXPECTED},
      {"engine error", [] { throw EVazCompressionError("x"); }, E_UNEXPECTED},
      {"list error", [] { throw EListError("x"); }, E_UNEXPECTED},
      {"std exception", [] { throw std::runtime_error("x"); }, E_UNEXPECTED},
      {"not an exception", [] { throw 42; }, E_UNEXPECTED},
  };
  for (const MappingCase& c : cases) EXPECT_EQ(CodeOf(c.raise), c.expected) << c.name;
}

TEST(SafeCallException, StreamErrorTakesTheErrnoItReports) {
  try {
    TFileStream stream("/nonexistent-folder-of-vaz/file", TFileMode::fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (...) {
    EXPECT_EQ(SafeCallException(std::current_exception()), HResultFromErrno(ENOENT));
  }
}

// The code comes from the error, never from its text: a message that ends with the system's
// words for the errno still current is no proof of the cause.
TEST(SafeCallException, StreamErrorWithoutACodeIsFailWhateverItsText) {
  // Set on purpose: code that fell back on the current errno would return the ENOENT code here.
  errno = ENOENT;
  EXPECT_EQ(CodeOf([] { throw EFOpenError("Cannot open file \"x\". No such file or directory"); }), E_FAIL);
}

TEST(SafeCall, ReturnsOkTheBodysOwnCodeOrTheMappedOne) {
  TVazKeptFailure kept;
  // A body that returns nothing counts as success, while one with its own code has it passed on,
  // S_FALSE included.
  EXPECT_EQ(SafeCall([] {}, kept), S_OK);
  EXPECT_EQ(SafeCall([] { return S_FALSE; }, kept), S_FALSE);
  EXPECT_EQ(SafeCall([]() -> HRESULT { throw EVazCompressionCancelled("User abort"); }, kept), E_ABORT);
  EXPECT_EQ(SafeCall([] { throw std::bad_alloc(); }, kept), E_OUTOFMEMORY);
}

// The first failure is kept and comes back whole when the library's call fails; a
// cancellation is the library's E_ABORT and nothing more.
TEST(TVazKeptFailure, RaisesTheFirstFailureOnlyForAFailedCall) {
  TVazKeptFailure kept;
  EXPECT_EQ(SafeCall([] { throw EVazCompressionCancelled("User abort"); }, kept), E_ABORT);
  EXPECT_FALSE(kept.Failure());
  EXPECT_EQ(SafeCall([] { throw EFOpenError("Cannot open file \"a\". Permission denied", EACCES, "a"); }, kept),
            HResultFromErrno(EACCES));
  // The later failure still returns its own code but does not push out the one kept.
  EXPECT_EQ(SafeCall([] { throw std::runtime_error("second"); }, kept), E_UNEXPECTED);
  // S_FALSE is a success code too; neither call raises or uses up the failure, which the next one
  // still finds.
  EXPECT_NO_THROW(kept.RaiseFor(S_OK));
  EXPECT_NO_THROW(kept.RaiseFor(S_FALSE));
  try {
    kept.RaiseFor(E_UNEXPECTED);
    FAIL() << "nothing raised";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.ErrorCode(), EACCES);
    EXPECT_EQ(e.FileName(), "a");
  }
  // Raised once: the next call starts afresh.
  EXPECT_NO_THROW(kept.RaiseFor(E_FAIL));
  EXPECT_EQ(SafeCall([] { throw std::runtime_error("stale"); }, kept), E_UNEXPECTED);
  kept.Clear();
  EXPECT_NO_THROW(kept.RaiseFor(E_FAIL));
}

}  // namespace
}  // namespace vaz
