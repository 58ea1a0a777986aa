#pragma once
// Passwords in memory: every copy we make is zeroed once it is no longer needed, so that freed
// heap, a reused stack frame or a core dump holds no trace of it.
//
// std::string needs care. A short text lives inside the string object, and a move copies those
// bytes and leaves them behind in the source, which only writes a terminator over its first
// one; a move between two allocated strings hands the target's old buffer to the source; and a
// growing string frees its old buffer as it was. So the helpers here wipe a string's whole
// buffer up to its capacity, wipe both sides of a move, and grow a secret only by moving it into
// a larger buffer by hand.
#ifndef _WIN32
#include <string.h>  // explicit_bzero
#endif

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <vazarchive/Export.h>

namespace vaz {

#ifdef _WIN32
// SecureZeroMemory, kept out of this header so that its users need not include <windows.h>.
VAZ_API void WipeMemory(void* Data, size_t Size) noexcept;
#else
inline void WipeMemory(void* Data, size_t Size) noexcept {
  if (Size != 0) explicit_bzero(Data, Size);
}
#endif

// Zeroes all of Text's buffer, not only its current characters, and leaves it empty. The buffer
// stays allocated: resizing within the capacity never reallocates, and it makes the stale tail
// beyond the old length part of the text, so that it is wiped without writing past the end.
template <class Char>
void WipeString(std::basic_string<Char>& Text) noexcept {
  Text.resize(Text.capacity());
  WipeMemory(Text.data(), Text.size() * sizeof(Char));
  Text.clear();
}

// Target takes Source's text; Target's old text and whatever the move leaves in Source are wiped.
template <class Char>
void MoveSecret(std::basic_string<Char>& Target, std::basic_string<Char>& Source) noexcept {
  if (&Target == &Source) return;
  WipeString(Target);
  Target = std::move(Source);
  WipeString(Source);
}

// Wipes a string that holds a secret for a while (a conversion, an answer being built) however
// the scope is left.
template <class Char>
class TWipeOnExit {
 public:
  explicit TWipeOnExit(std::basic_string<Char>& Text) noexcept : FText(Text) {}
  ~TWipeOnExit() { WipeString(FText); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

 private:
  std::basic_string<Char>& FText;
};

// A password owned by one holder. It cannot be copied by accident; it wipes itself when it
// changes and when it goes.
class VAZ_API TSecret {
 public:
  // Room for any typed password: short edits through Edit() then never reallocate.
  static constexpr size_t kTypicalCapacity = 256;

  TSecret() = default;
  explicit TSecret(std::string&& Text) noexcept { MoveSecret(FText, Text); }
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;
  TSecret(TSecret&& Other) noexcept { MoveSecret(FText, Other.FText); }
  TSecret& operator=(TSecret&& Other) noexcept {
    MoveSecret(FText, Other.FText);
    return *this;
  }
  ~TSecret() { WipeString(FText); }

  const std::string& Text() const noexcept { return FText; }
  bool Empty() const noexcept { return FText.empty(); }
  void Wipe() noexcept { WipeString(FText); }
  // Takes Value's text and wipes what is left of it.
  void Assign(std::string& Value) noexcept { MoveSecret(FText, Value); }

  // Makes room for at least Capacity characters; the old buffer is wiped before it is freed.
  void Reserve(size_t Capacity) {
    if (Capacity <= FText.capacity()) return;
    std::string larger;
    larger.reserve(Capacity);
    larger.append(FText);
    MoveSecret(FText, larger);
  }
  void Append(std::string_view More) {
    if (FText.size() + More.size() > FText.capacity())
      Reserve(std::max({FText.size() + More.size(), 2 * FText.capacity(), kTypicalCapacity}));
    FText.append(More);
  }
  void Append(char C) { Append(std::string_view(&C, 1)); }
  // The dropped character is overwritten by the new terminator.
  void PopBack() noexcept {
    if (!FText.empty()) FText.pop_back();
  }

  // For a handler that may change the text in place (the open-password event). Room is made
  // first so that an ordinary answer does not reallocate; a handler that swaps or moves another
  // string in, or writes a longer text, takes the old buffer out of our reach.
  std::string& Edit() {
    Reserve(kTypicalCapacity);
    return FText;
  }

 private:
  std::string FText;
};

}  // namespace vaz
