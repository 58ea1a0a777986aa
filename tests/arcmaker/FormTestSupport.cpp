/*
 * Gives the window tests their scratch files, scripted dialog answers, event-loop waiting and a
 * second opinion on the archives written. A test sets the answers in the scripted chooser, clicks
 * through ClickAndWait, then compares the output folder or the listing from the 7z command with
 * what it expects. Everything that waits does so by serving Qt events on the calling thread, which
 * also lets the message box catcher's timer fire. Lookups that find no widget throw, while the
 * folder readers return an empty set on failure.
 */
#include "FormTestSupport.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

#include "arcmaker/Unit1.h"

namespace vaz {

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "arcmaker-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TTempFolder::~TTempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

void WriteTextFile(const std::string& fileName, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
  std::ofstream(fileName, std::ios::binary) << text;
}

void WriteRandomFile(const std::string& fileName, size_t size) {
  // The fixed seed gives the same bytes on every run. Each byte is the low eight bits of one draw,
  // so the data hardly compresses.
  std::mt19937_64 random(20261221);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  WriteTextFile(fileName, data);
}

std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  // With an error code, a folder that cannot be opened yields the end iterator, so a folder never
  // made counts as empty.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> paths;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
    if (entry.is_regular_file()) paths.insert(entry.path().lexically_relative(folder).string());
  return paths;
}

std::optional<std::string> TScriptedChooser::ChooseFolder(QWidget* owner, const std::string& title,
                                                          const std::string& startFolder) {
  ++FolderQuestions;
  FolderOwner = owner;
  FolderTitle = title;
  FolderStart = startFolder;
  return Folder;
}

std::optional<std::string> TScriptedChooser::ChooseFile(QWidget* /*owner*/) {
  ++FileQuestions;
  return File;
}

namespace {
TScriptedChooser& InstallScriptedChooser(TForm1& form) {
  auto chooser = std::make_unique<TScriptedChooser>();
  // The reference is taken before the move; afterwards the form holds the chooser, and the
  // reference is good only as long as the form keeps it.
  TScriptedChooser& installed = *chooser;
  form.SetFileChooser(std::move(chooser));
  return installed;
}
}  // namespace

// Members are built in declaration order, so Output and Form exist before Chooser's initializer
// uses Form.
TScriptedWindow::TScriptedWindow() : Chooser(InstallScriptedChooser(Form)) { Form.SetOutputFolder(Output); }

void ChooseBigFolder(TScriptedWindow& window) {
  // 30 << 20 is 31,457,280 bytes.
  WriteRandomFile(window.Temp / "big/random.bin", 30 << 20);
  window.Chooser.Folder = window.Temp / "big";
}

TMessageBoxCatcher::TMessageBoxCatcher() {
  connect(&FTimer, &QTimer::timeout, this, &TMessageBoxCatcher::Poll);
  // A modal box runs its own event loop, which still serves this timer, so Poll can close a box
  // while the code that opened it waits.
  FTimer.start(10);
}

void TMessageBoxCatcher::Poll() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box || !box->isVisible()) continue;
    // The values are copied before done() ends the box, as the code that opened it may then
    // destroy it.
    Boxes.push_back({box->windowTitle(), box->text(), box->informativeText(), box->icon(), box->standardButtons(),
                     box->parentWidget()});
    box->done(QMessageBox::Ok);
  }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so one that already holds returns true without
  // serving any events.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QTest::qWait(5);
  }
  return true;
}

bool ClickAndWait(TForm1& form, QPushButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton);
  // A click that started no job, such as one with a cancelled chooser, passes here at once.
  if (!WaitUntil([&] { return !form.Busy(); })) return false;
  // The events the job posted last (progress, its end) are served before this returns.
  QApplication::processEvents();
  return true;
}

QPushButton& FormButton(TForm1& form, const char* name) {
  auto* button = form.findChild<QPushButton*>(name);
  if (!button) throw std::runtime_error(std::string("no button ") + name);
  return *button;
}

QProgressBar& FormProgressBar(TForm1& form) {
  auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
  if (!bar) throw std::runtime_error("no ProgressBar1");
  return *bar;
}

void SelectItem(TForm1& form, const char* group, const std::string& text) {
  auto* box = form.findChild<QWidget*>(group);
  if (!box) throw std::runtime_error(std::string("no group ") + group);
  for (QRadioButton* item : box->findChildren<QRadioButton*>())
    if (item->text().toStdString() == text) {
      // Radio buttons under one parent are exclusive by default, so checking this one clears the
      // previous choice.
      item->setChecked(true);
      return;
    }
  throw std::runtime_error("no item " + text);
}

int RunCommand(const std::string& commandLine) {
  const int status = std::system(commandLine.c_str());
  // A command ended by a signal, or a shell that could not be started, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so it closes the string, adds an escaped quote
  // and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool SevenZipTests(const std::string& archive) {
  return RunCommand("7z t -bso0 -bsp0 " + ShellQuote(archive)) == 0;
}

std::set<std::string> SevenZipFiles(const std::string& archive) {
  std::set<std::string> files;
  FILE* pipe = ::popen(("7z l -slt -ba " + ShellQuote(archive) + " 2>/dev/null").c_str(), "r");
  if (!pipe) return files;
  std::string listing;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing.append(buffer, n);
  ::pclose(pipe);
  // One block of "Key = value" lines per item, blocks apart by an empty line.
  std::istringstream lines(listing + "\n");
  std::string line, path;
  bool folder = false;
  while (std::getline(lines, line)) {
    // An item is stored only when its block ends, since the folder mark may come after the path.
    // The newline added to the listing closes the last block; further empty lines find path empty
    // and add nothing.
    if (line.empty()) {
      if (!path.empty() && !folder) files.insert(path);
      path.clear();
      folder = false;
    } else if (line.rfind("Path = ", 0) == 0) {
      // Only the seven characters of the prefix are cut, so a name's own leading blank survives:
      // "Path =  lead.txt" gives " lead.txt".
      path = line.substr(7);
    } else if (line == "Folder = +" || line.rfind("Attributes = D", 0) == 0) {
      folder = true;
    }
  }
  return files;
}

bool SevenZipExtract(const std::string& archive, const std::string& folder) {
  // The -o switch takes its folder with no space between, and -y answers prompts so that the
  // command cannot stop for input.
  return RunCommand("7z x -y -bso0 -bsp0 -o" + ShellQuote(folder) + " " + ShellQuote(archive)) == 0;
}

}  // namespace vaz
