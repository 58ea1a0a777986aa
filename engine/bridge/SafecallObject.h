#pragma once
// Base of the engine objects that the library holds (stream adapters, callbacks).
//
// The library calls these objects from worker threads and counts references on them from
// several threads, so the count is atomic. An object starts with count 0 and deletes itself
// when the last reference is released; hold it in a TComPtr from the moment it is made.
//
// A class answering several library interfaces derives from TVazComObject, listing every
// interface it answers, base interfaces of a chain included:
//
//   class TVazSevenzipUpdateCallback final
//       : public TVazComObject<IProgress, IArchiveUpdateCallback, IArchiveUpdateCallback2,
//                              ICryptoGetTextPassword2, ICompressProgressInfo> {
//     HRESULT SetTotal(UInt64 total) override {
//       return Guarded([&] { ... });   // every library-called method runs in the guard
//     }
//   };
//
// TVazComObject inherits only the interfaces that no other listed one derives from (so a
// chain is one sub-object), answers QueryInterface for each listed IID and for IUnknown, and
// routes AddRef/Release of every sub-object to the one counter.
#include <atomic>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "SafeCall.h"
#include "Interfaces.h"

namespace vaz {

class TVazSafecallInterfacedObject {
 public:
  TVazSafecallInterfacedObject() = default;
  TVazSafecallInterfacedObject(const TVazSafecallInterfacedObject&) = delete;
  TVazSafecallInterfacedObject& operator=(const TVazSafecallInterfacedObject&) = delete;

  uint32_t AddRefObject() noexcept { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t ReleaseObject() noexcept {
    const uint32_t left = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  uint32_t RefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }

  // The result code for an exception that escaped a library-called method.
  virtual HRESULT SafeCallException(const std::exception_ptr& error) noexcept {
    return ::vaz::SafeCallException(error);
  }

 protected:
  virtual ~TVazSafecallInterfacedObject() = default;

  // Runs body under the guard, mapping escaping exceptions through this object's
  // SafeCallException. The object stays usable afterwards.
  template <class F>
  HRESULT Guarded(F&& body) noexcept {
    return SafeCallWith(std::forward<F>(body),
                        [this](const std::exception_ptr& e) noexcept { return SafeCallException(e); });
  }

 private:
  std::atomic<uint32_t> FRefCount{0};
};

namespace com_detail {

template <class I, class... All>
inline constexpr bool kIsBaseOfAnother = ((!std::is_same_v<I, All> && std::is_base_of_v<I, All>) || ...);

// Stands in for an interface that reaches the object through a derived interface already.
template <class I>
struct TChainedInterface {};

template <class I, class... All>
using TInheritedInterface = std::conditional_t<kIsBaseOfAnother<I, All...>, TChainedInterface<I>, I>;

template <class First, class... Rest>
struct TFirstOf {
  using type = First;
};

}  // namespace com_detail

template <class... Interfaces>
class TVazComObject : public TVazSafecallInterfacedObject,
                      public com_detail::TInheritedInterface<Interfaces, Interfaces...>... {
  static_assert(sizeof...(Interfaces) > 0, "a COM object answers at least one interface");

 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (iid == IUnknown::IID) {
      *out = static_cast<IUnknown*>(static_cast<typename com_detail::TFirstOf<Interfaces...>::type*>(this));
    } else {
      (void)((iid == Interfaces::IID ? (*out = static_cast<Interfaces*>(this), true) : false) || ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRefObject();
    return S_OK;
  }
  uint32_t AddRef() override { return AddRefObject(); }
  uint32_t Release() override { return ReleaseObject(); }
};

}  // namespace vaz
