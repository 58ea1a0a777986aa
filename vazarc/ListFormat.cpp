/*
 * Turns list entries into the text of the table or of the technical form, one entry at a time. The
 * free functions each format one value, and TListWriter combines them: the constructor writes the
 * heading, Add writes an entry, and Finish closes the table with its totals. Add has to come
 * before Finish, because the sums, counts and latest time are gathered there, and in table mode
 * only.
 */
#include "vazarc/ListFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace vaz::cli {
namespace {

constexpr uint32_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrDirectory = 0x10,
                   kAttrArchive = 0x20, kAttrUnixExtension = 0x8000;

// Builds the ten characters ls shows, so 0104755 gives "-rwsr-xr-x".
std::string PosixModeText(uint32_t mode) {
  std::string s(10, '-');
  // The type is compared as a whole field, since type values share bits: 0140000 contains 0040000.
  // Regular files and modes without a type keep the '-'.
  switch (mode & 0170000) {
    case 0040000: s[0] = 'd'; break;
    case 0120000: s[0] = 'l'; break;
    case 0020000: s[0] = 'c'; break;
    case 0060000: s[0] = 'b'; break;
    case 0010000: s[0] = 'p'; break;
    case 0140000: s[0] = 's'; break;
    default: break;
  }
  const char rwx[] = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if (mode & (0400u >> i)) s[1 + i] = rwx[i];
  // The special bits replace the execute letter, so capitals tell that execute is off: 04644 gives
  // "-rwSr--r--".
  if (mode & 04000) s[3] = (mode & 0100) ? 's' : 'S';
  if (mode & 02000) s[6] = (mode & 0010) ? 's' : 'S';
  if (mode & 01000) s[9] = (mode & 0001) ? 't' : 'T';
  return s;
}

// The width is a minimum: a longer number is printed whole and pushes the rest of its line right.
std::string Padded(int64_t value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*" PRId64, width, value);
  return buf;
}

const std::string kRule = "------------------- ----- ------------ ------------  ------------------------";

}  // namespace

std::string FormatFileTime(TFileTime time) {
  timespec ts = FileTimeToTimespec(time);
  std::tm tm{};
  time_t seconds = ts.tv_sec;
#ifdef _WIN32
  // 19 blanks are as wide as a formatted time, so the columns after it stay aligned.
  if (localtime_s(&tm, &seconds) != 0) return std::string(19, ' ');
#else
  if (!localtime_r(&seconds, &tm)) return std::string(19, ' ');
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string FormatAttributeColumn(uint32_t a) {
  std::string s = ".....";
  if (a & kAttrDirectory) s[0] = 'D';
  if (a & kAttrReadOnly) s[1] = 'R';
  if (a & kAttrHidden) s[2] = 'H';
  if (a & kAttrSystem) s[3] = 'S';
  if (a & kAttrArchive) s[4] = 'A';
  return s;
}

std::string FormatAttributes(uint32_t a) {
  static const char kLetters[] = "RHS8DAdNTsLCOIE";  // bits 0 to 14
  std::string s;
  for (int bit = 0; bit < 15; ++bit)
    if (a & (1u << bit)) s += kLetters[bit];
  // Bit 15 marks a POSIX mode in the high half: 0x81A48020 gives "A", then 0100644 as
  // "-rw-r--r--".
  if (a & kAttrUnixExtension) {
    if (!s.empty()) s += ' ';
    s += PosixModeText(a >> 16);
  }
  return s;
}

std::string FormatCRC(std::optional<uint32_t> crc) {
  // No CRC gives empty text, while a CRC of zero gives "00000000".
  if (!crc) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08" PRIX32, *crc);
  return buf;
}

TListWriter::TListWriter(TTextOutput& out, bool technical) : FOut(out), FTechnical(technical) {
  if (FTechnical)
    FOut << "----------\n";
  else
    FOut << "   Date      Time    Attr         Size   Compressed  Name\n" << kRule << '\n';
}

void TListWriter::Add(const TListEntry& e) {
  if (FTechnical) {
    FOut << "Path = " << e.Path << '\n'
         << "Folder = " << (e.Folder ? '+' : '-') << '\n'
         << "Size = " << e.Size << '\n'
         << "Packed Size = " << (e.PackedSize ? std::to_string(*e.PackedSize) : "") << '\n'
         << "Modified = " << (e.Modified ? FormatFileTime(*e.Modified) : "") << '\n'
         << "Attributes = " << (e.Attributes ? FormatAttributes(*e.Attributes) : "") << '\n'
         << "CRC = " << FormatCRC(e.CRC) << '\n'
         << "Encrypted = " << (e.Encrypted ? '+' : '-') << '\n'
         << "Method = " << e.Method << '\n';
    if (e.Mode) FOut << "Mode = " << PosixModeText(*e.Mode) << '\n';
    if (!e.User.empty()) FOut << "User = " << e.User << '\n';
    if (!e.Group.empty()) FOut << "Group = " << e.Group << '\n';
    if (!e.SymbolicLink.empty()) FOut << "Symbolic Link = " << e.SymbolicLink << '\n';
    if (!e.HardLink.empty()) FOut << "Hard Link = " << e.HardLink << '\n';
    FOut << '\n';
    return;
  }
  // Without stored attributes a folder still shows its D.
  FOut << (e.Modified ? FormatFileTime(*e.Modified) : std::string(19, ' ')) << ' '
       << FormatAttributeColumn(e.Attributes.value_or(e.Folder ? kAttrDirectory : 0)) << ' ' << Padded(e.Size, 12)
       << ' ' << (e.PackedSize ? Padded(*e.PackedSize, 12) : std::string(12, ' ')) << "  " << e.Path << '\n';
  FSize += e.Size;
  FPacked += e.PackedSize.value_or(0);
  (e.Folder ? FFolders : FFiles) += 1;
  if (e.Modified) FLatest = std::max(FLatest.value_or(0), *e.Modified);
}

void TListWriter::Finish() {
  if (FTechnical) return;
  // Seven blanks span the attribute column and its separators, which puts the sums under their
  // columns.
  FOut << kRule << '\n'
       << (FLatest ? FormatFileTime(*FLatest) : std::string(19, ' ')) << "       " << Padded(FSize, 12) << ' '
       << Padded(FPacked, 12) << "  " << FFiles << " files";
  if (FFolders) FOut << ", " << FFolders << " folders";
  FOut << '\n';
}

}  // namespace vaz::cli
