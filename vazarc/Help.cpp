/*
 * Prints the complete usage text of the program, from the two command forms down to the exit
 * codes, as one fixed literal. The TTextOutput comes from the caller, so this code chooses no
 * destination and returns no exit code. Nothing is looked up at run time: the commands, switch
 * defaults, method names and exit codes are written out by hand and do not follow when the code
 * behind them changes. Whoever adds a switch, alters a default or renumbers an exit code therefore
 * has to edit the text as well.
 */
#include "vazarc/Help.h"

namespace vaz::cli {

// Several passages repeat behaviour that lives in other functions and have to change with them.
// The -bb levels 1, 2 and 3 are the numbers WriteItemLines hands to ItemLine for added files,
// added folders and kept items. The message of RequirePassword sends the user to -p and
// --password-file, so both spellings must stay explained here. The three abilities promised for
// the i command are the W, R and U flags that RunFormats prints, and -slt stands for the technical
// form of TListWriter, which lists properties but prints no totals.
void WriteHelp(TTextOutput& out) {
  // The raw string keeps line breaks, quotes and backslashes as typed, so source columns are
  // output columns and indenting a line to suit the code would shift it on screen. The text starts
  // right after the opening parenthesis to avoid a blank first line. A closing parenthesis
  // directly followed by a double quote would end the literal early; ("- name") is fine because
  // the quote comes first. In the -u entry the two defaults differ only at x and z: a has x2 and
  // z2 and packs the file, u has x1 and z1 and keeps the item.
  out << R"(Usage: vazarc <command> [<switches>...] <archive> [<names>...] [@<list file>...]
       vazarc l|t|x|e -si -tTYPE [<switches>...] [<names>...]   (the archive on standard input)

Commands
  a  add files and folders to an archive (created when missing; same names replaced)
  u  as a, but only files newer than their items (or new ones) are added
                        vazarc u backup.7z Documents
  l  list the items of an archive
  x  extract with full paths
  e  extract every file straight into the output folder, without its folders
  t  test: decode every item without writing anything
  d  delete items (a folder's name deletes what is below it)
  rn rename items: pairs OLD NEW (a folder's new name moves what is below it)
                        vazarc rn a.zip docs papers old.txt new.txt
  i  show the formats: name, file masks, and whether each writes, reads, updates

Names choose items (l, t, x, e, d) or files to add (a): '*' and '?' match within one part of a
path, a folder's name takes what it holds, letter case counts. A name that matches nothing
is a warning (exit code 1).
  vazarc x a.zip docs/readme.txt          one item, with its path
  vazarc l a.zip '*.txt'                  the .txt items at the top
  vazarc d -r a.zip '*.log'               the .log items at any depth
  vazarc a -r src.7z '*.c' '-x!test*'     the .c files below the current folder, less test*
  vazarc x a.zip @names.txt               the names in names.txt, one a line
  vazarc l a.zip -- -odd-name             -- ends the switches

Switches
  -r, -r-, -r0        names match at any depth / only where they say / at any depth when
                      they hold a wild card
  -x!NAME, -xr!NAME   leave out what NAME matches (-xr: at any depth; -x follows -r)
  -x@FILE, -xr@FILE   leave out the names listed in FILE
  -i!NAME, -i@FILE    take NAME, or the names in FILE, too (-ir: at any depth)
  -tTYPE              format by its short name (zip, 7z, tar, gzip, bzip2, xz, wim, ...)
                        vazarc a -ttar backup.img photos
  -mx=N               compression level, 0 to 9          vazarc a -mx=9 a.7z docs
  -mm=METHOD          method: Copy, Deflate, Deflate64, BZip2, LZMA, LZMA2, PPMd
                        vazarc a -mm=BZip2 a.zip docs
  -mmt=N              number of threads (on, off)         vazarc a -mmt=4 a.7z docs
  -mem=METHOD         encryption: ZipCrypto, AES128, AES192, AES256
                        vazarc a -p -mem=AES256 a.zip docs
  -mhe=on|off         encrypt the archive header (7z)     vazarc a -p -mhe=on a.7z docs
  -ms=on|off          solid archive, where the format offers it
  -vSIZE[b|k|m|g]     write volumes of SIZE bytes: ARCHIVE.001, ARCHIVE.002, ...
                        vazarc a -v100m big.7z photos
  -oDIR               extract into DIR (default: the current folder)
                        vazarc x -oout a.zip
  -aoa                replace existing files (also -y)    vazarc x -aoa a.zip
  -aos                keep existing files, skip the items
  -aou                keep existing files, the new ones get a free name (name_1.txt)
  -aot                the existing files are renamed (name_1.txt), the new ones take their place
                      Without one of these, x and e ask on a terminal for each file
                      (y/n/a/s/u/q) and keep it with a warning when there is no terminal.
  -so                 x and e write the items' data, a the new archive, to standard output
                      (never to a terminal); a -so writes formats that go in one pass:
                      tar, zip, gzip, bzip2, xz (7z is refused)
                        vazarc x -so a.tar.gz | sha256sum
                        vazarc a -so -ttar x.tar src | ssh host 'tar xf -'
  -si                 l, t, x and e read the archive from standard input (say its type
                      with -t; every argument is a name); a compressed tar is decoded on
                      the way, and a stream without a name is extracted as stdin
                        tar cf - src | vazarc x -si -ttar -oout
                        curl -s URL | vazarc x -si -ttar
  -si[NAME]           a: standard input is the data of one new item, named NAME, else
                      after the archive (x.7z holds x); not for tar, which stores sizes first
                        pg_dump db | vazarc a -sidb.sql backup.7z
                        tar cf - . | vazarc a -si -ttar x.tar.xz
                        seq 1 100 | vazarc a -si -so -tgzip > n.gz
  -u[p#][q#][r#][x#][y#][z#][w#]
                      a and u: what to do in each state, with 0 leave out of the new
                      archive, 1 keep the item, 2 pack the file: p an item no name
                      takes, q an item whose file is gone, r a file with no item, x an
                      item newer than its file, y an item older, z the same, w same time
                      other size. a is -up1q1r2x2y2z2w2, u -up1q1r2x1y2z1w2. Anti-items
                      (3), -u- and -u...!NEW are not offered.
                        vazarc u -uq0 mirror.7z docs      (also drops what was deleted)
                        vazarc a -ur0 a.zip docs          (replaces, adds nothing new)
  -p                  ask for the password on the terminal
  --password-file F   read the password from the first line of F
                        vazarc x --password-file key.txt a.7z
  -y                  replace existing files, links and FIFOs when extracting (as -aoa)
  --dereference       a: store what symbolic links lead to instead of the links
                        vazarc a --dereference a.tar docs
  -slt                list every property of every item  vazarc l -slt a.zip
  -bb[0-3]            lines per item: 1 files added, extracted ("- name") or tested,
                      2 folders added too, 3 items kept from the old archive too
                        vazarc x -bb1 a.zip
  -bso0               no messages on standard output
  -bsp0               no progress display
  -bt                 the times the run took, at its end
  -sccUTF-8, -scsUTF-8  the terminal's and list files' text: UTF-8 (the only one offered)
  --version           the versions of vazarc and the 7-Zip library, and where the library is
  --help              this text

A password is never taken from the command line. A setting the chosen format does not offer
is an error. Ctrl-C stops the work and leaves no partial file.

Exit codes: 0 done, 1 warning (some items failed, or a name matched nothing), 2 fatal error,
7 command-line error, 8 not enough memory, 255 stopped by the user.
)";
}

}  // namespace vaz::cli
