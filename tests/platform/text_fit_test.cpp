#include "platform/text_fit.h"

#include "sys/locale.h"

#include <QFont>
#include <QFontMetrics>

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

TEST(TextFit, MinimumFontSizeFollowsTheUserLocale) {
  sys::SetUserLocaleForTesting(1041, QLatin1Char('.'));
  EXPECT_EQ(MinimumFontSize(), 9);
  sys::SetUserLocaleForTesting(1031, QLatin1Char(','));
  EXPECT_EQ(MinimumFontSize(), 8);
  sys::SetUserLocaleForTesting(0, QChar());
}

}  // namespace
}  // namespace corvimo::platform
