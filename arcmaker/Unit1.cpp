#include "arcmaker/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "arcmaker/FileChooser.h"
#include "arcmaker/FormEvents.h"
#include "arcmaker/OutputFolder.h"
#include "PathNames.h"
#include "ui_Unit1.h"

namespace vaz {

namespace {

// The form was drawn at 96 dpi and keeps its pixel sizes; its point sizes are the 96-dpi
// equivalents of pixel heights, and are pinned to those pixels so that a desktop's text
// scaling leaves the window as drawn.
void PinFontToPixels(QWidget& widget) {
  QFont font = widget.font();
  font.setPixelSize(static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
  widget.setFont(font);
}

// The main window appears centred on its screen, but never left of or above its top-left.
void CentreOnScreen(QWidget& window) {
  const QRect desk = window.screen()->availableGeometry();
  QRect frame = window.frameGeometry();
  frame.moveCenter(desk.center());
  window.move(std::max(frame.left(), desk.left()), std::max(frame.top(), desk.top()));
}

const QRadioButton* CheckedItem(const QWidget& group) {
  for (const QRadioButton* item : group.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (item->isChecked()) return item;
  return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FUi(std::make_unique<Ui::TForm1>()),
      FOutputFolder(DefaultOutputFolder()) {
  FUi->setupUi(this);
  setWindowIcon(QIcon(":/arcmaker.svg"));
  PinFontToPixels(*this);
  PinFontToPixels(*FUi->RadioGroup1);
  PinFontToPixels(*FUi->RadioGroup2);
  // Declared after the visible components, so created after them.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  FChooser = std::make_unique<TDialogFileChooser>(*OpenDialog1);
  FormCreate();
  // The first control of the tab order starts with the focus, so that the keyboard can start
  // a job at once.
  FUi->Button1->setFocus();
}

TForm1::~TForm1() { CancelJob(); }

void TForm1::FormCreate() {
  FUi->RadioGroup1Item0->setChecked(true);
  FUi->RadioGroup2Item0->setChecked(true);
}

void TForm1::SetFileChooser(std::unique_ptr<TFileChooser> chooser) { FChooser = std::move(chooser); }

void TForm1::Button1Click() {
  FUi->ProgressBar1->setValue(0);
  FUi->ProgressBar1->setMaximum(1000);
  const std::optional<std::string> folder = FChooser->ChooseFolder(this, "フォルダ選択", HomeFolder());
  if (!folder) return;
  StartJob(*folder, TargetName(*folder, *FUi->RadioGroup1));
}

void TForm1::Button2Click() {
  const std::optional<std::string> file = FChooser->ChooseFile(this);
  if (!file) return;
  FUi->ProgressBar1->setValue(0);
  FUi->ProgressBar1->setMaximum(1000);
  StartJob(*file, TargetName(*file, *FUi->RadioGroup2));
}

std::string TForm1::TargetName(const std::string& sourcePath, const QWidget& group) const {
  const QRadioButton* item = CheckedItem(group);
  const std::string extension = item ? TrimBlanks(item->text().toStdString()) : std::string();
  return IncludeTrailingPathDelimiter(FOutputFolder) + ExtractFileName(sourcePath) + extension;
}

void TForm1::ArchiveProgress(TVazCompressionArchive* /*Sender*/, int64_t Value, int64_t MaxValue) {
  QCoreApplication::postEvent(this, new TProgressUpdateEvent(static_cast<uint32_t>(Value),
                                                             static_cast<uint32_t>(MaxValue)));
}

void TForm1::WMProgressUpdate(const TProgressUpdateEvent& message) {
  const int32_t value = static_cast<int32_t>(message.WParam);
  const int32_t maxValue = static_cast<int32_t>(message.LParam);
  if (maxValue <= 0) return;
  // Halfway cases go to the even neighbour: the default rounding mode of nearbyint.
  const double position = std::nearbyint(static_cast<double>(value) / maxValue * 1000.0);
  QProgressBar& bar = *FUi->ProgressBar1;
  // The bar shows positions outside its range at the nearest end, as a full or empty bar.
  bar.setValue(static_cast<int>(std::clamp(position, static_cast<double>(bar.minimum()),
                                           static_cast<double>(bar.maximum()))));
}

void TForm1::StartJob(const std::string& source, const std::string& target) {
  FUi->Button1->setEnabled(false);
  FUi->Button2->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FRunning.Reset();
  FWorker = std::thread([this, source, target] {
    int32_t result = 0;
    std::string failure;
    bool failed = false;
    try {
      result = BuildArchive(source, target, std::string(),
                            [this](TVazCompressionArchive* sender, int64_t value, int64_t maxValue) {
                              ArchiveProgress(sender, value, maxValue);
                            });
    } catch (const std::exception& e) {
      failure = e.what();
      failed = true;
    } catch (...) {
      failure = "Unknown error";
      failed = true;
    }
    QCoreApplication::postEvent(this, new TJobFinishedEvent(result, std::move(failure), failed));
  });
}

void TForm1::JobFinished(const TJobFinishedEvent& outcome) {
  EndJob();
  if (outcome.Failed)
    // What the application shows for an error that no handler caught: its message.
    ShowMessageBox(QMessageBox::Critical, QApplication::applicationName(), QString::fromStdString(outcome.Failure));
  else
    ReportResult(outcome.Result);
}

void TForm1::EndJob() {
  FWorker.join();
  QApplication::restoreOverrideCursor();
  FUi->Button1->setEnabled(true);
  FUi->Button2->setEnabled(true);
}

// A job still running when the window goes is cancelled, not abandoned: the worker uses the
// window, and the engine removes what the cancelled archive had begun.
void TForm1::CancelJob() {
  if (!FWorker.joinable()) return;
  FRunning.Cancel();
  EndJob();
  QCoreApplication::removePostedEvents(this, TJobFinishedEvent::EventType);
}

void TForm1::ReportResult(int32_t result) {
  if (result < 0)
    ShowMessageBox(QMessageBox::Warning, "結果", "未サポート書庫形式");
  else if (result > 0)
    // The usual cause a user can mend: the output folder cannot be written.
    ShowMessageBox(QMessageBox::Critical, "結果", "書庫作成失敗", OutputFolderProblem());
}

QString TForm1::OutputFolderProblem() const {
  const std::string problem = FolderWriteProblem(FOutputFolder);
  if (problem.empty()) return {};
  return QString("書き込めないフォルダ: %1 (%2)")
      .arg(QString::fromStdString(FOutputFolder), QString::fromStdString(problem));
}

void TForm1::ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                            const QString& details) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
  box.setInformativeText(details);
  box.exec();
}

void TForm1::EndSession() {
  CancelJob();
  QCoreApplication::quit();
}

bool TForm1::event(QEvent* e) {
  if (e->type() == TProgressUpdateEvent::EventType) {
    WMProgressUpdate(static_cast<const TProgressUpdateEvent&>(*e));
    return true;
  }
  if (e->type() == TJobFinishedEvent::EventType) {
    JobFinished(static_cast<const TJobFinishedEvent&>(*e));
    return true;
  }
  return QWidget::event(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
  CancelJob();
  QWidget::closeEvent(e);
}

// Placed when first shown, when the window's frame is known.
void TForm1::showEvent(QShowEvent* e) {
  if (!FPlaced) {
    FPlaced = true;
    CentreOnScreen(*this);
  }
  QWidget::showEvent(e);
}

// The bar keeps the bottom edge and the full width.
void TForm1::resizeEvent(QResizeEvent* e) {
  QProgressBar& bar = *FUi->ProgressBar1;
  bar.setGeometry(0, height() - bar.height(), width(), bar.height());
  QWidget::resizeEvent(e);
}

}  // namespace vaz
