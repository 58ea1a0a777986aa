#include <QApplication>
#include <QIcon>

#include "arcmaker/AppStartup.h"
#include "arcmaker/SessionEnd.h"
#include "arcmaker/Unit1.h"
#include "engine/formats/LibraryFormats.h"

int main(int argc, char* argv[]) {
  vaz::FixPixelScaling();
  QApplication app(argc, argv);
  vaz::InstallFontSubstitutes();
  // The dialogs and message boxes show the program's icon too.
  QApplication::setWindowIcon(QIcon(":/arcmaker.svg"));
  // The formats beyond the catalogue, for names the catalogue does not know.
  vaz::RegisterLibraryFormats();
  vaz::TForm1 form1;
  const vaz::TSessionEnd sessionEnd(form1, [&form1] { form1.EndSession(); });
  form1.show();
  app.exec();
  return 0;
}
