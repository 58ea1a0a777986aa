#include "arcmaker/FileChooser.h"

#include <QFileDialog>

namespace vaz {

std::optional<std::string> TDialogFileChooser::ChooseFolder(QWidget* owner, const std::string& title,
                                                            const std::string& startFolder) {
  const QString folder = QFileDialog::getExistingDirectory(owner, QString::fromStdString(title),
                                                           QString::fromStdString(startFolder),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

// Each question gets a dialog of its own with the open dialog's settings, as the folder
// chooser does: a dialog kept between jobs kept the last typed name, so that a new one was
// appended to it, and its name-completion popup stayed open after the dialog closed and took
// the next click in the window. A fresh dialog still starts in the folder last visited.
std::optional<std::string> TDialogFileChooser::ChooseFile(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setFileMode(FOpenDialog.fileMode());
  dialog.setAcceptMode(FOpenDialog.acceptMode());
  dialog.setOptions(FOpenDialog.options());
  dialog.setNameFilters(FOpenDialog.nameFilters());
  dialog.setDefaultSuffix(FOpenDialog.defaultSuffix());
  if (!FOpenDialog.windowTitle().isEmpty()) dialog.setWindowTitle(FOpenDialog.windowTitle());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace vaz
