#pragma once
// The two questions the window asks the user, behind one interface so that another front
// (a test, a script) can answer them.
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace vaz {

struct TFileChooser {
  virtual ~TFileChooser() = default;
  // A folder, or nothing when the user cancels.
  virtual std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                                  const std::string& startFolder) = 0;
  // A file name (the file need not exist), or nothing when the user cancels.
  virtual std::optional<std::string> ChooseFile(QWidget* owner) = 0;
};

// The toolkit's own dialogs, a fresh one for each question; files are asked for with the
// settings of the window's open dialog.
class TDialogFileChooser : public TFileChooser {
 public:
  explicit TDialogFileChooser(QFileDialog& openDialog) : FOpenDialog(openDialog) {}
  std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                          const std::string& startFolder) override;
  std::optional<std::string> ChooseFile(QWidget* owner) override;

 private:
  QFileDialog& FOpenDialog;
};

}  // namespace vaz
