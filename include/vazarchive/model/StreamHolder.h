#pragma once
// The one owner of a stream inside the engine: an item's, a volume's and a library adapter's
// stream is held by a TVazStreamHolder, which either owns it (and frees it, exactly once) or
// has it lent by whoever keeps it alive.
#include <memory>
#include <utility>

#include <vazarchive/platform/Stream.h>

namespace vaz {

// A stream given to the holder (a std::unique_ptr: the holder frees it) or lent to it (a plain
// pointer: its owner keeps it alive while the holder uses it), or none. Moves, never copies.
class TVazStreamHolder {
 public:
  TVazStreamHolder() = default;
  // Given: the holder frees it.
  template <class S>
  TVazStreamHolder(std::unique_ptr<S> Owned) noexcept : FOwned(std::move(Owned)) {}
  // The pair of the events and of the methods that take a stream with a flag: Stream is the
  // holder's to free when Owns, else lent.
  TVazStreamHolder(TStream* Stream, bool Owns) noexcept : FOwned(Owns ? Stream : nullptr), FLent(Owns ? nullptr : Stream) {}
  // Lent: whoever handed it in frees it.
  static TVazStreamHolder Lent(TStream* Stream) noexcept { return TVazStreamHolder(Stream, false); }

  TVazStreamHolder(TVazStreamHolder&& Other) noexcept
      : FOwned(std::move(Other.FOwned)), FLent(std::exchange(Other.FLent, nullptr)) {}
  // Frees a stream held before, when it was the holder's.
  TVazStreamHolder& operator=(TVazStreamHolder&& Other) noexcept {
    FOwned = std::move(Other.FOwned);
    FLent = std::exchange(Other.FLent, nullptr);
    return *this;
  }

  TStream* Get() const noexcept { return FOwned ? FOwned.get() : FLent; }
  explicit operator bool() const noexcept { return Get() != nullptr; }
  // Whether the holder frees the stream; false without one.
  bool Owned() const noexcept { return FOwned != nullptr; }
  // Frees an owned stream, forgets a lent one.
  void Reset() noexcept { *this = TVazStreamHolder(); }
  // Keeps the stream but changes who frees it: given to the holder (true), or given back to
  // the caller, who frees it from now on (false).
  void SetOwned(bool Value) noexcept {
    if (Value && FLent) FOwned.reset(std::exchange(FLent, nullptr));
    if (!Value && FOwned) FLent = FOwned.release();
  }
  // Takes back an event's in-out pair after the handler ran, Stream and Owns having been set
  // from Get() and Owned(): the same stream stays, given or lent as Owns now says; another one
  // (or none) takes its place, given or lent likewise, and the one held before is let go of
  // unfreed: the handler that put it aside has it. (Reset first where the engine frees it.)
  void Accept(TStream* Stream, bool Owns) noexcept {
    if (Stream != Get()) {
      SetOwned(false);
      *this = TVazStreamHolder(Stream, Owns);
    } else {
      SetOwned(Owns);
    }
  }

 private:
  std::unique_ptr<TStream> FOwned;
  TStream* FLent = nullptr;
};

}  // namespace vaz
