// --version: what a bug report needs, the program's version and which 7-Zip library it drives.

#include "vazarc/Commands.h"
#include "vazarc/Engine.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Session.h"

namespace vaz::cli {

int RunVersion(TSession& session) {
  TTextOutput& out = session.Out();
  out << "vazarc " << VAZARCHIVE_VERSION << " (vazarchive engine " << VazarchiveVersion() << ")\n";
  const TVazSevenzipLibraryInfo library = SevenzipLibraryInfo();
  if (!library.Loaded) {
    out << "7-Zip library: not found\n";
    out.Flush();
    StandardError() << "vazarc: ERROR: cannot load the 7-Zip library: " + library.LoadError + '\n';
    return kExitFatal;
  }
  out << "7-Zip library " << (library.Version.empty() ? "(version not reported)" : library.Version) << ": "
      << library.Path << '\n';
  return kExitOK;
}

}  // namespace vaz::cli
