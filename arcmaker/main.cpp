#include <QApplication>

#include "arcmaker/AppStartup.h"
#include "arcmaker/Unit1.h"

int main(int argc, char* argv[]) {
  vaz::FixPixelScaling();
  QApplication app(argc, argv);
  vaz::InstallFontSubstitutes();
  vaz::TForm1 form1;
  form1.show();
  app.exec();
  return 0;
}
