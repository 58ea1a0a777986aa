#pragma once
// A password made up afresh for each run, and the places it must never be found: whatever was
// printed or raised, and every file but the password file (the archive included: its bytes
// may hold the password only as ciphertext).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vaz::test {

class TCanary {
 public:
  // Tag tells two canaries of one test apart in a failure message.
  explicit TCanary(const std::string& Tag) {
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    FText = "Cn" + Tag + "-";
    for (int i = 0; i < 16; ++i) FText += kAlphabet[random() % (sizeof kAlphabet - 1)];
    // As typed (UTF-8), as the library keeps it (UTF-16LE) and as it crosses the library's
    // border (wchar_t, UTF-32LE).
    FForms.push_back(FText);
    for (size_t width : {2u, 4u}) {
      std::string wide;
      for (char c : FText) {
        wide += c;
        wide.append(width - 1, '\0');
      }
      FForms.push_back(wide);
    }
  }

  const std::string& Text() const { return FText; }
  bool FoundIn(const std::string& Haystack) const {
    for (const std::string& form : FForms)
      if (Haystack.find(form) != std::string::npos) return true;
    return false;
  }

 private:
  std::string FText;
  std::vector<std::string> FForms;
};

inline std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files below Root (relative names) that hold any of the canaries, except those in Skip.
inline std::vector<std::string> FilesHolding(const std::string& Root, const std::vector<const TCanary*>& Canaries,
                                             const std::set<std::string>& Skip) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), Root).string();
    if (Skip.count(name)) continue;
    const std::string bytes = FileBytes(entry.path().string());
    for (const TCanary* canary : Canaries)
      if (canary->FoundIn(bytes)) found.push_back(name);
  }
  return found;
}

}  // namespace vaz::test
