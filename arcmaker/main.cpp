#include <QApplication>

#include "arcmaker/AppStartup.h"
#include "engine/formats/LibraryFormats.h"
#include "arcmaker/Unit1.h"

int main(int argc, char* argv[]) {
  vaz::FixPixelScaling();
  QApplication app(argc, argv);
  vaz::InstallFontSubstitutes();
  // The formats beyond the catalogue, for names the catalogue does not know.
  vaz::RegisterLibraryFormats();
  vaz::TForm1 form1;
  form1.show();
  app.exec();
  return 0;
}
