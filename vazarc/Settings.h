#pragma once
// The -m switches, handed to the archive through the option interfaces of its format. A
// switch the format does not offer is refused, naming both, rather than silently ignored.
#include <string>

namespace vaz {
class TVazCompressionArchive;
}

namespace vaz::cli {

struct TCommandLine;

// The first switch of the command line that the archive offers no setting for ("-ms"), or
// empty when it offers them all.
std::string MissingSetting(TVazCompressionArchive& archive, const TCommandLine& cl);

// Applies every -m switch; ECommandLineError for one the format lacks or a value it refuses.
// Encryption switches need a password.
void ApplySettings(TVazCompressionArchive& archive, const TCommandLine& cl, bool havePassword);

}  // namespace vaz::cli
