// Draws the archive window, started as the program starts it, into a PNG file; with a second
// file name, also the window in the middle of a job (a folder of random data packed as ".7z").
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <random>

#include "arcmaker/AppStartup.h"
#include "arcmaker/FileChooser.h"
#include "arcmaker/Unit1.h"

namespace {

// Answers the folder question with one folder.
struct TFixedFolder : vaz::TFileChooser {
  explicit TFixedFolder(std::string folder) : Folder(std::move(folder)) {}
  std::optional<std::string> ChooseFolder(QWidget*, const std::string&, const std::string&) override { return Folder; }
  std::optional<std::string> ChooseFile(QWidget*) override { return std::nullopt; }
  std::string Folder;
};

bool Save(QWidget& window, const char* fileName) {
  return window.grab().save(QString::fromLocal8Bit(fileName), "PNG");
}

// The window once its bar is about halfway through packing a folder of random data.
bool SaveJobInProgress(const char* fileName) {
  QTemporaryDir temp;
  const std::string folder = temp.filePath("Photos").toStdString();
  QDir().mkpath(QString::fromStdString(folder));
  std::mt19937_64 random(1);
  std::string data(24 << 20, '\0');
  for (char& c : data) c = static_cast<char>(random());
  std::ofstream(folder + "/random.bin", std::ios::binary) << data;

  vaz::TForm1 form1;
  form1.SetOutputFolder(temp.filePath("Temp").toStdString());
  form1.SetFileChooser(std::make_unique<TFixedFolder>(folder));
  form1.findChild<QRadioButton*>("RadioGroup1Item1")->setChecked(true);  // ".7z"
  form1.show();
  form1.findChild<QPushButton*>("Button1")->click();
  const QProgressBar& bar = *form1.findChild<QProgressBar*>("ProgressBar1");
  QElapsedTimer waited;
  waited.start();
  while (form1.Busy() && bar.value() < 400 && waited.elapsed() < 300000) QTest::qWait(5);
  const bool saved = form1.Busy() && Save(form1, fileName);
  form1.close();
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <window.png> [<job-in-progress.png>]\n", argv[0]);
    return 2;
  }
  vaz::FixPixelScaling();
  QApplication app(argc, argv);
  vaz::InstallFontSubstitutes();
  {
    vaz::TForm1 form1;
    form1.show();
    QApplication::processEvents();
    if (!Save(form1, argv[1])) return 1;
  }
  return argc == 3 && !SaveJobInProgress(argv[2]) ? 1 : 0;
}
