#pragma once
// The names of the command line as masks over paths, matched as the 7z command matches them:
// '*' and '?' within one component, a folder's name takes what it holds, -r lets a name match
// at any depth, -x names are taken out again. Letter case counts, as in Linux file names.
#include <string>
#include <string_view>
#include <vector>

#include "WildCard.h"

namespace vaz::cli {

struct TCommandLine;
struct TNameSource;

struct TNameMask {
  std::string Text;  // as given, for messages
  TPathMask Mask;
  bool Matched = false;
};

class TNameFilter {
 public:
  // Reads the list files; ECommandLineError names one that cannot be read.
  explicit TNameFilter(const TCommandLine& cl);

  // No name given: every path is taken (unless excluded).
  bool TakesAll() const { return FNames.empty(); }
  // Notes which names matched, for Unmatched.
  bool Takes(std::string_view path);
  bool Excludes(std::string_view path) const;
  // A walk needs to enter the folder only if something below it may be taken.
  bool MayTakeBelow(std::string_view folder) const;

  std::vector<TNameMask>& Names() { return FNames; }
  // The names given that took nothing.
  std::vector<std::string> Unmatched() const;

 private:
  std::vector<TNameMask> FNames;
  std::vector<TNameMask> FExcluded;
};

class TSession;
// A warning for each name that took no item of the archive.
void WarnUnmatched(TSession& session, const TNameFilter& filter, const std::string& archive);

}  // namespace vaz::cli
