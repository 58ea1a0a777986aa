// One application object for all window tests, set up as the program sets up its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "arcmaker/AppStartup.h"

namespace vaz {
namespace {

class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // As on a desktop whose text is set to twice the normal size, which the window ignores.
    qputenv("QT_SCALE_FACTOR", "2");
    FixPixelScaling();
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
    InstallFontSubstitutes();
  }
  void TearDown() override { FApp.reset(); }

 private:
  int FArgc = 1;
  char FName[16] = "arcmaker_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};

const auto* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
}  // namespace vaz
