#include "platform/text_fit.h"

#include "forms/check_box.h"
#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/frame.h"
#include "forms/label.h"
#include "forms/option_button.h"
#include "sys/locale.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvimo::platform {
namespace {

QFont Font(double points) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(points);
  return font;
}

TEST(TextFit, CaptionSizeCountsLinesAndDropsAccessMarks) {
  const QFontMetrics metrics(Font(10));
  EXPECT_EQ(CaptionSize(Font(10), "&Yes").width(), metrics.horizontalAdvance("Yes"));
  EXPECT_EQ(CaptionSize(Font(10), "&&").width(), metrics.horizontalAdvance("&"));
  const QSize twoLines = CaptionSize(Font(10), "!\r\n1");
  EXPECT_EQ(twoLines.height(), metrics.lineSpacing() + metrics.height());
  EXPECT_EQ(twoLines.width(), std::max(metrics.horizontalAdvance("!"), metrics.horizontalAdvance("1")));
}

TEST(TextFit, FittingFontSizeIsTheLargestThatFits) {
  const QString text = QStringLiteral("Wiederholen");
  const int atTen = CaptionSize(Font(10), text).width();
  const QSize room(atTen, 100);
  // Fits at the largest size: kept.
  EXPECT_EQ(FittingFontSize(Font(10), text, room, 10, 8), 10);
  // From 12 down, 10 is the first size in quarter points that fits (or one
  // just above it, where the font's metrics round the same).
  const double fitting = FittingFontSize(Font(12), text, room, 12, 8);
  EXPECT_GE(fitting, 10);
  EXPECT_LT(fitting, 10.5);
  EXPECT_TRUE(CaptionFits(Font(fitting), text, room));
  EXPECT_FALSE(CaptionFits(Font(fitting + 0.25), text, room));
  // Nothing fits: the smallest.
  EXPECT_EQ(FittingFontSize(Font(12), text, QSize(5, 5), 12, 8), 8);
}

class RoomForm : public forms::Form {
 public:
  RoomForm() : Form(QStringLiteral("frmRoom")) { Move(0, 0, 6000, 4500); }
  using Form::Add;
};

// Every window's caption checks measure against this room, so it is pinned
// here by the style's own geometry: a caption beside a check box or option
// button never runs under the indicator, a frame's title keeps a margin each
// side, a button's caption stays inside its frame, a label has all of itself.
TEST(TextFit, CaptionRoomIsWhatTheControlLeavesItsCaption) {
  RoomForm form;
  const auto* label = form.Add<forms::Label>(QStringLiteral("lblName"), {120, 120, 2400, 300});
  const auto* check = form.Add<forms::CheckBox>(QStringLiteral("chkShow"), {120, 600, 2400, 300});
  const auto* option = form.Add<forms::OptionButton>(QStringLiteral("optA"), {120, 1000, 2400, 300});
  const auto* frame = form.Add<forms::Frame>(QStringLiteral("fraMode"), {120, 1400, 3000, 1500});
  const auto* button = form.Add<forms::CommandButton>(QStringLiteral("cmdOK"), {3300, 120, 1200, 360});
  EXPECT_EQ(CaptionRoom(*label).width(), label->Widget()->width());
  EXPECT_EQ(CaptionRoom(*label).height(), label->Widget()->height());
  EXPECT_EQ(CaptionRoom(*frame).width(), frame->Widget()->width() - 16);
  EXPECT_EQ(CaptionRoom(*frame).height(), frame->Widget()->height());
  struct Toggle {
    const forms::Control* control;
    QStyle::PixelMetric indicator;
  };
  for (const Toggle& t :
       {Toggle{check, QStyle::PM_IndicatorWidth}, Toggle{option, QStyle::PM_ExclusiveIndicatorWidth}}) {
    const QWidget* widget = t.control->Widget();
    const QSize room = CaptionRoom(*t.control);
    EXPECT_GT(room.width(), 0) << t.control->Name().toStdString();
    EXPECT_LE(room.width(), widget->width() - widget->style()->pixelMetric(t.indicator, nullptr, widget))
        << t.control->Name().toStdString();
  }
  const QSize buttonRoom = CaptionRoom(*button);
  EXPECT_GT(buttonRoom.width(), 0);
  EXPECT_LT(buttonRoom.width(), button->Widget()->width());
  EXPECT_LT(buttonRoom.height(), button->Widget()->height());
}

TEST(TextFit, MinimumFontSizeFollowsTheUserLocale) {
  sys::SetUserLocaleForTesting(1041, QLatin1Char('.'));
  EXPECT_EQ(MinimumFontSize(), 9);
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  EXPECT_EQ(MinimumFontSize(), 8);
  sys::SetUserLocaleForTesting(0, QChar());
}

}  // namespace
}  // namespace corvimo::platform
