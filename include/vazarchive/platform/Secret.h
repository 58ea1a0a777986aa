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
VAZ_API void WipeMemory(void* data, size_t size) noexcept;
#else
inline void WipeMemory(void* data, size_t size) noexcept {
  if (size != 0) explicit_bzero(data, size);
}
#endif

// Zeroes all of the buffer of text, not only its current characters, and leaves it empty. The buffer
// stays allocated: resizing within the capacity never reallocates, and it makes the stale tail
// beyond the old length part of the text, so that it is wiped without writing past the end.
template <class Char>
void WipeString(std::basic_string<Char>& text) noexcept {
  text.resize(text.capacity());
  WipeMemory(text.data(), text.size() * sizeof(Char));
  text.clear();
}

// Gives target the text of source; target's old text and whatever the move leaves in source are wiped.
template <class Char>
void MoveSecret(std::basic_string<Char>& target, std::basic_string<Char>& source) noexcept {
  if (&target == &source) return;
  WipeString(target);
  target = std::move(source);
  WipeString(source);
}

// Wipes a string that holds a secret for a while (a conversion, an answer being built) however
// the scope is left.
template <class Char>
class TWipeOnExit {
 public:
  explicit TWipeOnExit(std::basic_string<Char>& text) noexcept : FText(text) {}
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
  explicit TSecret(std::string&& text) noexcept { MoveSecret(FText, text); }
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;
  TSecret(TSecret&& other) noexcept { MoveSecret(FText, other.FText); }
  TSecret& operator=(TSecret&& other) noexcept {
    MoveSecret(FText, other.FText);
    return *this;
  }
  ~TSecret() { WipeString(FText); }

  const std::string& Text() const noexcept { return FText; }
  [[nodiscard]] bool Empty() const noexcept { return FText.empty(); }
  void Wipe() noexcept { WipeString(FText); }
  // Takes the text of value and wipes what is left of it.
  void Assign(std::string& value) noexcept { MoveSecret(FText, value); }

  // Makes room for at least capacity characters; the old buffer is wiped before it is freed.
  void Reserve(size_t capacity) {
    if (capacity <= FText.capacity()) return;
    std::string larger;
    larger.reserve(capacity);
    larger.append(FText);
    MoveSecret(FText, larger);
  }
  void Append(std::string_view more) {
    if (FText.size() + more.size() > FText.capacity())
      Reserve(std::max({FText.size() + more.size(), 2 * FText.capacity(), kTypicalCapacity}));
    FText.append(more);
  }
  void Append(char c) { Append(std::string_view(&c, 1)); }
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
