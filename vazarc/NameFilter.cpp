/*
 * Turns the names and exclusions of the command line into path masks once, at construction, and
 * then decides for each path whether it is taken. Exclusions are tested first and win over names.
 * Takes also marks the names that matched, so Unmatched and WarnUnmatched tell the truth only
 * after the paths have gone through Takes.
 */
#include "vazarc/NameFilter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "vazarc/CommandLine.h"
#include "vazarc/Session.h"

namespace vaz::cli {
namespace {

constexpr TLetterCase kCase = TLetterCase::lcMatch;

// Under WildCardsOnly the text decides: "*.txt" is recursive, "a.txt" is not.
bool IsRecursive(TRecursion recursion, const std::string& text) {
  return recursion == TRecursion::On || (recursion == TRecursion::WildCardsOnly && HasWildCards(text));
}

std::string Trimmed(const std::string& line) {
  const char* blanks = " \t\r\n";
  const size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  // The last non-blank exists because the first was found: " a b " gives 3 - 1 + 1 = 3 characters,
  // "a b".
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// A list file holds one name a line; blanks around a name and empty lines are dropped, as
// the 7z command drops them.
std::vector<std::string> ReadListFile(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) throw ECommandLineError("cannot read the list file " + fileName + ": " + std::strerror(errno));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (std::string name = Trimmed(line); !name.empty()) names.push_back(std::move(name));
  // getline ends the loop alike at end of file and on a read error; without this test a list cut
  // short would pass as whole.
  if (in.bad()) throw ECommandLineError("cannot read the list file " + fileName + ": " + std::strerror(errno));
  return names;
}

std::vector<TNameMask> MasksOf(const std::vector<TNameSource>& sources, TRecursion global) {
  std::vector<TNameMask> masks;
  auto add = [&](const std::string& text, const TNameSource& source) {
    // A source's own recursion beats the global one, and names from a list file inherit it from
    // their source.
    masks.push_back({text, ParsePathMask(text, IsRecursive(source.Recursion.value_or(global), text)), false});
  };
  for (const TNameSource& source : sources) {
    if (!source.ListFile) {
      add(source.Text, source);
      continue;
    }
    for (const std::string& name : ReadListFile(source.Text)) add(name, source);
  }
  return masks;
}

}  // namespace

TNameFilter::TNameFilter(const TCommandLine& cl)
    : FNames(MasksOf(cl.Names, cl.Recursion)), FExcluded(MasksOf(cl.Excluded, cl.Recursion)) {}

bool TNameFilter::Takes(std::string_view path) {
  // Leaving here keeps Matched unset, so a name that meets only excluded paths is still reported
  // as unmatched.
  if (Excludes(path)) return false;
  bool taken = FNames.empty();
  // Every name is tried, not only up to the first that matches, so that none is reported
  // as matching nothing when it did.
  for (TNameMask& name : FNames) {
    if (!MatchesPathMask(path, name.Mask, kCase)) continue;
    name.Matched = true;
    taken = true;
  }
  return taken;
}

bool TNameFilter::Excludes(std::string_view path) const {
  for (const TNameMask& name : FExcluded)
    if (MatchesPathMask(path, name.Mask, kCase)) return true;
  return false;
}

// An excluded folder closes off everything below it, even what a name would match. Unlike Takes,
// this marks no name.
bool TNameFilter::MayTakeBelow(std::string_view folder) const {
  if (Excludes(folder)) return false;
  if (FNames.empty()) return true;
  for (const TNameMask& name : FNames)
    if (MayMatchBelow(folder, name.Mask, kCase)) return true;
  return false;
}

std::vector<std::string> TNameFilter::Unmatched() const {
  std::vector<std::string> texts;
  for (const TNameMask& name : FNames)
    if (!name.Matched) texts.push_back(name.Text);
  return texts;
}

void WarnUnmatched(TSession& session, const TNameFilter& filter, const std::string& archive) {
  for (const std::string& name : filter.Unmatched()) session.Warn("no item matches " + name + " in " + archive);
}

}  // namespace vaz::cli
