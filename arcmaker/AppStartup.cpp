/*
 * Sets Qt's scaling variables and font substitutes for the whole process.
 */
#include "arcmaker/AppStartup.h"

#include <QFont>
#include <QStringList>
#include <QtGlobal>

namespace vaz {

void FixPixelScaling() {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // These factors would still scale the window with the switch above off.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

void InstallFontSubstitutes() {
  QFont::insertSubstitutions("Tahoma", QStringList{"Liberation Sans", "DejaVu Sans", "Noto Sans CJK JP"});
  QFont::insertSubstitutions("Courier New", QStringList{"Liberation Mono", "DejaVu Sans Mono"});
}

}  // namespace vaz
