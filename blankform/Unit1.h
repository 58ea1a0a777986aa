#pragma once
#include <QWidget>
#include <memory>

namespace vaz {

namespace Ui {
class TForm1;
}

// The blank window: one button that does nothing.
class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

 private:
  std::unique_ptr<Ui::TForm1> FUi;
};

}  // namespace vaz
