#include "arcmaker/FileChooser.h"

#include <QApplication>
#include <QFileDialog>

namespace vaz {

namespace {

// A dialog for one question. A dialog kept between jobs kept the last typed name, so that a
// new one was appended to it. Its name-completion popup is a window of its own that outlived
// the dialog and took the next click in the program's window, so it is closed before the
// dialog goes.
class TOneQuestionDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void done(int result) override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->windowType() == Qt::Popup && window->isVisible()) window->hide();
    QFileDialog::done(result);
  }
};

std::optional<std::string> SelectedFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace

std::optional<std::string> TDialogFileChooser::ChooseFolder(QWidget* owner, const std::string& title,
                                                            const std::string& startFolder) {
  TOneQuestionDialog dialog(owner, QString::fromStdString(title), QString::fromStdString(startFolder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return SelectedFile(dialog);
}

// With the settings of the window's open dialog; a fresh dialog still starts in the folder
// last visited.
std::optional<std::string> TDialogFileChooser::ChooseFile(QWidget* owner) {
  TOneQuestionDialog dialog(owner);
  dialog.setFileMode(FOpenDialog.fileMode());
  dialog.setAcceptMode(FOpenDialog.acceptMode());
  dialog.setOptions(FOpenDialog.options());
  dialog.setNameFilters(FOpenDialog.nameFilters());
  dialog.setDefaultSuffix(FOpenDialog.defaultSuffix());
  if (!FOpenDialog.windowTitle().isEmpty()) dialog.setWindowTitle(FOpenDialog.windowTitle());
  return SelectedFile(dialog);
}

}  // namespace vaz
