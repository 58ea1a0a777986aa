// Progress: posted from any thread, turned into a position out of 1000 on the window's thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <thread>

#include "FormTestSupport.h"
#include "arcmaker/Unit1.h"

namespace vaz {
namespace {

// A window whose bar has been reset for a job (a folder chooser that was cancelled).
struct ResetWindow : ::testing::Test {
  ResetWindow() { FormButton(form, "Button1").click(); }
  int After(int64_t value, int64_t maxValue) {
    form.ArchiveProgress(nullptr, value, maxValue);
    QApplication::processEvents();
    return FormProgressBar(form).value();
  }
  TScriptedWindow window;
  TForm1& form = window.Form;
};

TEST_F(ResetWindow, PositionOutOfAThousandRoundedHalfToEven) {
  ASSERT_EQ(FormProgressBar(form).maximum(), 1000);
  struct TCase {
    int64_t Value, MaxValue;
    int Position;
  };
  const TCase cases[] = {
      {1, 3, 333},   {2, 3, 667},  {3, 3, 1000}, {0, 7, 0},
      {1, 16, 62},   // 62.5 goes down to the even neighbour
      {3, 16, 188},  // 187.5 goes up to it
      {5, 3, 1000},  // beyond the total: a full bar
      // Only the low 32 bits travel, read back as signed numbers.
      {(int64_t{1} << 32) + 5, (int64_t{1} << 32) + 10, 500},
      {-5, 10, 0},  // below nothing: an empty bar
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " of " << c.MaxValue);
    EXPECT_EQ(After(c.Value, c.MaxValue), c.Position);
  }
}

TEST_F(ResetWindow, TotalsOfNothingOrLessAreIgnored) {
  ASSERT_EQ(After(1, 2), 500);
  EXPECT_EQ(After(0, 0), 500);
  EXPECT_EQ(After(7, 0), 500);
  EXPECT_EQ(After(1, -4), 500);
  EXPECT_EQ(After(1, int64_t{0x80000000}), 500);  // reads as a negative total
}

TEST_F(ResetWindow, ReportsFromOtherThreadsArriveAsEvents) {
  std::thread reporter([this] {
    for (int64_t i = 1; i <= 100; ++i) form.ArchiveProgress(nullptr, i, 100);
  });
  reporter.join();
  // Nothing touched the bar from the other thread.
  EXPECT_EQ(FormProgressBar(form).value(), 0);
  QApplication::processEvents();
  EXPECT_EQ(FormProgressBar(form).value(), 1000);
}

TEST(Progress, MovesWhileAJobRuns) {
  TScriptedWindow window;
  ChooseBigFolder(window);
  TForm1& form = window.Form;
  bool movedWhileBusy = false;
  QObject::connect(&FormProgressBar(form), &QProgressBar::valueChanged, [&](int value) {
    if (form.Busy() && value > 0 && value < 1000) movedWhileBusy = true;
  });
  TMessageBoxCatcher boxes;
  ASSERT_TRUE(ClickAndWait(form, FormButton(form, "Button1")));
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(movedWhileBusy);
  EXPECT_EQ(FormProgressBar(form).value(), 1000);
  EXPECT_TRUE(SevenZipTests(window.Output + "/big.zip"));
}

}  // namespace
}  // namespace vaz
