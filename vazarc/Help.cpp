#include "vazarc/Help.h"

namespace vaz::cli {

void WriteHelp(std::ostream& out) {
  out << R"(Usage: vazarc <command> [<switches>...] <archive> [<names>...]

Commands
  a  add files and folders to an archive (created when missing; same names replaced)
  l  list the items of an archive
  x  extract everything with its paths
  t  test: decode every item without writing anything
  d  delete items (a folder's name deletes what is below it)
  i  show the formats: name, file masks, and whether each writes, reads, updates

Switches
  -tTYPE              format by its short name (zip, 7z, tar, gzip, bzip2, xz, wim, ...)
  -mx=N               compression level, 0 to 9
  -mm=METHOD          method: Copy, Deflate, Deflate64, BZip2, LZMA, LZMA2, PPMd
  -mmt=N              number of threads
  -mem=METHOD         encryption: ZipCrypto, AES128, AES192, AES256
  -mhe=on|off         encrypt the archive header (7z)
  -ms=on|off          solid archive, where the format offers it
  -vSIZE[b|k|m|g]     write volumes of SIZE bytes: ARCHIVE.001, ARCHIVE.002, ...
  -oDIR               extract into DIR (default: the current folder)
  -p                  ask for the password on the terminal
  --password-file F   read the password from the first line of F
  -y                  replace existing files, links and FIFOs when extracting
  --dereference       a: store what symbolic links lead to instead of the links
  -slt                list every property of every item
  -bso0               no messages on standard output
  -bsp0               no progress display
  --help              this text

A password is never taken from the command line. A setting the chosen format does not offer
is an error. Ctrl-C stops the work and leaves no partial file.

Exit codes: 0 done, 1 warning (some items failed), 2 fatal error, 7 command-line error,
8 not enough memory, 255 stopped by the user.
)";
}

}  // namespace vaz::cli
