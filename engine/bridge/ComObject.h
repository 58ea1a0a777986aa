#pragma once
// The base of the engine objects that the library holds (stream adapters, callbacks), and the
// template that answers the library's interfaces for them.
//
// The library calls these objects from worker threads and counts references on them from
// several threads, so the count is atomic. An object starts with count 0 and deletes itself
// when the last reference is released; hold it in a TComPtr from the moment it is made.
//
// Every library-called method runs in the guard (Guarded): what it raises becomes a result
// code for the library, and is kept in the object's TVazKeptFailure. Objects that take part
// in one call of the library share one (KeepFailuresIn), and the caller raises what it kept
// when the call fails (TVazKeptFailure::RaiseFor).
//
// A class answering several library interfaces derives from TVazComObject, listing every
// interface it answers, base interfaces of a chain included:
//
//   class TVazSevenzipUpdateCallback final
//       : public TVazComObject<IProgress, IArchiveUpdateCallback, IArchiveUpdateCallback2,
//                              ICryptoGetTextPassword2, ICompressProgressInfo> {
//     HRESULT SetTotal(UInt64 Total) override {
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
#include <memory>
#include <type_traits>
#include <utility>

#include "Interfaces.h"
#include "SafeCall.h"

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
  virtual HRESULT SafeCallException(const std::exception_ptr& Error) noexcept {
    return ::vaz::SafeCallException(Error);
  }

  // Where the failures of this object's methods are kept: its own until it is given the one
  // it shares with the other objects of a call. Set before the library gets the object (or
  // between two calls of the library), never while the library may call it.
  const TVazKeptFailures& Failures() const { return FFailures; }
  void KeepFailuresIn(TVazKeptFailures Value) { FFailures = std::move(Value); }

 protected:
  virtual ~TVazSafecallInterfacedObject() = default;

  // Runs Body under the guard: an escaping exception is kept and mapped through this
  // object's SafeCallException. The object stays usable afterwards.
  template <class F>
  HRESULT Guarded(F&& Body) noexcept {
    return SafeCallWith(std::forward<F>(Body), [this](const std::exception_ptr& E) noexcept {
      FFailures->Keep(E);
      return SafeCallException(E);
    });
  }

 private:
  std::atomic<uint32_t> FRefCount{0};
  TVazKeptFailures FFailures = std::make_shared<TVazKeptFailure>();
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
  HRESULT QueryInterface(const TGUID& Iid, void** Out) override {
    if (!Out) return E_INVALIDARG;
    *Out = nullptr;
    if (Iid == IUnknown::IID) {
      *Out = static_cast<IUnknown*>(static_cast<typename com_detail::TFirstOf<Interfaces...>::type*>(this));
    } else {
      (void)((Iid == Interfaces::IID ? (*Out = static_cast<Interfaces*>(this), true) : false) || ...);
    }
    if (!*Out) return E_NOINTERFACE;
    AddRefObject();
    return S_OK;
  }
  uint32_t AddRef() override { return AddRefObject(); }
  uint32_t Release() override { return ReleaseObject(); }
};

}  // namespace vaz
