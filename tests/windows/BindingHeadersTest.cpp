// The binding's headers after <windows.h>: no macro of the SDK's breaks them, and the values
// they declare are the SDK's own.
#include <windows.h>
#include <propidl.h>

#include <gtest/gtest.h>

#include "ComPtr.h"
#include "Interfaces.h"
#include "Library.h"
#include "PropIds.h"
#include "Types.h"
#include "Values.h"

namespace vaz {
namespace {

TEST(BindingHeaders, StandBesideWindowsHeadersWithTheSdksValues) {
  static_assert(sizeof(vaz::PROPVARIANT) == sizeof(::PROPVARIANT));
  static_assert(sizeof(vaz::HRESULT) == sizeof(::HRESULT));
  EXPECT_EQ(S_OK, 0);
  EXPECT_EQ(static_cast<uint32_t>(E_ABORT), 0x80004004u);
  EXPECT_EQ(static_cast<uint32_t>(E_NOINTERFACE), 0x80004002u);
  EXPECT_EQ(VARIANT_TRUE, -1);
  EXPECT_EQ(vaz::VT_FILETIME, ::VT_FILETIME);
  EXPECT_EQ(vaz::VT_BSTR, ::VT_BSTR);
  EXPECT_EQ(sizeof(vaz::OLECHAR), sizeof(::OLECHAR));
}

}  // namespace
}  // namespace vaz
