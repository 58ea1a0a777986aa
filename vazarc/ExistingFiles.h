#pragma once
// What x and e do with whatever is in the way of an item: the -ao rule (or -y), else the
// answer to a question on the terminal (y/n/a/s/u/q, as the 7z command asks), else the old
// file stays with a warning. Standard input that is no terminal is never read for an answer.
#include <mutex>
#include <optional>
#include <string>

#include "vazarc/CommandLine.h"
#include "vazarc/Engine.h"

namespace vaz::cli {

class TSession;

class TExistingFiles {
 public:
  TExistingFiles(const TCommandLine& cl, TSession& session);

  struct TDecision {
    TVazExistingTargetAction Action = eaSkip;
    bool Warn = false;  // kept because nobody could be asked
  };
  // On the library's thread, for each item whose target exists. newName: for eaRenameNew.
  TDecision Decide(const TVazCompressionItem& item, const std::string& target, TVazExistingTarget existing,
                   std::string& newName);

 private:
  std::optional<TOverwrite> Ask(const TVazCompressionItem& item, const std::string& target);

  TSession& FSession;
  std::optional<TOverwrite> FRule;
  bool FCanAsk;
  std::mutex FLock;  // one question at a time, whatever thread the library asks from
};

}  // namespace vaz::cli
