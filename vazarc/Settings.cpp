#include "vazarc/Settings.h"

#include <algorithm>

#include "vazarc/Engine.h"
#include <vazarchive/platform/CaseFold.h>
#include "vazarc/ArchiveOpening.h"
#include "vazarc/CommandLine.h"

namespace vaz::cli {
namespace {

struct TMethodName {
  const char* Name;
  TVazCompressionMethod Method;
};
const TMethodName kMethods[] = {
    {"Copy", cmCopy},   {"Deflate", cmDeflate}, {"Deflate64", cmDeflate64}, {"BZip2", cmBZip2},
    {"LZMA", cmLZMA},   {"LZMA2", cmLZMA2},     {"PPMd", cmPPMd},
};

struct TEncryptionName {
  const char* Name;
  TVazEncryptionMethod Method;
};
const TEncryptionName kEncryptions[] = {
    {"ZipCrypto", emZipCrypto}, {"AES128", emAES128}, {"AES192", emAES192}, {"AES256", emAES256},
};

template <class T, size_t N>
const T& Lookup(const T (&table)[N], const std::string& name, const char* sw) {
  for (const T& row : table)
    if (SameText(row.Name, name)) return row;
  std::string known;
  for (const T& row : table) known += std::string(known.empty() ? "" : ", ") + row.Name;
  throw ECommandLineError(std::string("unknown value for ") + sw + ": '" + name + "' (" + known + ")");
}

// One -m switch: whether it was given, and which option interface carries it.
struct TSettingSwitch {
  const char* Name;
  bool (*Given)(const TCommandLine&);
  bool (*Offered)(TVazCompressionArchive&, const TCommandLine&);
};

template <class I>
bool Offers(TVazCompressionArchive& a, const TCommandLine&) {
  return Supports<I>(a) != nullptr;
}

// A method name that is no method at all is left to ApplySettings to report.
bool OffersMethod(TVazCompressionArchive& a, const TCommandLine& cl) {
  auto* option = Supports<IVazArchiveCompressionMethod>(a);
  if (!option) return false;
  for (const TMethodName& row : kMethods)
    if (SameText(row.Name, *cl.Method)) return option->GetSupportedCompressionMethods().Contains(row.Method);
  return true;
}

// Method before level: the level derives passes and dictionary from the method set then.
const TSettingSwitch kSettingSwitches[] = {
    {"-mm", [](const TCommandLine& c) { return c.Method.has_value(); }, OffersMethod},
    {"-mx", [](const TCommandLine& c) { return c.Level.has_value(); }, Offers<IVazArchiveCompressionLevel>},
    {"-mmt", [](const TCommandLine& c) { return c.Threads.has_value(); }, Offers<IVazArchiveNumberOfThreads>},
    {"-mem", [](const TCommandLine& c) { return c.EncryptionMethod.has_value(); }, Offers<IVazArchiveEncryptionMethod>},
    {"-mhe", [](const TCommandLine& c) { return c.EncryptHeader.has_value(); }, Offers<IVazArchiveEncryptHeader>},
    {"-ms", [](const TCommandLine& c) { return c.Solid.has_value(); }, Offers<IVazArchiveSolid>},
};

// The 7z command's level when none is given; the engine's classes start from their own.
constexpr uint32_t kDefaultLevel = 5;

bool Writes(TVazCompressionArchive& archive) { return archive.ClassInfo().Kind != akDecompress; }

// What the 7z command writes when no switch says otherwise: a compressed 7z header, and of the
// file times only the last write time. The engine's 7z classes keep all three and an open header.
void ApplyCommandDefaults(TVazCompressionArchive& archive) {
  if (!Writes(archive)) return;
  if (auto* option = Supports<IVazArchiveCompressHeader>(archive)) option->SetCompressHeader(true);
  if (auto* option = Supports<IVazArchiveSaveCreationDateTime>(archive)) option->SetSaveCreationDateTime(false);
  if (auto* option = Supports<IVazArchiveSaveLastAccessDateTime>(archive)) option->SetSaveLastAccessDateTime(false);
}

std::string KindText(TVazCompressionArchive& archive) {
  switch (archive.ClassInfo().Kind) {
    case akUpdate: return " when updating";
    case akDecompress: return " when reading";
    default: return "";
  }
}

}  // namespace

std::string MissingSetting(TVazCompressionArchive& archive, const TCommandLine& cl) {
  for (const TSettingSwitch& sw : kSettingSwitches)
    if (sw.Given(cl) && !sw.Offered(archive, cl)) return sw.Name;
  return "";
}

void ApplySettings(TVazCompressionArchive& archive, const TCommandLine& cl, bool havePassword) {
  std::string missing = MissingSetting(archive, cl);
  if (missing == "-mm" && Supports<IVazArchiveCompressionMethod>(archive)) missing += "=" + *cl.Method;
  if (!missing.empty())
    throw ECommandLineError(missing + " is not offered by the " + FormatLabel(archive.ClassInfo()) + " format" +
                            KindText(archive));
  if ((cl.EncryptionMethod || cl.EncryptHeader.value_or(false)) && !havePassword)
    throw ECommandLineError(std::string(cl.EncryptionMethod ? "-mem" : "-mhe") +
                            " needs a password (-p or --password-file)");

  ApplyCommandDefaults(archive);
  if (cl.Method) {
    auto* option = Supports<IVazArchiveCompressionMethod>(archive);
    TVazCompressionMethod method = Lookup(kMethods, *cl.Method, "-mm").Method;
    if (!option->GetSupportedCompressionMethods().Contains(method))
      throw ECommandLineError("-mm=" + *cl.Method + " is not offered by the " + FormatLabel(archive.ClassInfo()) +
                              " format" + KindText(archive));
    option->SetCompressionMethod(method);
  }
  // Level 0 means "store" to users of the 7z command; a format with a method setting would
  // otherwise keep its default method and merely run it at its weakest.
  if (cl.Level == 0u && !cl.Method) {
    auto* option = Supports<IVazArchiveCompressionMethod>(archive);
    if (option && option->GetSupportedCompressionMethods().Contains(cmCopy)) option->SetCompressionMethod(cmCopy);
  }
  if (cl.Level) {
    auto* option = Supports<IVazArchiveCompressionLevel>(archive);
    if (*cl.Level < option->GetCompressionLevelMin() || *cl.Level > option->GetCompressionLevelMax())
      throw ECommandLineError("-mx=" + std::to_string(*cl.Level) + " is out of range: the " +
                              FormatLabel(archive.ClassInfo()) + " format takes levels " +
                              std::to_string(option->GetCompressionLevelMin()) + " to " +
                              std::to_string(option->GetCompressionLevelMax()));
    option->SetCompressionLevel(*cl.Level);
  } else if (auto* option = Supports<IVazArchiveCompressionLevel>(archive); option && Writes(archive)) {
    option->SetCompressionLevel(kDefaultLevel);
  }
  // There is no switch for it: the library sizes the dictionary for the level, as it does for
  // the 7z command, rather than the engine's own table, which differs from it above level 5.
  if (auto* option = Supports<IVazArchiveDictionarySize>(archive); option && Writes(archive))
    option->SetDictionarySize(0);
  if (cl.Threads) Supports<IVazArchiveNumberOfThreads>(archive)->SetNumberOfThreads(*cl.Threads);
  if (cl.EncryptionMethod) {
    auto* option = Supports<IVazArchiveEncryptionMethod>(archive);
    TVazEncryptionMethod method = Lookup(kEncryptions, *cl.EncryptionMethod, "-mem").Method;
    if (!option->GetSupportedEncryptionMethods().Contains(method))
      throw ECommandLineError("-mem=" + *cl.EncryptionMethod + " is not offered by the " +
                              FormatLabel(archive.ClassInfo()) + " format");
    option->SetEncryptionMethod(method);
  }
  if (cl.EncryptHeader) Supports<IVazArchiveEncryptHeader>(archive)->SetEncryptHeader(*cl.EncryptHeader);
  if (cl.Solid) {
    auto* option = Supports<IVazArchiveSolid>(archive);
    // A block size of 0 makes every file its own block; the default is one block for all.
    option->SetSolidBlockSize(*cl.Solid ? INT64_C(4294967295) : 0);
  }
}

}  // namespace vaz::cli
