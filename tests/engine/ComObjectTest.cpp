/*
 * Tests the COM base class through a small callback object that lists several interfaces. Smart
 * pointers take and drop references through different interfaces, and a flag set in the destructor
 * shows when the last one went. Failing methods run inside Guarded, which turns exceptions into
 * result codes and keeps the exception for a later RaiseFor. The last test shares one object
 * between threads to exercise the reference count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ComObject.h"
#include "ComPtr.h"
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

// Answers a chain (IArchiveUpdateCallback2 -> IArchiveUpdateCallback -> IProgress) and two
// separate interfaces, as the update callback does.
class TChainCallback final : public TVazComObject<IProgress, IArchiveUpdateCallback, IArchiveUpdateCallback2,
                                                  ICryptoGetTextPassword2, ICompressProgressInfo> {
 public:
  // The flag is written from the destructor, so it must outlive the object. The tests declare it
  // before their smart pointers, which are then destroyed first.
  explicit TChainCallback(bool* destroyed) : FDestroyed(destroyed) {}
  ~TChainCallback() override { *FDestroyed = true; }

  HRESULT SetTotal(UInt64 total) override {
    // A body that returns nothing yields S_OK when it ends normally, so one method gives both
    // outcomes: SetTotal(0) aborts and SetTotal(1) succeeds.
    return Guarded([&] {
      if (total == 0) throw EVazCompressionCancelled("User abort");
    });
  }
  HRESULT SetCompleted(const UInt64*) override { return Guarded([] { throw EArgumentException("bad"); }); }
  HRESULT GetUpdateItemInfo(UInt32, Int32*, Int32*, UInt32*) override { return S_OK; }
  HRESULT GetProperty(UInt32, PROPID, PROPVARIANT*) override { return S_OK; }
  HRESULT GetStream(UInt32, ISequentialInStream**) override { return S_OK; }
  HRESULT SetOperationResult(Int32) override { return S_OK; }
  // A body that returns a code has it passed on unchanged, even one such as S_FALSE that is
  // neither S_OK nor an error.
  HRESULT GetVolumeSize(UInt32, UInt64*) override { return Guarded([] { return S_FALSE; }); }
  HRESULT GetVolumeStream(UInt32, ISequentialOutStream**) override { return E_NOTIMPL; }
  HRESULT CryptoGetTextPassword2(Int32*, BSTR*) override { return S_OK; }
  HRESULT SetRatioInfo(const UInt64*, const UInt64*) override { return S_OK; }

 private:
  bool* FDestroyed;
};

TEST(TVazComObject, AnswersEveryListedInterfaceOnOneCount) {
  bool destroyed = false;
  auto* object = new TChainCallback(&destroyed);
  // A new object starts at zero and the first smart pointer brings it to one. Starting at one
  // would leave a reference that nobody releases.
  EXPECT_EQ(object->RefCount(), 0u);
  TComPtr<IArchiveUpdateCallback2> callback(object);
  EXPECT_EQ(object->RefCount(), 1u);

  const TGUID answered[] = {IUnknown::IID, IProgress::IID, IArchiveUpdateCallback::IID, IArchiveUpdateCallback2::IID,
                            ICryptoGetTextPassword2::IID, ICompressProgressInfo::IID};
  for (const TGUID& iid : answered) {
    void* out = nullptr;
    ASSERT_EQ(callback->QueryInterface(iid, &out), S_OK) << GUIDToString(iid);
    ASSERT_NE(out, nullptr);
    // A successful QueryInterface adds a reference. Without this Release the count would be 7
    // after the six interfaces, not the 1 expected below.
    static_cast<IUnknown*>(out)->Release();
  }
  // Preset to a non-null value, so the null check proves that a refused query clears the output
  // pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(callback->QueryInterface(IInArchive::IID, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(object->RefCount(), 1u);

  // Through a separate interface's sub-object the same object answers, and counts once.
  TComPtr<ICompressProgressInfo> ratio = callback.As<ICompressProgressInfo>();
  ASSERT_TRUE(ratio);
  EXPECT_EQ(object->RefCount(), 2u);
  // The count goes from 2 to 1 here and to 0 on the next line, where the object deletes itself.
  ratio = nullptr;
  callback = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(TVazComObject, GuardTurnsExceptionsIntoCodesKeepsThemAndStaysUsable) {
  bool destroyed = false;
  auto* object = new TChainCallback(&destroyed);
  TComPtr<IProgress> progress(object);
  // Kept where the objects of one call keep theirs.
  auto shared = std::make_shared<TVazKeptFailure>();
  object->KeepFailuresIn(shared);
  // Cancellation has its own code and is not kept as a failure, which the still empty holder
  // shows.
  EXPECT_EQ(progress->SetTotal(0), E_ABORT);
  EXPECT_FALSE(shared->Failure());
  EXPECT_EQ(progress->SetCompleted(nullptr), E_INVALIDARG);
  EXPECT_EQ(progress->SetTotal(1), S_OK);
  TComPtr<IArchiveUpdateCallback2> callback = progress.As<IArchiveUpdateCallback2>();
  EXPECT_EQ(callback->GetVolumeSize(0, nullptr), S_FALSE);
  // The successful calls in between did not wipe the kept failure: RaiseFor throws the original
  // exception type again, not a general error made from the code.
  EXPECT_THROW(shared->RaiseFor(E_INVALIDARG), EArgumentException);
}

// Eight threads make 10000 copies each, so 80000 increments and as many decrements meet on one
// count. Without atomic updates some would be lost, and the object would die early or never.
TEST(TVazComObject, CountsFromSeveralThreads) {
  bool destroyed = false;
  TComPtr<IProgress> progress(new TChainCallback(&destroyed));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) TComPtr<IProgress> copy(progress);
    });
  // The threads read the shared pointer by reference, so they must have ended before it is cleared
  // below.
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(destroyed);
  progress = nullptr;
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace vaz
