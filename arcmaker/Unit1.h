#pragma once
#include <QMessageBox>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "arcmaker/RunningArchive.h"
#include <vazarchive/model/CompressionArchive.h>

class QFileDialog;
class QRadioButton;

namespace vaz {

namespace Ui {
class TForm1;
}

struct TFileChooser;
class TJobFinishedEvent;
class TProgressUpdateEvent;
class TVazCompressArchive;

// The archive window: packs a folder (Button1) or compresses one file (Button2) into the
// output folder ("Temp" beside the program, or the user's own, see OutputFolder.h). A job runs on a worker thread, so the window keeps answering; progress
// and the job's end come back as posted events.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The engine's progress event; runs on whatever thread the library reports from.
  void ArchiveProgress(TVazCompressionArchive* Sender, int64_t Value, int64_t MaxValue);

  // Writes archiveFileName from a folder or a file: 0 written, -1 no such format or the files
  // could not be added, 1 the archive could not be written. Touches no widget, so it may run
  // on any thread; one job at a time.
  int32_t BuildArchive(const std::string& source, const std::string& archiveFileName,
                       const std::string& password, const TVazCompressionProgressEvent& onProgress);

  // The questions to the user; the toolkit's dialogs unless replaced.
  void SetFileChooser(std::unique_ptr<TFileChooser> chooser);
  // Where archives go; DefaultOutputFolder() unless set otherwise.
  void SetOutputFolder(const std::string& folder) { FOutputFolder = folder; }
  const std::string& OutputFolder() const { return FOutputFolder; }
  bool Busy() const { return FWorker.joinable(); }
  // The program ends without a close of the window (destroyed from outside, the session
  // ending): a running job is cancelled as a close cancels it, and the application quits.
  void EndSession();

  QFileDialog* OpenDialog1 = nullptr;

 public Q_SLOTS:
  void Button1Click();
  void Button2Click();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();
  void WMProgressUpdate(const TProgressUpdateEvent& message);
  void AddFolderFiles(TVazCompressArchive& archive, const std::string& baseFolder, const std::string& folder);

  std::string TargetName(const std::string& sourcePath, const QWidget& group) const;
  void StartJob(const std::string& source, const std::string& target);
  void JobFinished(const TJobFinishedEvent& outcome);
  void CancelJob();
  void EndJob();
  void ReportResult(int32_t result);
  void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                      const QString& details = QString());
  QString OutputFolderProblem() const;

  std::unique_ptr<Ui::TForm1> FUi;
  std::unique_ptr<TFileChooser> FChooser;
  std::string FOutputFolder;
  TRunningArchive FRunning;
  std::thread FWorker;
  bool FPlaced = false;
};

}  // namespace vaz
