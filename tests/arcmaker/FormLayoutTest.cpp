// The window as drawn: its components, their places, texts, fonts, items and tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include "FormTestSupport.h"
#include "arcmaker/Unit1.h"
#include "FileUtils.h"

namespace vaz {
namespace {

QStringList ItemTexts(const QWidget& group) {
  QStringList texts;
  for (const QRadioButton* item : group.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) texts << item->text();
  return texts;
}

int CheckedIndex(const QWidget& group) {
  const auto items = group.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  int checked = -1;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) {
      if (checked >= 0) return -2;  // more than one
      checked = i;
    }
  return checked;
}

TEST(FormLayout, WindowSettings) {
  TForm1 form;
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.size(), QSize(314, 266));
  EXPECT_EQ(form.minimumSize(), QSize(218, 266));
  // A build folder can be written: the archives go beside the program.
  EXPECT_EQ(form.OutputFolder(), ProgramDir() + "/Temp");
  // The menu's icon, drawn: the toolkit can render it at the sizes a window list asks for.
  EXPECT_FALSE(form.windowIcon().pixmap(32).isNull());
  EXPECT_FALSE(form.windowIcon().pixmap(16).isNull());
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // Pixel sizes, so that the desktop's text scaling leaves the window as drawn.
  EXPECT_EQ(form.font().family(), "Tahoma");
  EXPECT_EQ(form.font().pixelSize(), 11);
  form.show();
  EXPECT_EQ(form.devicePixelRatioF(), 1.0);
  EXPECT_EQ(form.grab().size(), QSize(314, 266));
  EXPECT_EQ(form.focusWidget(), &FormButton(form, "Button1"));
  // Centred on the screen when shown.
  const QRect desk = form.screen()->availableGeometry();
  EXPECT_LE(std::abs(form.frameGeometry().center().x() - desk.center().x()), 1);
  EXPECT_LE(std::abs(form.frameGeometry().center().y() - desk.center().y()), 1);
}

TEST(FormLayout, ComponentsInOrderWithPlacesAndTexts) {
  TForm1 form;
  struct TExpected {
    const char* Name;
    const char* Class;
    QRect Geometry;
    QString Caption;
  };
  const TExpected expected[] = {
      {"Button1", "QPushButton", {8, 5, 75, 25}, "Button1"},
      {"ProgressBar1", "QProgressBar", {0, 250, 314, 16}, ""},
      {"RadioGroup1", "QGroupBox", {8, 39, 100, 211}, "for Button1"},
      {"RadioGroup2", "QGroupBox", {110, 39, 100, 91}, "for Button2"},
      {"Button2", "QPushButton", {86, 5, 75, 25}, "Button2"},
  };
  const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), std::size(expected) + 1);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].Name);
    const QWidget& child = *children[static_cast<int>(i)];
    EXPECT_EQ(child.objectName(), expected[i].Name);
    EXPECT_STREQ(child.metaObject()->className(), expected[i].Class);
    EXPECT_EQ(child.geometry(), expected[i].Geometry);
    if (auto* button = qobject_cast<const QPushButton*>(&child)) {
      EXPECT_EQ(button->text(), expected[i].Caption);
    }
    if (auto* group = qobject_cast<const QGroupBox*>(&child)) {
      EXPECT_EQ(group->title(), expected[i].Caption);
      EXPECT_EQ(group->font().family(), "Courier New");
      EXPECT_EQ(group->font().pixelSize(), 12);
    }
  }
  // The open dialog is the window's own, with the toolkit's defaults.
  auto* dialog = qobject_cast<QFileDialog*>(children.back());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog, form.OpenDialog1);
  EXPECT_EQ(dialog->objectName(), "OpenDialog1");
  EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);  // the chosen file need not exist
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
  EXPECT_TRUE(dialog->isHidden());

  const QProgressBar& bar = FormProgressBar(form);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_FALSE(bar.isTextVisible());
}

TEST(FormLayout, RadioItemsAndFirstSelected) {
  TForm1 form;
  const QWidget& group1 = *form.findChild<QWidget*>("RadioGroup1");
  const QWidget& group2 = *form.findChild<QWidget*>("RadioGroup2");
  EXPECT_EQ(ItemTexts(group1), QStringList({".zip", ".7z", ".tar", ".tar.gz", ".tgz", ".tbz2", ".jar", ".war", ".cbz",
                                            ".apk", ".xpi", ".crx"}));
  EXPECT_EQ(ItemTexts(group2), QStringList({".gz", ".gzip", ".bz2", ".bzip2"}));
  EXPECT_EQ(CheckedIndex(group1), 0);
  EXPECT_EQ(CheckedIndex(group2), 0);
  // Items stack down the group as the toolkit's radio group lays them out.
  const auto items = group1.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  EXPECT_EQ(items.front()->geometry(), QRect(8, 18, 90, 16));
  EXPECT_EQ(items.back()->geometry(), QRect(8, 18 + 11 * 16, 90, 16));
  EXPECT_EQ(items.front()->font().family(), "Courier New");
  // One item stays selected in each group.
  items[3]->click();
  EXPECT_EQ(CheckedIndex(group1), 3);
  EXPECT_EQ(CheckedIndex(group2), 0);
}

TEST(FormLayout, TabOrder) {
  TForm1 form;
  QStringList expected{"Button1", "ProgressBar1"};
  for (int i = 0; i < 12; ++i) expected << QString("RadioGroup1Item%1").arg(i);
  for (int i = 0; i < 4; ++i) expected << QString("RadioGroup2Item%1").arg(i);
  expected << "Button2";
  QStringList chain;
  QWidget* start = form.findChild<QWidget*>("Button1");
  QWidget* widget = start;
  do {
    if (expected.contains(widget->objectName())) chain << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != start);
  EXPECT_EQ(chain, expected);
}

// The rows of a grabbed group box that its frame lines are drawn on: the first and the last
// row below the title whose middle pixel differs from the background.
std::pair<int, int> FrameRows(QGroupBox& group) {
  for (QWidget* item : group.findChildren<QWidget*>()) item->hide();
  const QImage image = group.grab().toImage();
  for (QWidget* item : group.findChildren<QWidget*>()) item->show();
  const int x = image.width() - 8;  // right of every title, inside the frame
  const QRgb background = image.pixel(x, 0);
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) != background) {
      if (top < 0) top = y;
      bottom = y;
    }
  return {top, bottom};
}

// Shrunk as far as it goes, the window shows every control whole and apart, and each radio
// item inside its group's frame.
TEST(FormLayout, NothingOverlaps) {
  TForm1 form;
  form.show();
  form.resize(1, 1);
  QApplication::processEvents();
  ASSERT_EQ(form.size(), form.minimumSize());
  const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (const QWidget* a : controls) {
    if (a->isWindow()) continue;
    SCOPED_TRACE(a->objectName().toStdString());
    EXPECT_TRUE(form.rect().contains(a->geometry()));
    for (const QWidget* b : controls) {
      if (a != b && !b->isWindow()) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry())) << b->objectName().toStdString();
      }
    }
  }
  for (const char* name : {"RadioGroup1", "RadioGroup2"}) {
    SCOPED_TRACE(name);
    auto& group = *form.findChild<QGroupBox*>(name);
    const auto [top, bottom] = FrameRows(group);
    ASSERT_GT(top, 0);
    for (const QRadioButton* item : group.findChildren<QRadioButton*>()) {
      QStyleOptionButton option;
      option.initFrom(item);
      const QRect indicator =
          item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item).translated(item->pos());
      EXPECT_GT(indicator.top(), top) << item->text().toStdString();
      EXPECT_LT(indicator.bottom(), bottom) << item->text().toStdString();
    }
  }
}

TEST(FormLayout, BarKeepsTheBottomEdgeWhenResized) {
  TForm1 form;
  form.show();
  form.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(FormProgressBar(form).geometry(), QRect(0, 284, 400, 16));
  EXPECT_EQ(FormButton(form, "Button2").geometry(), QRect(86, 5, 75, 25));
}

}  // namespace
}  // namespace vaz
