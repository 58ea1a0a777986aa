/*
 * Turns the argument list into a TCommandLine, or throws ECommandLineError with a message for the
 * user. ParseCommandLine walks the arguments once: ApplySwitch looks each switch up in kSwitches,
 * whose functions write straight into the TCommandLine, while the other arguments become the
 * command, the archive and the names. Rules about which switches go together are checked only
 * after that walk, when the command and all the switches are known, so switches may stand before
 * or after the command. Messages about a password switch leave out the text glued to it.
 */
#include "vazarc/CommandLine.h"

#include <vazarchive/platform/CaseFold.h>
#include "vazarc/CompressedTar.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace vaz::cli {
namespace {

using TApply = void (*)(TCommandLine&, const std::string& value);

// Decides what ApplySwitch does with the text left over after a switch's name: Flag allows none,
// Attached passes it on even when empty, Separate wants '=' or the next argument.
enum class TArgKind {
  Flag,      // the switch alone: -y
  Attached,  // the value glued to it: -tzip, -mx=7
  Separate,  // the value in the next argument or after '=': --password-file FILE
};

// One row of kSwitches. Apply is a plain function pointer, so the lambdas of the table cannot
// capture; whatever they need comes through the TCommandLine and the value.
struct TSwitch {
  std::string_view Name;
  TArgKind Kind;
  TApply Apply;
};

// Being noreturn, it can end a function that returns a value, as in ParseOnOff and ParseOverwrite,
// with no dummy return after it.
[[noreturn]] void Fail(const std::string& message) { throw ECommandLineError(message); }

// Accepts plain decimal digits from 0 to max. from_chars takes no sign or leading blank for an
// unsigned type and reports overflow in ec; the test of end refuses trailing text, so "7x" fails
// although 7 was read.
uint32_t ParseNumber(const std::string& sw, const std::string& text, uint32_t max) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
    Fail("bad value for " + sw + ": '" + text + "'");
  return value;
}

// Empty text means on, so -mhe, -mhe= and -mheon all switch the setting on, while -mhe- and
// -mhe=off switch it off. Case does not matter.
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

// Stands outside the unnamed namespaces around it, so it can be called from other source files
// too. The message must not quote the argument, which may be a password typed after "-p ".
void RefuseArgumentAfterLoneP() {
  Fail("the argument after -p is no archive name; -p takes no value (a password is never taken from "
       "the command line: use -p alone to be asked for it, or --password-file FILE)");
}

namespace {

// Takes no parameter on purpose: a caller has no way to pass the offending text into the message.
// Both the -p row and RefuseUnknownSwitch end here.
[[noreturn]] void RefusePasswordArgument() {
  Fail("a password is never taken from the command line; use -p alone to be asked for it, "
       "or --password-file FILE");
}

// Switches that are not ours may still carry a password in another program's syntax
// (--password=..., -P...), so an unknown switch is named without any value glued to it.
[[noreturn]] void RefuseUnknownSwitch(const std::string& arg) {
  // The table is matched with case, so -Psecret finds no row and arrives here; lowering a copy
  // lets the one test below catch it as well.
  std::string lower = arg;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // A bare -P has nothing glued to it, hence the size test: it is reported by name as an unknown
  // switch. A misspelt --password-fileX also counts as password-like through "--pass".
  const bool passwordLike = (lower.size() > 2 && lower.compare(0, 2, "-p") == 0) || lower.rfind("--pass", 0) == 0 ||
                            lower.rfind("--pw", 0) == 0;
  if (passwordLike) RefusePasswordArgument();
  // Cuts at the first '=', so --foo=bar is reported as --foo. Without '=' find gives npos and the
  // whole argument is shown.
  Fail("unknown switch: " + arg.substr(0, arg.find('=')));
}

// Shared by -r and by the r inside -i and -x; sw is there only to name the right switch in the
// message.
TRecursion ParseRecursion(const std::string& sw, const std::string& text) {
  if (text.empty()) return TRecursion::On;
  if (text == "-") return TRecursion::Off;
  if (text == "0") return TRecursion::WildCardsOnly;
  Fail("bad value for " + sw + ": '" + text + "' (-r, -r- or -r0)");
}

// -i and -x: [r[-|0]] then !NAME or @LISTFILE.
TNameSource ParseNameSwitch(const std::string& sw, const std::string& text) {
  // Example: -ir0!*.o arrives as "r0!*.o". The r moves pos to 1, the flag "0" moves it to 2, '!'
  // marks a name, and Text becomes "*.o". Without the r, Recursion is left as TNameSource sets it
  // up.
  TNameSource source;
  size_t pos = 0;
  if (pos < text.size() && text[pos] == 'r') {
    ++pos;
    std::string flag;
    // Only '-' or '0' is taken as the flag, so the ParseRecursion call below cannot fail here; any
    // other character is left for the '!' or '@' test.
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
  // Nothing is stored: the switch is accepted for UTF-8 in either spelling and any case, and every
  // other value, also an empty one, is an error.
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

// -u[-][p#][q#][r#][x#][y#][z#][w#][!NEW]: the letters of the states and their actions.
void ParseUpdateRules(TUpdateRules& rules, const std::string& text) {
  // A letter's position here is used both as the TUpdateState value and as the index into
  // rules.Actions, so this string and that enum must keep the same order.
  static constexpr std::string_view kLetters = "pqrxyzw";
  size_t pos = 0;
  // The '!' part is split off and refused first, so that a wish for another archive gets its own
  // explanation and not a complaint about a bad letter.
  const size_t bang = text.find('!');
  const std::string pairs = text.substr(0, bang);
  if (bang != std::string::npos)
    Fail("-u…!" + text.substr(bang + 1) +
         " (the update written to another archive) is not offered: vazarc writes an update over the archive it "
         "read, whole or not at all; copy the archive and update the copy");
  if (!pairs.empty() && pairs[0] == '-') {
    if (pairs.size() > 1) Fail("bad value for -u: '" + text + "' (-u- stands alone)");
    Fail("-u- (leave the archive as it is) only makes sense with -u…!NEW, which is not offered: vazarc writes "
         "an update over the archive it read");
  }
  if (pairs.empty()) Fail("-u needs states and actions, as in -up0q0r2x1y2z1w2");
  // Reads letter and digit in pairs: "p0q0" gives two steps. States not mentioned stay unset and
  // fall back to the defaults in TUpdateRules::Action; a letter given twice takes the later digit.
  for (pos = 0; pos < pairs.size(); pos += 2) {
    const size_t state = kLetters.find(pairs[pos]);
    // The order of the tests matters: the length is checked before pairs[pos + 1] is read, so a
    // last letter without its digit, as in "p0q", ends in the message.
    if (state == std::string_view::npos || pos + 1 >= pairs.size() || pairs[pos + 1] < '0' || pairs[pos + 1] > '3')
      Fail("bad value for -u: '" + text + "' (letters p q r x y z w, each followed by 0, 1, 2 or 3)");
    const int action = pairs[pos + 1] - '0';
    if (action == 3)
      Fail(std::string("-u") + pairs[pos] + "3 (an anti-item, which deletes the file when the archive is " +
           "extracted over it) is not offered: the engine writes no anti-items; -u" + pairs[pos] +
           "0 leaves the item out");
    // Packing needs a file on disk, and these two states offer none to pack, so 2 is refused here
    // instead of failing in the middle of an update.
    const auto which = static_cast<TUpdateState>(state);
    if (action == 2 && (which == TUpdateState::NotNamed || which == TUpdateState::GoneFromDisk))
      Fail(std::string("-u") + pairs[pos] + "2 is not offered: there is no file on disk to pack for " +
           (which == TUpdateState::NotNamed ? "an item no name takes" : "an item whose file is gone") +
           "; 0 leaves it out, 1 keeps it");
    // Only 0, 1 and 2 get this far, and the cast relies on TUpdateAction numbering them as leave
    // out, keep and pack.
    rules.Actions[state] = static_cast<TUpdateAction>(action);
  }
}

uint32_t ParseThreads(const std::string& text) {
  // hardware_concurrency may return 0 when the count is unknown; max turns that into one thread.
  // The limit of 1024 applies only to a number the user gives.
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
     [](TCommandLine& c, const std::string& v) {
       // The glued text is stored without a check because the command may not have been read yet;
       // ParseCommandLine later refuses a name for the commands that read an archive.
       c.FromStdin = true;
       c.StdinName = v;
     }},
    {"-u", TArgKind::Attached, [](TCommandLine& c, const std::string& v) { ParseUpdateRules(c.Update, v); }},
    {"-bt", TArgKind::Flag, [](TCommandLine& c, const std::string&) { c.ShowTimes = true; }},
    {"-scc", TArgKind::Attached, [](TCommandLine&, const std::string& v) { RequireUtf8("-scc", v); }},
    {"-scs", TArgKind::Attached, [](TCommandLine&, const std::string& v) { RequireUtf8("-scs", v); }},
    {"-p", TArgKind::Attached,
     [](TCommandLine& c, const std::string& v) {
       // The value is not repeated in the message: it may be someone's password.
       if (!v.empty()) RefusePasswordArgument();
       // Only records the wish; no password is asked for while parsing.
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

// The command words are compared whole and with case, unlike the switches, which are matched by
// prefix.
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
  // i is the caller's index, passed by reference so that a switch with a separate value can use up
  // the next argument too. The first row that accepts the argument wins: -mmt=4 must meet "-mmt="
  // before "-mmt", or the value would be "=4" and fail as a number.
  const std::string& arg = args[i];
  for (const TSwitch& sw : kSwitches) {
    if (arg.compare(0, sw.Name.size(), sw.Name) != 0) continue;
    std::string rest = arg.substr(sw.Name.size());
    switch (sw.Kind) {
      case TArgKind::Flag:
        // This continue goes on with the next row of the table, not with the switch statement. So
        // -yes is not taken as -y; no other row matches, and it ends as an unknown switch.
        if (!rest.empty()) continue;
        sw.Apply(cl, rest);
        return true;
      case TArgKind::Attached:
        sw.Apply(cl, rest);
        return true;
      case TArgKind::Separate:
        if (rest.empty()) {
          if (i + 1 >= args.size()) Fail(std::string(sw.Name) + " needs a value");
          // Moves the caller past the value, which is taken as it stands, even when it starts with
          // '-'.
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

// An explicit rule from -u wins over the default of the command; updateCommand tells u from a.
TUpdateAction TUpdateRules::Action(TUpdateState state, bool updateCommand) const {
  // Tests whether a rule was given, not its value, so a rule to drop counts as set.
  if (const auto& set = Actions[static_cast<size_t>(state)]) {
    // A file with no item has none to keep.
    if (state == TUpdateState::NewOnDisk && *set == TUpdateAction::Keep) return TUpdateAction::Drop;
    return *set;
  }
  // The defaults: items that no name takes, or whose file is gone, stay in the archive. The
  // commands a and u differ only where the file is not newer than the item: u keeps the item, a
  // packs the file again.
  switch (state) {
    case TUpdateState::NotNamed:
    case TUpdateState::GoneFromDisk: return TUpdateAction::Keep;
    case TUpdateState::ItemNewer:
    case TUpdateState::Same: return updateCommand ? TUpdateAction::Keep : TUpdateAction::Pack;
    default: return TUpdateAction::Pack;
  }
}

// With -si, a still writes to a named archive, so only the other commands show "standard input".
// The result can be empty for a used as a filter with -so.
std::string ShownArchiveName(const TCommandLine& cl) {
  return cl.FromStdin && cl.Command != TCommand::Add ? "standard input" : cl.Archive;
}

// Digits and at most one suffix letter in either case: "100m" gives 100 << 20 = 104857600, while
// "10kb" fails. Zero is refused, so a VolumeSize of 0 can stand for "no -v given" in
// ParseCommandLine.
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
  // Comparing with the shifted-down limit finds overflow before the shift happens. With g the
  // largest value is INT64_MAX >> 30 = 8589934591; one more is refused.
  if (value <= 0 || value > (INT64_MAX >> shift)) Fail("bad volume size: '" + text + "'");
  return value << shift;
}

// First collects, then checks. The checks after the loop see the final state, and some steps
// change it on the way: the -si block moves the first argument to the names, and names must be in
// cl.Names before the tests that look for them.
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
      // A bad switch value throws at once, so -mx=abc fails even when --help follows.
      if (!ApplySwitch(cl, args, i)) RefuseUnknownSwitch(arg);
      // --help and --version work by setting Command, which a command word further on would
      // overwrite; the two flags keep the request.
      if (cl.Command == TCommand::Help) helpAsked = true;
      if (cl.Command == TCommand::Version) versionAsked = true;
      // Marks the next index as suspect. The starting value args.size() matches no argument, and
      // so does i + 1 when -p comes last.
      if (arg == "-p") afterLoneP = i + 1;
      continue;
    }
    if (!haveCommand) {
      auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                             [&](const TCommandName& c) { return c.Name == arg; });
      if (it == std::end(kCommands)) {
        // In "vazarc -p SECRET a x.zip" the password lands where the command is expected; it must
        // not be echoed as an unknown command.
        if (i == afterLoneP) RefuseArgumentAfterLoneP();
        Fail("unknown command: " + arg);
      }
      cl.Command = it->Command;
      haveCommand = true;
      continue;
    }
    // Position among the arguments after the command, counted before this one is added: 0 is the
    // first, normally the archive, 1 the first name. Sources from -i are not counted.
    if (i == afterLoneP) cl.PlainAfterLoneP = plain.size() + names.size();
    if (plain.empty()) {
      plain.push_back(arg);
      continue;
    }
    // After --, a name that starts with '@' is a name like any other.
    const bool listFile = !switchesEnded && arg.size() > 1 && arg[0] == '@';
    names.push_back({listFile ? arg.substr(1) : arg, listFile, std::nullopt});
  }
  // When both are asked for, help wins.
  if (versionAsked && !helpAsked) {
    cl.Command = TCommand::Version;
    return cl;
  }
  // Also covers an empty argument list and switches without a command.
  if (helpAsked || !haveCommand) {
    cl.Command = TCommand::Help;
    return cl;
  }
  if (cl.Command == TCommand::Help) return cl;
  if (cl.Command == TCommand::Info) {
    if (!plain.empty() || !names.empty()) Fail("i takes no archive");
    return cl;
  }
  const bool extracts = cl.Command == TCommand::Extract || cl.Command == TCommand::ExtractFlat;
  const bool reads = extracts || cl.Command == TCommand::List || cl.Command == TCommand::Test;
  const bool adds = cl.Command == TCommand::Add || cl.Command == TCommand::Update;
  if (cl.FromStdin && !reads && cl.Command != TCommand::Add)
    Fail("-si applies to l, t, x, e (the archive from standard input) and a (the data of one new item)");
  if (cl.FromStdin && reads) {
    // The archive comes from standard input: every argument is a name, as with the 7z command.
    if (!cl.StdinName.empty()) Fail("-siNAME names the item that a adds; l, t, x and e take -si alone");
    if (cl.Type.empty())
      Fail("-si: say the type of the archive on standard input with -tTYPE (-ttar, -tgzip, -txz, ...)");
    // The loop put the first argument into plain as if it were the archive. For "x -si -ttar a b"
    // that is a, with b in names; putting it in front restores the order a, b, and clearing plain
    // keeps a from becoming cl.Archive.
    std::vector<TNameSource> first;
    for (const std::string& name : plain) first.push_back({name, false, std::nullopt});
    names.insert(names.begin(), first.begin(), first.end());
    plain.clear();
  } else if (plain.empty()) {
    // `... | vazarc a -si -so -tgzip | ...` works as a filter: there is no archive to name.
    if (!(cl.FromStdin && cl.ToStdout && cl.Command == TCommand::Add && !cl.Type.empty()))
      Fail("no archive name given");
  }
  if (!plain.empty()) cl.Archive = plain.front();
  // Plain names go in front of the -i sources, wherever those stood on the line.
  cl.Names.insert(cl.Names.begin(), names.begin(), names.end());
  if (cl.FromStdin && cl.Command == TCommand::Add) {
    // `tar cf - . | vazarc a -si -ttar x.tar.xz`: -ttar says what comes in, a tar, which goes
    // as it is into the compressor that the name asks for.
    const TCompressedTarName tarName = CompressedTarName(cl.Archive);
    // For -ttar with x.tar.xz the type becomes the outer format, since the incoming data is
    // already a tar. Any other explicit -t is left alone.
    if (!tarName.Outer.empty() && (cl.Type.empty() || SameText(cl.Type, "tar"))) cl.Type = tarName.Outer;
    if (!cl.Names.empty() || !cl.Excluded.empty())
      Fail("a -si adds the one item standard input gives; name no files beside it");
    if (cl.Recursion != TRecursion::Off) Fail("-r does not apply to a -si");
    if (cl.VolumeSize != 0) Fail("-v and -si exclude each other");
  }
  // has_value, not the action itself: a rule that drops an item is still a rule given by the user.
  const bool anyRule = std::any_of(cl.Update.Actions.begin(), cl.Update.Actions.end(), [](const auto& a) { return a.has_value(); });
  if (anyRule && !adds) Fail("-u applies to a and u only");
  if (anyRule && cl.FromStdin) Fail("-u and -si exclude each other");
  if (cl.ToStdout && adds) {
    if (cl.Command == TCommand::Update) Fail("u -so: an update needs the archive it reads; a -so writes a new one");
    if (anyRule) Fail("-u and -so exclude each other: a -so writes a new archive");
    if (cl.VolumeSize != 0) Fail("-v and -so exclude each other");
  }
  // A source from -i counts as a name, so "a x.zip -i!*.c" passes; -x alone does not.
  if (adds && cl.Names.empty() && !cl.FromStdin)
    Fail(std::string(cl.Command == TCommand::Add ? "a" : "u") + " needs at least one file or folder to add");
  if (cl.Command == TCommand::Delete && cl.Names.empty()) Fail("d needs at least one item name");
  if (cl.Command == TCommand::Rename && cl.Names.empty()) Fail("rn needs pairs of names: OLD NEW ...");
  if (cl.OutputDir && !extracts) Fail("-o applies to x and e only");
  if (cl.Overwrite && !extracts) Fail("-ao applies to x and e only");
  if (cl.ToStdout && !extracts && !adds) Fail("-so applies to x, e (the data) and a (the new archive) only");
  if (cl.ToStdout && cl.OutputDir) Fail("-so and -o exclude each other");
  if (cl.VolumeSize != 0 && cl.Command != TCommand::Add) Fail("-v applies to a only");
  if (cl.AskPassword && !cl.PasswordFile.empty()) Fail("-p and --password-file exclude each other");
  return cl;
}

}  // namespace vaz::cli
