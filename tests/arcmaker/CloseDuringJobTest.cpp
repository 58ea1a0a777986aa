// Closing the window while a job runs cancels the job and leaves nothing of it behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "FormTestSupport.h"
#include "arcmaker/Unit1.h"

namespace vaz {
namespace {

class CloseDuringJob : public ::testing::TestWithParam<const char*> {};

TEST_P(CloseDuringJob, CancelsAndLeavesNoFile) {
  TScriptedWindow window;
  ChooseBigFolder(window);
  TForm1& form = window.Form;
  SelectItem(form, "RadioGroup1", GetParam());
  TMessageBoxCatcher boxes;
  form.show();

  QTest::mouseClick(&FormButton(form, "Button1"), Qt::LeftButton);
  ASSERT_TRUE(form.Busy());
  // Busy: the buttons wait and the hourglass shows.
  EXPECT_FALSE(FormButton(form, "Button1").isEnabled());
  EXPECT_FALSE(FormButton(form, "Button2").isEnabled());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Close once the library is at work, so that there is something to cancel.
  ASSERT_TRUE(WaitUntil([&] { return FormProgressBar(form).value() > 0 || !form.Busy(); }));
  ASSERT_TRUE(form.Busy()) << "the job ended before the window could be closed";
  EXPECT_TRUE(form.close());

  EXPECT_FALSE(form.Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(FolderEntries(window.Output).empty());
}

INSTANTIATE_TEST_SUITE_P(SingleAndTwoStage, CloseDuringJob, ::testing::Values(".7z", ".tgz"));

}  // namespace
}  // namespace vaz
