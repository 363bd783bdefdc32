// The graph preview, painted by the host's report graphics library, and the
// window with a library that is missing or broken.
#include "report/report_window.h"

#include "report/report_graphics_library.h"
#include "report_fixture.h"
#include "support/case_names.h"
#include "support/modal_answers.h"

#include <QEvent>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#ifndef CORVIMO_NO_EXPORT_LIBRARY
#error "CORVIMO_NO_EXPORT_LIBRARY must name the test library without the export"
#endif

namespace corvimo::report::testing {
namespace {

// Counts pixels whose alpha is nonzero, so a fully transparent drawing gives 0; a 2×3 opaque patch
// on a clear 10×10 image gives 6.
int PaintedPixels(const QImage& drawing) {
  int painted = 0;
  for (int y = 0; y < drawing.height(); ++y) {
    for (int x = 0; x < drawing.width(); ++x) painted += qAlpha(drawing.pixel(x, y)) != 0 ? 1 : 0;
  }
  return painted;
}

// Truncate makes the file hold exactly `content`, with no bytes left over from the library that
// was copied there before.
void PutIntoBin(const host::Installation& installation, const QByteArray& content) {
  QFile file(installation.binFolder + "/Plenwick.so");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // An unreadable path yields an empty array, which would be written as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `host` edits the options before the host starts, `bin` changes the installation after measuring,
// and `painted` says whether the preview should show anything.
struct PreviewCase {
  const char* name;
  std::function<void(host::InstallationOptions&, host::SimulatedHostOptions&)> host;
  std::function<void(const host::Installation&)> bin;
  bool painted;
};
// Gives gtest the case's name when it prints a parameter.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

const PreviewCase kPreviewCases[] = {
    {"the host's library", [](auto&, auto&) {}, [](const auto&) {}, true},
    // An address that names no published data: the library's crossed frame.
    {"data the library can't reach", [](auto&, auto& o) { o.publishCoreData = false; }, [](const auto&) {},
     true},
    {"no library", [](auto& i, auto&) { i.copyGraphicsLibrary = false; }, [](const auto&) {}, false},
    {"a library without the export", [](auto&, auto&) {},
     [](const host::Installation& i) { PutIntoBin(i, FileBytes(CORVIMO_NO_EXPORT_LIBRARY)); }, false},
    {"a file that is no library", [](auto&, auto&) {},
     [](const host::Installation& i) { PutIntoBin(i, "not a library\n"); }, false},
};

class ReportPreviewTest : public ReportWindowTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(ReportPreviewTest, ThePreviewIsWhatTheHostsLibraryPaints) {
  const PreviewCase& c = GetParam();
  host::InstallationOptions installation;
  host::SimulatedHostOptions options;
  // Only the host options change before MeasureOn. The bin folder is altered afterwards, so the
  // measurement itself always runs on the installation as laid out.
  c.host(installation, options);
  MeasureOn(installation, options);
  ASSERT_FALSE(HasFatalFailure());
  c.bin(Installation());
  int painted = -1, paintedWithoutGraph = -1;
  const ReportRun run = RunReport([&](FormInspectionRpt& report) {
    forms::PictureBox* preview = Picture(report, "picGraphic");
    painted = PaintedPixels(preview->Drawing());
    // The check box only decides what the printed report shows.
    test::Click(Check(report, "chkShowGraph"));
    paintedWithoutGraph = PaintedPixels(preview->Drawing());
    test::Click(Button(report, "cmdOK"));
  });
  // Only whether anything was painted is compared; the count is printed when it fails.
  EXPECT_EQ(painted > 0, c.painted) << painted;
  // Toggling the check box must leave the preview's pixels unchanged.
  EXPECT_EQ(paintedWithoutGraph, painted);
  // OK ends the report with 1; a cancel ends it with 2.
  EXPECT_EQ(run.result, 1);
}

INSTANTIATE_TEST_SUITE_P(GraphicsLibraries, ReportPreviewTest, ::testing::ValuesIn(kPreviewCases),
                         test::NamedByName());

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Qt removes the filter automatically when this object is destroyed, so a counter on the stack
  // needs no cleanup.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    // Returning false lets every paint event still reach the widget.
    return false;
  }
};

TEST_F(ReportWindowTest, AnOpenWindowNobodyWorksDoesNotRepaintThePreview) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  int idlePaints = -1, paintsAfterClick = -1;
  bool drawnAfterClick = false;
  RunReport([&](FormInspectionRpt& report) {
    forms::PictureBox* preview = Picture(report, "picGraphic");
    PaintCounter counter(preview->Widget());
    // The window has been shown and painted; now nothing happens for a
    // number of turns of the event loop.
    forms::WaitUntil([] { return false; }, 200);
    // Reset after the first 200 ms, so paints from showing the window are not counted.
    counter.count = 0;
    for (int turn = 0; turn < 20; ++turn) forms::WaitUntil([] { return false; }, 10);
    idlePaints = counter.count;
    // A click on the graph's check box draws it afresh, once.
    test::Click(Check(report, "chkShowGraph"));
    counter.count = 0;
    for (int turn = 0; turn < 20; ++turn) forms::WaitUntil([] { return false; }, 10);
    paintsAfterClick = counter.count;
    drawnAfterClick = PaintedPixels(preview->Drawing()) > 0;
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_EQ(idlePaints, 0);
  // At most one paint is allowed after the click, not a stream of them.
  EXPECT_LE(paintsAfterClick, 1);
  EXPECT_TRUE(drawnAfterClick);
}

TEST(ReportGraphicsLibrary, LoadsExactlyTheNamedFile) {
  // Backslashes become slashes and a trailing separator is dropped, so both spellings give the
  // same file.
  EXPECT_EQ(GraphicsLibraryPath("\\opt\\host\\Bin"), "/opt/host/Bin/Plenwick.so");
  EXPECT_EQ(GraphicsLibraryPath("/opt/host/Bin/"), "/opt/host/Bin/Plenwick.so");
  ReportGraphicsLibrary missing("/nonexistent/Bin");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_FALSE(missing.Error().isEmpty());
  missing.Paint(nullptr, 0);  // does nothing
}

}  // namespace
}  // namespace corvimo::report::testing
