// Strings and values made and freed by the module's allocator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LoadedLibrary.h"
#include "Utf.h"
#include "Values.h"

namespace vaz {
namespace {

using SevenzipValues = TLoadedLibraryTest;

TEST_F(SevenzipValues, BStrRoundTrip) {
  // The last case passes its length, 3 + 1 + 6 = 10, because construction from a plain literal
  // would stop at the embedded null.
  const std::string cases[] = {"", "plain", "Grüße, 日本語, 😀", std::string("nul\0inside", 10)};
  for (const std::string& text : cases) {
    const TBStr s = TBStr::FromUtf8(text);
    // The expected length is computed, as it depends on wchar_t: the emoji takes one 4-byte unit,
    // or two units where wchar_t has 2 bytes.
    const size_t wideLength = Utf8ToWide(text).size();
    EXPECT_EQ(s.ToUtf8(), text);
    EXPECT_EQ(s.Length(), wideLength);
    EXPECT_EQ(s.ByteLength(), wideLength * sizeof(OLECHAR));
    // Holds for the empty text too, which must give a real, terminated string and not null.
    ASSERT_NE(s.Get(), nullptr);
    EXPECT_EQ(s.Get()[wideLength], L'\0');  // the module's strings are terminated
  }
}

TEST_F(SevenzipValues, BStrOwnership) {
  TBStr empty;
  EXPECT_EQ(empty.ToUtf8(), "");
  EXPECT_EQ(empty.ByteLength(), 0u);

  BSTR answer = AllocBStr("pässword");
  EXPECT_EQ(WideToUtf8(std::wstring_view(answer, Lib().SysStringLen(answer))), "pässword");
  // Adopt takes over the raw string without copying it, which is why the pointer compared below is
  // still the one AllocBStr returned.
  TBStr adopted = TBStr::Adopt(answer);
  TBStr moved = std::move(adopted);
  // The source of a move must let go of the pointer, or both objects would free the same string.
  EXPECT_EQ(adopted.Get(), nullptr);
  EXPECT_EQ(moved.Get(), answer);

  *moved.Put() = Lib().SysAllocString(L"replaced");  // Put frees the old string first
  EXPECT_EQ(moved.ToUtf8(), "replaced");
  // After Detach the object no longer owns the string, so the test has to free it itself.
  BSTR handedOver = moved.Detach();
  EXPECT_EQ(moved.Get(), nullptr);
  Lib().SysFreeString(handedOver);
}

TEST_F(SevenzipValues, PropVariantSetters) {
  TPropVariant v;
  EXPECT_EQ(v.Type(), VT_EMPTY);
  v.SetUInt32(0xFFFFFFFFu);
  EXPECT_EQ(v.Type(), VT_UI4);
  EXPECT_EQ(v.Value().ulVal, 0xFFFFFFFFu);
  // The upper and lower halves differ, so losing or swapping either one shows.
  v.SetUInt64(0x123456789ABCDEF0u);
  EXPECT_EQ(v.Type(), VT_UI8);
  EXPECT_EQ(v.Value().uhVal, 0x123456789ABCDEF0u);
  v.SetBool(true);
  EXPECT_EQ(v.Type(), VT_BOOL);
  EXPECT_EQ(v.Value().boolVal, VARIANT_TRUE);
  v.SetBool(false);
  EXPECT_EQ(v.Value().boolVal, VARIANT_FALSE);
  v.SetFileTime(133000000000000000u);
  EXPECT_EQ(v.Type(), VT_FILETIME);
  EXPECT_EQ(v.Value().filetime, 133000000000000000u);
  v.SetString("ünïcode/päth");
  ASSERT_EQ(v.Type(), VT_BSTR);
  EXPECT_EQ(TBStr::FromWide(v.Value().bstrVal).ToUtf8(), "ünïcode/päth");
  v.SetString("second");  // the first string is freed (the leak checker watches)
  v.Clear();
  const PROPVARIANT zero{};
  // Clear has to wipe the value bytes as well as the tag; a stale pointer left behind VT_EMPTY
  // would fail here.
  EXPECT_EQ(std::memcmp(&v.Value(), &zero, sizeof zero), 0);
}

TEST_F(SevenzipValues, PropVariantDetachAndMove) {
  TPropVariant source;
  source.SetString("to the library");
  PROPVARIANT destination{};
  destination.vt = VT_BSTR;
  destination.bstrVal = AllocBStr("stale");  // cleared by Detach, not leaked
  source.Detach(&destination);
  EXPECT_EQ(source.Type(), VT_EMPTY);
  ASSERT_EQ(destination.vt, VT_BSTR);
  // The raw record frees nothing by itself, so adopting its string both reads it and releases it.
  EXPECT_EQ(TBStr::Adopt(destination.bstrVal).ToUtf8(), "to the library");

  TPropVariant first;
  first.SetString("moving");
  TPropVariant second = std::move(first);
  EXPECT_EQ(first.Type(), VT_EMPTY);
  EXPECT_EQ(second.Type(), VT_BSTR);
  // A moved-from value must remain usable as the target of a later move.
  first = std::move(second);
  EXPECT_EQ(first.Type(), VT_BSTR);
}

// The module's VariantClear must stay inside the 16-byte record and leave it empty.
TEST_F(SevenzipValues, ModuleVariantClearStaysInTheRecord) {
  struct {
    PROPVARIANT Value;
    unsigned char Guard[16];
  } block;
  // The fill comes before the tag and string are set, since it would overwrite them. It also
  // leaves the reserved words nonzero for the module to meet.
  std::memset(&block, 0xA5, sizeof block);
  block.Value.vt = VT_BSTR;
  block.Value.bstrVal = AllocBStr("freed by the module");
  EXPECT_EQ(Lib().VariantClear(&block.Value), S_OK);
  EXPECT_EQ(block.Value.vt, VT_EMPTY);
  for (unsigned char b : block.Guard) EXPECT_EQ(b, 0xA5);
}

TEST_F(SevenzipValues, ReadsModuleAnswersIntoTPropVariant) {
  TPropVariant name;
  ASSERT_EQ(Lib().GetHandlerProperty2(0, 0, name.Put()), S_OK);
  // The type is asserted first because bstrVal is meaningful only under VT_BSTR.
  ASSERT_EQ(name.Type(), VT_BSTR);
  EXPECT_FALSE(TBStr::FromWide(name.Value().bstrVal).ToUtf8().empty());
  ASSERT_EQ(Lib().GetHandlerProperty2(0, 0, name.Put()), S_OK);  // Put frees the previous answer
}

}  // namespace
}  // namespace vaz
