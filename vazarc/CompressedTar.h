#pragma once
// Names that call for a tar inside a single-stream format (x.tar.gz, x.tgz, ...), and the
// single-stream formats whose one item vazarc reads as the tar it holds.
#include <string>
#include <string_view>

namespace vaz {
class TVazCompressArchive;
class TVazNestedCompression;
}  // namespace vaz

namespace vaz::cli {

struct TCommandLine;

struct TCompressedTarName {
  std::string Outer;       // the outer format's short name ("gzip"); empty: no such name
  bool Writable = false;   // the registry has a class that writes the outer format
  std::string InnerName;   // the tar's name inside it (x.tgz holds x.tar)
};

TCompressedTarName CompressedTarName(const std::string& archiveName);

// gzip, bzip2, xz, zstd, lzma, Z (a format's short name, in any letter case).
bool IsSingleStreamFormat(std::string_view shortName);

// The library's gzip encoder works on one thread: a tar going into gzip is cut into parts
// that are compressed on every core at once, with the command line's settings, and written
// as gzip members one after another, which gzip, GNU tar and the 7z command read as one
// stream. Nothing changes for the other outer formats, whose encoders have threads of their own.
void CompressInParts(TVazNestedCompression& nested, const TVazCompressArchive& outer, const TCommandLine& cl);

}  // namespace vaz::cli
