#include "blankform/Unit1.h"

#include <QIcon>

#include "ui_Unit1.h"

namespace vaz {

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FUi(std::make_unique<Ui::TForm1>()) {
  FUi->setupUi(this);
  setWindowIcon(QIcon(":/blankform.svg"));
  // The only control, first in the tab order, starts with the focus.
  FUi->Button1->setFocus();
}

TForm1::~TForm1() = default;

}  // namespace vaz
