// Draws the archive window, started as the program starts it, into a PNG file.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "arcmaker/AppStartup.h"
#include "arcmaker/Unit1.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
    return 2;
  }
  vaz::FixPixelScaling();
  QApplication app(argc, argv);
  vaz::InstallFontSubstitutes();
  vaz::TForm1 form1;
  form1.show();
  QApplication::processEvents();
  return form1.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
