// Whole jobs through the buttons: the dialogs' answers, the archive in the output folder,
// read back by the outside archiver, and the message boxes for the two bad outcomes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <map>

#include "FormTestSupport.h"
#include "arcmaker/Unit1.h"
#include "arcmaker/OutputFolder.h"

namespace vaz {
namespace {

// What the chosen folder holds, by path below it; a file with a blank name and an empty
// folder leave no trace in an archive.
const std::map<std::string, std::string> kFolderFiles = {
    {"a.txt", "alpha\n"},
    {"sub/b.txt", "beta\n"},
    {"sub/deeper/c.txt", "gamma\n"},
    {" lead.txt", "a name that starts with a blank\n"},
    {".hidden", "hidden files are packed too\n"},
    {"日本語.txt", "non-ASCII names\n"},
};

std::set<std::string> Paths(const std::map<std::string, std::string>& files) {
  std::set<std::string> paths;
  for (const auto& [path, text] : files) paths.insert(path);
  return paths;
}

// The archive, extracted into the folder, gives back the files as they were at the source.
void ExpectSameFiles(const std::string& archive, const std::string& folder,
                     const std::map<std::string, std::string>& files) {
  ASSERT_TRUE(SevenZipExtract(archive, folder));
  EXPECT_EQ(FilesBelow(folder), Paths(files));
  for (const auto& [path, text] : files) EXPECT_EQ(ReadFile(folder + "/" + path), text) << path;
}

class Job : public ::testing::Test {
 protected:
  Job() {
    for (const auto& [path, text] : kFolderFiles) WriteTextFile(temp / ("Photos/" + path), text);
    WriteTextFile(temp / "Photos/ ", "a blank name is skipped\n");
    std::filesystem::create_directories(temp / "Photos/empty");
    WriteTextFile(temp / "notes.txt", "a single file\n");
  }

  TScriptedWindow window;
  const TTempFolder& temp = window.Temp;
  const std::string& output = window.Output;
  TForm1& form = window.Form;
  TScriptedChooser* chooser = &window.Chooser;
  TMessageBoxCatcher boxes;
};

bool IsTwoStage(const std::string& extension) {
  return extension == ".tar.gz" || extension == ".tgz" || extension == ".tbz2";
}

class FolderJob : public Job, public ::testing::WithParamInterface<const char*> {};

TEST_P(FolderJob, PacksEveryFileUnderItsPathBelowTheFolder) {
  const std::string extension = GetParam();
  SelectItem(form, "RadioGroup1", extension);
  chooser->Folder = temp / "Photos";
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button1")));
  EXPECT_TRUE(boxes.Boxes.empty());
  const std::string archive = output + "/Photos" + extension;
  // A two-stage job leaves only its final file.
  EXPECT_EQ(FolderEntries(output), std::set<std::string>{"Photos" + extension});
  EXPECT_TRUE(SevenZipTests(archive));
  if (IsTwoStage(extension)) {
    ASSERT_TRUE(SevenZipExtract(archive, temp / "outer"));
    EXPECT_EQ(FilesBelow(temp / "outer"), std::set<std::string>{"Photos.tar"});
    EXPECT_EQ(SevenZipFiles(temp / "outer/Photos.tar"), Paths(kFolderFiles));
    ExpectSameFiles(temp / "outer/Photos.tar", temp / "inner", kFolderFiles);
  } else {
    EXPECT_EQ(SevenZipFiles(archive), Paths(kFolderFiles));
    ExpectSameFiles(archive, temp / "out", kFolderFiles);
  }
  EXPECT_EQ(FormProgressBar(form).maximum(), 1000);
  EXPECT_TRUE(FormButton(form, "Button1").isEnabled());
  EXPECT_TRUE(FormButton(form, "Button2").isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryItem, FolderJob,
                         ::testing::Values(".zip", ".7z", ".tar", ".tar.gz", ".tgz", ".tbz2", ".jar", ".war", ".cbz",
                                           ".apk", ".xpi", ".crx"));

class FileJob : public Job, public ::testing::WithParamInterface<const char*> {};

TEST_P(FileJob, CompressesTheChosenFile) {
  const std::string extension = GetParam();
  SelectItem(form, "RadioGroup2", extension);
  chooser->File = temp / "notes.txt";
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button2")));
  EXPECT_TRUE(boxes.Boxes.empty());
  const std::string archive = output + "/notes.txt" + extension;
  EXPECT_EQ(FolderEntries(output), std::set<std::string>{"notes.txt" + extension});
  EXPECT_TRUE(SevenZipTests(archive));
  ExpectSameFiles(archive, temp / "out", {{"notes.txt", "a single file\n"}});
  EXPECT_EQ(FormProgressBar(form).maximum(), 1000);
}

INSTANTIATE_TEST_SUITE_P(EveryItem, FileJob, ::testing::Values(".gz", ".gzip", ".bz2", ".bzip2"));

TEST_F(Job, UnknownTypeIsReportedAsUnsupported) {
  // The items' texts are the extensions used, so an item can name a type no class writes.
  form.findChild<QRadioButton*>("RadioGroup1Item0")->setText(" .rar ");
  chooser->Folder = temp / "Photos";
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button1")));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const TMessageBoxCatcher::TBox& box = boxes.Boxes.front();
  EXPECT_EQ(box.Caption, "結果");
  EXPECT_EQ(box.Text, "未サポート書庫形式");
  EXPECT_EQ(box.Icon, QMessageBox::Warning);
  EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.Owner, &form);
  EXPECT_TRUE(FolderEntries(output).empty());
}

TEST_F(Job, UnreadableSourceIsReportedAsFailed) {
  // The open dialog accepts a name of no file.
  chooser->File = temp / "missing.txt";
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button2")));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const TMessageBoxCatcher::TBox& box = boxes.Boxes.front();
  EXPECT_EQ(box.Caption, "結果");
  EXPECT_EQ(box.Text, "書庫作成失敗");
  EXPECT_EQ(box.Icon, QMessageBox::Critical);
  EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.Owner, &form);
  EXPECT_TRUE(box.Details.isEmpty());  // the output folder is not to blame
  // Nothing half-written stays behind.
  EXPECT_TRUE(FolderEntries(output).empty());
}

TEST_F(Job, OutputFolderThatCannotBeMadeIsNamed) {
  const std::string unwritable = temp / "notes.txt/Temp";  // below a file
  form.SetOutputFolder(unwritable);
  chooser->File = temp / "notes.txt";
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button2")));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const TMessageBoxCatcher::TBox& box = boxes.Boxes.front();
  EXPECT_EQ(box.Text, "書庫作成失敗");
  EXPECT_EQ(box.Icon, QMessageBox::Critical);
  EXPECT_EQ(box.Details.toStdString(), "書き込めないフォルダ: " + unwritable + " (Not a directory)");
}

TEST_F(Job, CancelledFolderChooserLeavesTheBarResetAndNothingElse) {
  FormProgressBar(form).setValue(37);
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button1")));
  EXPECT_EQ(chooser->FolderQuestions, 1);
  EXPECT_EQ(chooser->FolderTitle, "フォルダ選択");
  EXPECT_EQ(chooser->FolderStart, HomeFolder());
  EXPECT_EQ(chooser->FolderOwner, &form);
  EXPECT_EQ(FormProgressBar(form).value(), 0);
  EXPECT_EQ(FormProgressBar(form).maximum(), 1000);
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(Job, CancelledOpenDialogChangesNothing) {
  FormProgressBar(form).setValue(37);
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button2")));
  EXPECT_EQ(chooser->FileQuestions, 1);
  EXPECT_EQ(FormProgressBar(form).value(), 37);
  EXPECT_EQ(FormProgressBar(form).maximum(), 100);
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(boxes.Boxes.empty());
}

// The toolkit's own dialogs, as the program shows them, cancelled; each question gets a dialog
// of its own, so a name typed into one is not in the next.
TEST(Dialogs, FolderChooserAndOpenDialogAsShownAndCancelled) {
  TForm1 form;
  QString title, start;
  QStringList namesFound;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      if (dialog->fileMode() == QFileDialog::Directory) {
        title = dialog->windowTitle();
        start = dialog->directory().absolutePath();
      } else {
        EXPECT_NE(dialog, form.OpenDialog1);
        EXPECT_EQ(dialog->parentWidget(), &form);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // The name box as the user finds it, and a name typed into it.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) continue;
        namesFound << name->text();
        name->setText("typed.txt");
      }
      dialog->reject();
    }
  });
  closer.start(10);
  FormButton(form, "Button1").click();
  EXPECT_EQ(title, "フォルダ選択");
  EXPECT_EQ(start.toStdString(), HomeFolder());
  EXPECT_EQ(FormProgressBar(form).maximum(), 1000);
  for (int i = 0; i < 2; ++i) FormButton(form, "Button2").click();
  EXPECT_EQ(namesFound, QStringList({"", ""}));
  EXPECT_FALSE(form.Busy());
}

}  // namespace
}  // namespace vaz
