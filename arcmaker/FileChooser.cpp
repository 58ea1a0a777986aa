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

std::optional<std::string> TDialogFileChooser::ChooseFile(QWidget* /*owner: the dialog has its own*/) {
  if (FOpenDialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = FOpenDialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first().toStdString();
}

}  // namespace vaz
