#pragma once
// Owner of one reference to a reference-counted object. The only place in the project that
// calls AddRef and Release, so that every reference is paired by construction.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "Interfaces.h"

namespace vaz {

template <class T>
class TComPtr {
 public:
  TComPtr() noexcept = default;
  TComPtr(std::nullptr_t) noexcept {}

  // Shares the object: takes a reference of its own. Use Attach to adopt one already counted.
  explicit TComPtr(T* object) noexcept : FPtr(object) { AddRefHeld(); }

  TComPtr(const TComPtr& other) noexcept : FPtr(other.FPtr) { AddRefHeld(); }
  TComPtr(TComPtr&& other) noexcept : FPtr(other.Detach()) {}

  // Widening to a base interface (IInStream -> ISequentialInStream). Between unrelated
  // interfaces only As<U>() is valid: the library's interfaces are separate sub-objects.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  TComPtr(const TComPtr<U>& other) noexcept : FPtr(other.Get()) {
    AddRefHeld();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  TComPtr(TComPtr<U>&& other) noexcept : FPtr(other.Detach()) {}

  ~TComPtr() { Reset(); }

  TComPtr& operator=(TComPtr other) noexcept {
    Swap(other);
    return *this;
  }
  TComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  void Swap(TComPtr& other) noexcept { std::swap(FPtr, other.FPtr); }

  // Adopts a reference the caller already holds (no AddRef); releases the previous one.
  void Attach(T* object) noexcept {
    Reset();
    FPtr = object;
  }
  static TComPtr Adopt(T* object) noexcept {
    TComPtr result;
    result.FPtr = object;
    return result;
  }
  // Gives up the reference without releasing it, e.g. to answer an out parameter.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

  void Reset() noexcept {
    // Cleared before Release: the object's destruction may reach this pointer again.
    if (T* object = std::exchange(FPtr, nullptr)) object->Release();
  }

  // For out parameters (CreateObject, QueryInterface, GetStream): releases the held reference
  // first, so that a filled-in object is adopted as is.
  T** Put() noexcept {
    Reset();
    return &FPtr;
  }
  void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

  // Hands a new reference to an out parameter that the receiver will release.
  void CopyTo(T** out) const noexcept {
    *out = FPtr;
    AddRefHeld();
  }

  T* Get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  T& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }

  // The interface U of the same object, or empty when the object does not offer it.
  template <class U>
  TComPtr<U> As() const {
    TComPtr<U> result;
    if (FPtr && Failed(FPtr->QueryInterface(U::IID, result.PutVoid()))) result.Reset();
    return result;
  }

  friend bool operator==(const TComPtr& a, const TComPtr& b) noexcept { return a.FPtr == b.FPtr; }
  friend bool operator==(const TComPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }

 private:
  void AddRefHeld() const noexcept {
    if (FPtr) FPtr->AddRef();
  }

  T* FPtr = nullptr;
};

}  // namespace vaz
