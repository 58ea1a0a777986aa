#include <QApplication>
#include <QIcon>

#include <clocale>

#include "arcmaker/AppStartup.h"
#include "arcmaker/SessionEnd.h"
#include "arcmaker/Unit1.h"
#include <vazarchive/formats/LibraryFormats.h>

int main(int argc, char* argv[]) {
  // The user's character set, in which the library decodes names of archives it reads (Qt
  // sets it too, but only once the application object exists).
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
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
