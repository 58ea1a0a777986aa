#include "vazarc/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace vaz::cli {
namespace {

using TApply = void (*)(TCommandLine&, const std::string& value);

enum class TArgKind {
  Flag,      // the switch alone: -y
  Attached,  // the value glued to it: -tzip, -mx=7
  Separate,  // the value in the next argument or after '=': --password-file FILE
};

struct TSwitch {
  std::string_view Name;
  TArgKind Kind;
  TApply Apply;
};

[[noreturn]] void Fail(const std::string& message) { throw ECommandLineError(message); }

uint32_t ParseNumber(const std::string& sw, const std::string& text, uint32_t max) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
    Fail("bad value for " + sw + ": '" + text + "'");
  return value;
}

bool ParseOnOff(const std::string& sw, const std::string& text) {
  std::string t = text;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  if (t == "on" || t == "+" || t.empty()) return true;
  if (t == "off" || t == "-") return false;
  Fail("bad value for " + sw + ": '" + text + "' (on or off)");
}

std::string RequireValue(const std::string& sw, const std::string& text) {
  if (text.empty()) Fail(sw + " needs a value");
  return text;
}

}  // namespace

void RefuseArgumentAfterLoneP() {
  Fail("the argument after -p is no archive name; -p takes no value (a password is never taken from "
       "the command line: use -p alone to be asked for it, or --password-file FILE)");
}

namespace {

[[noreturn]] void RefusePasswordArgument() {
  Fail("a password is never taken from the command line; use -p alone to be asked for it, "
       "or --password-file FILE");
}

// Switches that are not ours may still carry a password in another program's syntax
// (--password=..., -P...), so an unknown switch is named without any value glued to it.
[[noreturn]] void RefuseUnknownSwitch(const std::string& arg) {
  std::string lower = arg;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool passwordLike = (lower.size() > 2 && lower.compare(0, 2, "-p") == 0) || lower.rfind("--pass", 0) == 0 ||
                            lower.rfind("--pw", 0) == 0;
  if (passwordLike) RefusePasswordArgument();
  Fail("unknown switch: " + arg.substr(0, arg.find('=')));
}

TRecursion ParseRecursion(const std::string& sw, const std::string& text) {
  if (text.empty()) return TRecursion::On;
  if (text == "-") return TRecursion::Off;
  if (text == "0") return TRecursion::WildCardsOnly;
  Fail("bad value for " + sw + ": '" + text + "' (-r, -r- or -r0)");
}

// -i and -x: [r[-|0]] then !NAME or @LISTFILE.
TNameSource ParseNameSwitch(const std::string& sw, const std::string& text) {
  TNameSource source;
  size_t pos = 0;
  if (pos < text.size() && text[pos] == 'r') {
    ++pos;
    std::string flag;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '0')) flag = text.substr(pos++, 1);
    source.Recursion = ParseRecursion(sw + "r", flag);
  }
  if (pos >= text.size() || (text[pos] != '!' && text[pos] != '@'))
    Fail(sw + " needs !NAME or @LISTFILE, as in " + sw + "!*.o or " + sw + "r@names.txt");
  source.ListFile = text[pos] == '@';
  source.Text = RequireValue(sw, text.substr(pos + 1));
  return source;
}

// The terminal, list files and names are UTF-8 here, as the file system's names are.
void RequireUtf8(const std::string& sw, const std::string& text) {
  std::string t = text;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  if (t != "utf-8" && t != "utf8") Fail(sw + text + " is not offered; vazarc reads and writes UTF-8 only (" + sw + "UTF-8)");
}

TOverwrite ParseOverwrite(const std::string& text) {
  if (text == "a") return TOverwrite::Replace;
  if (text == "s") return TOverwrite::Skip;
  if (text == "u") return TOverwrite::RenameNew;
  if (text == "t") return TOverwrite::RenameOld;
  Fail("bad value for -ao: '" + text + "' (-aoa, -aos, -aou or -aot)");
}

uint32_t ParseThreads(const std::string& text) {
  if (text == "on") return std::max(1u, std::thread::hardware_concurrency());
  if (text == "off") return 1;
  return ParseNumber("-mmt", text, 1024);
}

// Longer names come before their prefixes, so the first match is the right one.
const TSwitch kSwitches[] = {
    {"--password-file", TArgKind::Separate,
     [](TCommandLine& c, const std::string& v) { c.PasswordFile = RequireValue("--password-file", v); }},
    {"--dereference", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.FollowLinks = true; }},
    {"--help", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.Command = TCommand::Help; }},
    {"-h", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.Command = TCommand::Help; }},
    {"--version", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.Command = TCommand::Version; }},
    {"-ao", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Overwrite = ParseOverwrite(v); }},
    {"-y", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.AssumeYes = true; }},
    {"-slt", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.TechnicalList = true; }},
    {"-bso0", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.Quiet = true; }},
    {"-bsp0", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.NoProgress = true; }},
    {"-bb", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) { c.ItemLevel = v.empty() ? 1 : static_cast<int>(ParseNumber("-bb", v, 3)); }},
    {"-so", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.ToStdout = true; }},
    {"-si", TArgKind::Attached,
     [](TCommandLine&, const std::string&) {
       Fail("-si (an archive or the data of a new item from standard input) is not offered yet; "
            "give the data as a file");
     }},
    {"-bt", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.ShowTimes = true; }},
    {"-scc", TArgKind::Attached, [](TCommandLine&, const std::string& v) { RequireUtf8("-scc", v); }},
    {"-scs", TArgKind::Attached, [](TCommandLine&, const std::string& v) { RequireUtf8("-scs", v); }},
    {"-p", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) {
       // The value is not repeated in the message: it may be someone's password.
       if (!v.empty()) RefusePasswordArgument();
       c.AskPassword = true;
     }},
    {"-mmt=", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Threads = ParseThreads(v); }},
    {"-mmt", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) { c.Threads = v.empty() ? ParseThreads("on") : ParseThreads(v); }},
    {"-mx=", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Level = ParseNumber("-mx", v, 99); }},
    {"-mx", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) { c.Level = v.empty() ? 9u : ParseNumber("-mx", v, 99); }},
    {"-mm=", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Method = RequireValue("-mm", v); }},
    {"-mem=", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) { c.EncryptionMethod = RequireValue("-mem", v); }},
    {"-mhe=", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.EncryptHeader = ParseOnOff("-mhe", v); }},
    {"-mhe", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.EncryptHeader = ParseOnOff("-mhe", v); }},
    {"-ms=", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Solid = ParseOnOff("-ms", v); }},
    {"-ms", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Solid = ParseOnOff("-ms", v); }},
    {"-r", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Recursion = ParseRecursion("-r", v); }},
    {"-x", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) { c.Excluded.push_back(ParseNameSwitch("-x", v)); }},
    {"-i", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) { c.Names.push_back(ParseNameSwitch("-i", v)); }},
    {"-t", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.Type = RequireValue("-t", v); }},
    {"-o", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.OutputDir = RequireValue("-o", v); }},
    {"-v", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { c.VolumeSize = ParseSize(v); }},
};

struct TCommandName {
  std::string_view Name;
  TCommand Command;
};

const TCommandName kCommands[] = {
    {"a", TCommand::Add},     {"u", TCommand::Update},     {"l", TCommand::List},   {"x", TCommand::Extract}, {"e", TCommand::ExtractFlat}, {"t", TCommand::Test},
    {"d", TCommand::Delete},  {"rn", TCommand::Rename},  {"i", TCommand::Info},   {"help", TCommand::Help},
};

// Returns false when arg is no switch of the table.
bool ApplySwitch(TCommandLine& cl, const std::vector<std::string>& args, size_t& i) {
  const std::string& arg = args[i];
  for (const TSwitch& sw : kSwitches) {
    if (arg.compare(0, sw.Name.size(), sw.Name) != 0) continue;
    std::string rest = arg.substr(sw.Name.size());
    switch (sw.Kind) {
      case TArgKind::Flag:
        if (!rest.empty()) continue;
        sw.Apply(cl, rest);
        return true;
      case TArgKind::Attached:
        sw.Apply(cl, rest);
        return true;
      case TArgKind::Separate:
        if (rest.empty()) {
          if (i + 1 >= args.size()) Fail(std::string(sw.Name) + " needs a value");
          sw.Apply(cl, args[++i]);
          return true;
        }
        if (rest[0] != '=') continue;
        sw.Apply(cl, rest.substr(1));
        return true;
    }
  }
  return false;
}

}  // namespace

int64_t ParseSize(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || text.size() - digits > 1) Fail("bad volume size: '" + text + "'");
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + digits, value);
  if (ec != std::errc()) Fail("bad volume size: '" + text + "'");
  int shift = 0;
  if (digits < text.size()) {
    switch (std::tolower(static_cast<unsigned char>(text[digits]))) {
      case 'b': shift = 0; break;
      case 'k': shift = 10; break;
      case 'm': shift = 20; break;
      case 'g': shift = 30; break;
      default: Fail("bad volume size: '" + text + "' (suffix b, k, m or g)");
    }
  }
  if (value <= 0 || value > (INT64_MAX >> shift)) Fail("bad volume size: '" + text + "'");
  return value << shift;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine cl;
  bool haveCommand = false;
  bool switchesEnded = false;
  bool helpAsked = false;
  bool versionAsked = false;
  std::vector<std::string> plain;
  std::vector<TNameSource> names;  // kept apart from -i, which may come first
  // The habit of a space after -p ("-p SECRET") puts the password into the next argument,
  // which must then never be repeated in a message.
  size_t afterLoneP = args.size();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!switchesEnded && arg == "--") {
      switchesEnded = true;
      continue;
    }
    if (!switchesEnded && arg.size() > 1 && arg[0] == '-') {
      if (!ApplySwitch(cl, args, i)) RefuseUnknownSwitch(arg);
      if (cl.Command == TCommand::Help) helpAsked = true;
      if (cl.Command == TCommand::Version) versionAsked = true;
      if (arg == "-p") afterLoneP = i + 1;
      continue;
    }
    if (!haveCommand) {
      auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                             [&](const TCommandName& c) { return c.Name == arg; });
      if (it == std::end(kCommands)) {
        if (i == afterLoneP) RefuseArgumentAfterLoneP();
        Fail("unknown command: " + arg);
      }
      cl.Command = it->Command;
      haveCommand = true;
      continue;
    }
    if (i == afterLoneP) cl.PlainAfterLoneP = plain.size() + names.size();
    if (plain.empty()) {
      plain.push_back(arg);
      continue;
    }
    // After --, a name that starts with '@' is a name like any other.
    const bool listFile = !switchesEnded && arg.size() > 1 && arg[0] == '@';
    names.push_back({listFile ? arg.substr(1) : arg, listFile, std::nullopt});
  }
  if (versionAsked && !helpAsked) {
    cl.Command = TCommand::Version;
    return cl;
  }
  if (helpAsked || !haveCommand) {
    cl.Command = TCommand::Help;
    return cl;
  }
  if (cl.Command == TCommand::Help) return cl;
  if (cl.Command == TCommand::Info) {
    if (!plain.empty() || !names.empty()) Fail("i takes no archive");
    return cl;
  }
  if (plain.empty()) Fail("no archive name given");
  cl.Archive = plain.front();
  cl.Names.insert(cl.Names.begin(), names.begin(), names.end());
  if ((cl.Command == TCommand::Add || cl.Command == TCommand::Update) && cl.Names.empty())
    Fail(std::string(cl.Command == TCommand::Add ? "a" : "u") + " needs at least one file or folder to add");
  if (cl.Command == TCommand::Delete && cl.Names.empty()) Fail("d needs at least one item name");
  if (cl.Command == TCommand::Rename && cl.Names.empty()) Fail("rn needs pairs of names: OLD NEW ...");
  const bool extracts = cl.Command == TCommand::Extract || cl.Command == TCommand::ExtractFlat;
  if (cl.OutputDir && !extracts) Fail("-o applies to x and e only");
  if (cl.Overwrite && !extracts) Fail("-ao applies to x and e only");
  if (cl.ToStdout && !extracts) Fail("-so applies to x and e only");
  if (cl.ToStdout && cl.OutputDir) Fail("-so and -o exclude each other");
  if (cl.VolumeSize != 0 && cl.Command != TCommand::Add) Fail("-v applies to a only");
  if (cl.AskPassword && !cl.PasswordFile.empty()) Fail("-p and --password-file exclude each other");
  return cl;
}

}  // namespace vaz::cli
