#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "blankform/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The form asks for Tahoma; let the nearest installed sans face stand in for it.
  QFont::insertSubstitutions("Tahoma", QStringList{"Liberation Sans", "DejaVu Sans"});
  vaz::TForm1 form1;
  // The main form is centred where it is first shown, never off the desktop's top-left.
  const QRect desk = form1.screen()->availableGeometry();
  QRect frame = form1.frameGeometry();
  frame.moveCenter(desk.center());
  form1.move(std::max(frame.left(), desk.left()), std::max(frame.top(), desk.top()));
  form1.show();
  app.exec();
  return 0;
}
