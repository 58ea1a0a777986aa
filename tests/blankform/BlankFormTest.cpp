// The blank window against real widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "blankform/Unit1.h"

namespace vaz {
namespace {

// Runs the window against one QApplication that a global gtest environment creates before the
// first test and destroys after the last. Each test builds its own form on the stack, shows it,
// and reads geometry, fonts or grabbed pixels from the live widgets. The forms share that
// application object, so each must be gone before a later test counts top-level widgets. Sizes are
// given in logical units; the doubled scale shows only in device pixels.
class QtApplication : public ::testing::Environment {
 public:
  // As on a desktop whose text is set to twice the normal size.
  void SetUp() override {
    // Qt reads this while the application object is constructed, so setting it after the next line
    // would leave the scale unchanged.
    qputenv("QT_SCALE_FACTOR", "2");
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  int FArgc = 1;
  // QApplication keeps pointing at argc and argv, so they are members that live as long as it
  // does. The 15 characters and the closing zero fill the array exactly.
  char FName[16] = "blankform_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};
// The call has to run during static initialisation, before the tests start; gtest then owns and
// deletes the environment.
const auto* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

TEST(BlankForm, ShowsOneButtonAtTheTopLeft) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.size(), QSize(284, 112));
  EXPECT_EQ(form.font().family(), "Tahoma");
  EXPECT_EQ(form.font().pointSize(), 8);  // in points: it follows the desktop's text scaling
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), 1);
  auto* button = qobject_cast<QPushButton*>(children.front());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->objectName(), "Button1");
  EXPECT_EQ(button->text(), "Button1");
  EXPECT_EQ(button->geometry(), QRect(8, 8, 75, 25));
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(form.focusWidget(), button);
  // The menu's icon, drawn.
  EXPECT_FALSE(form.windowIcon().pixmap(32).isNull());
}

TEST(BlankForm, GrowsWithTheDesktopScaling) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.devicePixelRatioF(), 2.0);
  // grab() returns device pixels: 284 x 112 at a ratio of 2 gives 568 x 224.
  EXPECT_EQ(form.grab().size(), QSize(568, 224));
  EXPECT_EQ(form.findChild<QPushButton*>("Button1")->grab().size(), QSize(150, 50));
}

TEST(BlankForm, ClicksChangeNothing) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* button = form.findChild<QPushButton*>("Button1");
  ASSERT_NE(button, nullptr);
  const QRect formGeometry = form.geometry();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.geometry(), formGeometry);
  EXPECT_EQ(button->geometry(), QRect(8, 8, 75, 25));
  // A dialog or second window opened by a click would raise this count.
  EXPECT_EQ(QApplication::topLevelWidgets().size(), 1);
  EXPECT_EQ(form.findChildren<QWidget*>().size(), 1);
}

TEST(BlankForm, ResizingKeepsTheButtonInPlace) {
  TForm1 form;
  form.show();
  form.resize(500, 300);
  QApplication::processEvents();
  EXPECT_EQ(form.findChild<QPushButton*>("Button1")->geometry(), QRect(8, 8, 75, 25));
}

}  // namespace
}  // namespace vaz
