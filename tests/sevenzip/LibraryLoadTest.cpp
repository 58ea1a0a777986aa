// Loading the real module: once per process, from any thread, refusing the older layout.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "Library.h"
#include "PropIds.h"

namespace vaz {
namespace {

TEST(SevenzipLibrary, LoadsTheInstalledModule) {
  ASSERT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError();
  EXPECT_TRUE(IsSevenzipLibraryLoaded());
  EXPECT_EQ(SevenzipLoadError(), "");
  const TSevenzipFunctions& lib = SevenzipFunctions();
  EXPECT_NE(lib.CreateObject, nullptr);
  EXPECT_NE(lib.VariantClear, nullptr);
}

// The function pointer is saved before the second load, because comparing the table's address
// alone would not notice the same table being filled again from another module.
TEST(SevenzipLibrary, SecondLoadKeepsTheFirstModule) {
  ASSERT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError();
  const TSevenzipFunctions* first = &SevenzipFunctions();
  const auto createObject = first->CreateObject;
  EXPECT_TRUE(LoadSevenzipLibrary());
  EXPECT_EQ(&SevenzipFunctions(), first);
  EXPECT_EQ(SevenzipFunctions().CreateObject, createObject);
}

// Run alone (as ctest does), this is the process's first load, raced by every thread.
TEST(SevenzipLibrary, ConcurrentFirstLoads) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  // Threads write neighbouring elements without a lock. Separate char elements allow that, while
  // vector<bool> packs its elements into shared words and the writes would race.
  std::vector<char> results(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Holds each thread until all eight have arrived, so that the loads start as close together
      // as possible.
      start.arrive_and_wait();
      const bool loaded = LoadSevenzipLibrary();
      UInt32 count = 0;
      // The && order matters: the function table is used only by a thread whose own load
      // succeeded.
      results[i] = loaded && SevenzipFunctions().GetNumberOfFormats(&count) == S_OK && count > 0;
    });
  }
  // Joining first makes every thread's write to results visible before it is read.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(results[i]) << "thread " << i << ": " << SevenzipLoadError();
}

TEST(SevenzipLibrary, ReportsCurrentLayoutAndVersion) {
  ASSERT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError();
  PROPVARIANT layout{};
  // The result is handed on and not asserted, since the decision weighs the code and the value
  // together.
  const HRESULT result = SevenzipFunctions().GetModuleProp(NModulePropID::kInterfaceType, &layout);
  EXPECT_TRUE(HasCurrentInterfaceLayout(true, result, layout));

  PROPVARIANT version{};
  ASSERT_EQ(SevenzipFunctions().GetModuleProp(NModulePropID::kVersion, &version), S_OK);
  ASSERT_EQ(version.vt, VT_UI4);
  // The major number sits above the low 16 bits: 0x00170000 >> 16 is 23.
  EXPECT_EQ(SevenzipModuleVersion(), version.ulVal);
  // The layout without a virtual destructor arrived with major version 23.
  EXPECT_GE(SevenzipModuleVersion() >> 16, 23u);
}

// Only the first row is accepted: export present, S_OK, VT_UI4 and zero together. S_FALSE counts
// as success elsewhere but is refused here, so a plain Succeeded() test would not be enough.
TEST(SevenzipLibrary, InterfaceLayoutDecision) {
  auto value = [](VARTYPE type, uint64_t raw) {
    PROPVARIANT v{};
    v.vt = type;
    // The raw bits are stored whatever the type, so the VT_UI8 row differs from the accepted one
    // in its tag alone.
    v.uhVal = raw;
    return v;
  };
  const struct {
    bool ExportPresent;
    HRESULT Result;
    PROPVARIANT Value;
    bool Current;
  } cases[] = {
      {true, S_OK, value(VT_UI4, 0), true},
      {false, S_OK, value(VT_UI4, 0), false},  // no GetModuleProp: a module from before the change
      {true, S_OK, value(VT_UI4, 1), false},
      {true, S_OK, value(VT_EMPTY, 0), false},
      {true, S_OK, value(VT_UI8, 0), false},
      {true, S_FALSE, value(VT_UI4, 0), false},
      {true, E_NOTIMPL, value(VT_UI4, 0), false},
      {true, E_INVALIDARG, value(VT_EMPTY, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasCurrentInterfaceLayout(c.ExportPresent, c.Result, c.Value), c.Current)
        << c.ExportPresent << " " << std::hex << c.Result << " vt " << c.Value.vt << " " << c.Value.uhVal;
  }
}

}  // namespace
}  // namespace vaz
