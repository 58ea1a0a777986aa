#pragma once
// Writing a tar into a single-stream format: which outer formats the library writes, and
// the parts gzip is compressed in.
#include <string>

namespace vaz {
class TVazCompressArchive;
class TVazNestedCompression;
}  // namespace vaz

namespace vaz::cli {

struct TCommandLine;

// The registry has a class that writes the format of this short name.
bool OuterFormatWritable(const std::string& shortName);

// The library's gzip encoder works on one thread: a tar going into gzip is cut into parts
// that are compressed on every core at once, with the command line's settings, and written
// as gzip members one after another, which gzip, GNU tar and the 7z command read as one
// stream. Nothing changes for the other outer formats, whose encoders have threads of their own.
void CompressInParts(TVazNestedCompression& nested, const TVazCompressArchive& outer, const TCommandLine& cl);

}  // namespace vaz::cli
