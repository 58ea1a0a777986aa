#pragma once
// Driving the archive window in tests: answers for its dialogs, a catcher for its message
// boxes, waiting for a job, and the outside archiver as a reader of what it wrote.
#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "arcmaker/FileChooser.h"
#include "arcmaker/Unit1.h"

class QPushButton;
class QProgressBar;

// Readable failure messages for the toolkit's values.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace vaz {

// A fresh folder, removed with everything in it at the end.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

void WriteTextFile(const std::string& fileName, const std::string& text);
void WriteRandomFile(const std::string& fileName, size_t size);
std::string ReadFile(const std::string& fileName);
// Names in the folder (not below it), sorted.
std::set<std::string> FolderEntries(const std::string& folder);
// Paths of the files at any depth below the folder.
std::set<std::string> FilesBelow(const std::string& folder);

// Answers the window's questions as told, and remembers how it was asked.
struct TScriptedChooser : TFileChooser {
  std::optional<std::string> Folder;
  std::optional<std::string> File;
  int FolderQuestions = 0;
  int FileQuestions = 0;
  std::string FolderTitle;
  std::string FolderStart;
  QWidget* FolderOwner = nullptr;

  std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                          const std::string& startFolder) override;
  std::optional<std::string> ChooseFile(QWidget* owner) override;
};

// Closes every message box that appears while it lives, and keeps what each said.
class TMessageBoxCatcher : public QObject {
 public:
  struct TBox {
    QString Caption;
    QString Text;
    QString Details;  // the informative text below it
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    QWidget* Owner;
  };
  TMessageBoxCatcher();
  std::vector<TBox> Boxes;

 private:
  void Poll();
  QTimer FTimer;
};

// A window that writes into a fresh output folder, its questions answered by a script.
struct TScriptedWindow {
  TScriptedWindow();
  TTempFolder Temp;
  const std::string Output = Temp / "Temp";
  TForm1 Form;
  TScriptedChooser& Chooser;
};

// A folder "big" in the window's temporary folder, chosen for Button1, whose one file of random
// data keeps the library at work long enough to be watched or interrupted.
void ChooseBigFolder(TScriptedWindow& window);

// Serves events until the condition holds; false on time-out.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(300));

// Clicks the button and waits until the job it started (if any) has ended and been reported.
bool ClickAndWait(TForm1& form, QPushButton& button);

QPushButton& FormButton(TForm1& form, const char* name);
QProgressBar& FormProgressBar(TForm1& form);
// Selects the radio item with that text in the group.
void SelectItem(TForm1& form, const char* group, const std::string& text);

// --- the outside archiver ---
// Exit code of the command line.
int RunCommand(const std::string& commandLine);
std::string ShellQuote(const std::string& text);
bool SevenZipTests(const std::string& archive);
// Paths of the archive's file items as stored (folders left out; items without a stored
// name, as in bzip2, are not listed).
std::set<std::string> SevenZipFiles(const std::string& archive);
// Extracts the archive's items into the folder.
bool SevenZipExtract(const std::string& archive, const std::string& folder);

}  // namespace vaz
