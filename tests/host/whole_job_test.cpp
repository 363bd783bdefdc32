// A whole bolt-circle job on the simulated host, driven the way an agent
// drives it but without one: every host object is reached by member name, and
// every command goes through the context and completes from the event loop.
// The job ends with the inspection report written as text, PNG and PDF.
//
// Set CORVIMO_KEEP_JOB_OUTPUT to a folder to keep the report files there.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "automation/class_registry.h"
#include "forms/form.h"
#include "forms/picture_box.h"
#include "forms/screen.h"
#include "host/pattern_graph.h"
#include "host/report_graphics.h"
#include "host/simulated_host.h"
#include "support/bolt_circle.h"
#include "support/host_installation.h"

namespace corvimo::host {
namespace {

using automation::ByRef;
using automation::Call;
using automation::CreateObject;
using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::Variant;

// The agent's side of posting: post with notify, then let the event loop
// run until the host calls CommandComplete.
class JobAgent : public automation::DispatchObject<JobAgent> {
 public:
  static const automation::MemberTable<JobAgent>& Members() {
    static const automation::MemberTable<JobAgent> table = [] {
      automation::MemberTable<JobAgent> t;
      t.Method("CommandComplete", [](JobAgent& a, automation::Args&) {
        a.pending_ = false;
        if (a.loop_ != nullptr) a.loop_->quit();
        return Variant();
      });
      return t;
    }();
    return table;
  }

  explicit JobAgent(ObjectRef context) : context_(std::move(context)) {}

  // Posts and waits; false when the host did not complete it in time.
  bool Send(const QString& command, bool report = true) {
    pending_ = true;
    Call(context_, QStringLiteral("CommandPost"), {Variant(command), true, report});
    if (pending_) {
      QEventLoop loop;
      QTimer::singleShot(10000, &loop, &QEventLoop::quit);
      loop_ = &loop;
      loop.exec();
      loop_ = nullptr;
    }
    ++sent_;
    return !pending_;
  }
  int Sent() const { return sent_; }

 private:
  ObjectRef context_;
  bool pending_ = false;
  int sent_ = 0;
  QEventLoop* loop_ = nullptr;
};

double Cell(const ObjectRef& core, int row, int column) {
  return Get(core, QStringLiteral("s"),
             {Variant(static_cast<std::int16_t>(row)), Variant(static_cast<std::int16_t>(column))})
      .ToDouble();
}

int Status(const ObjectRef& core) { return Get(core, QStringLiteral("S0")).ToLong(); }

TEST(WholeJob, BoltCircleFromCommandListToPrintedReport) {
  corvimo::test::HostInstallation install;
  ASSERT_TRUE(install.Ok());
  SimulatedHostOptions options;
  options.context.machineTimeMs = 1;
  SimulatedHost host(&install.Get(), options);
  const ObjectRef context = host.ContextObject();
  auto agent = std::make_shared<JobAgent>(context);
  host.Context()->SetAgent(agent);

  // The host's objects, created and attached as an agent does.
  const ObjectRef core = CreateObject(QStringLiteral("DravelCoreData.DravelCoreData"));
  ASSERT_TRUE(Call(core, QStringLiteral("Initialize"),
                   {Get(context, QStringLiteral("CommonDataProcess")),
                    Get(context, QStringLiteral("CommonDataHandle"))})
                  .ToBool());
  const ObjectRef library = CreateObject(QStringLiteral("KestorLibrary.KestorLibrary"));
  ASSERT_TRUE(Call(library, QStringLiteral("Initialize")).ToBool());
  Variant kind(static_cast<std::int16_t>(14));
  Call(library, QStringLiteral("NewFeature"), {ByRef(kind)});

  // The pattern from the host's current feature: six holes of 10 on a circle
  // of 100, the first at 0 degrees.
  ASSERT_EQ(Get(core, QStringLiteral("s1")).ToLong(), 2);
  // First pass: the measuring commands, one at a time, each checked. The
  // library also gets what the host's own report needs.
  const int measuring = corvimo::test::MeasureBoltCircle(
      library, core,
      [&](const QString& command) {
        ASSERT_TRUE(agent->Send(command, false)) << command.toStdString();
        ASSERT_EQ(Status(core), 0) << command.toStdString() << ": "
                                   << host.Cmm()->LastMessage().toStdString();
      },
      [&core](const ObjectRef& lib) {
        Let(lib, QStringLiteral("Offset2"), Variant(0.0));
        Let(lib, QStringLiteral("Altitude"), Get(core, QStringLiteral("Altitude")));
        Let(lib, QStringLiteral("LinearResolution"),
            Get(core, QStringLiteral("S6A"), {Variant(static_cast<std::int16_t>(1))}));
        Let(lib, QStringLiteral("BPFormat"), Variant("NPMD:DI,X,Y,TP"));  // each circle's own report
      });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(measuring, 6 * 4);

  // The report window's preview: the graphics library paints the fitted
  // pattern into the picture box, given nothing but the core data's
  // DataAddress, as an agent in another process would pass it.
  QImage preview(350, 120, QImage::Format_RGB32);
  preview.fill(Qt::white);
  {
    ASSERT_TRUE(host.Store()->IsPublished()) << "the host publishes its core data";
    const Variant address = Get(core, QStringLiteral("DataAddress"));
    ASSERT_EQ(address.Type(), automation::VarType::Long);
    forms::Screen::SetForTesting(800, 600, 15);
    forms::Form form(QStringLiteral("frmReport"));
    auto* box = form.Add<forms::PictureBox>(QStringLiteral("picGraphic"), {0, 0, 5250, 1800});
    box->SetBorderStyle(forms::Border::None);
    const ReportGraphicsLibrary graphics(install->binFolder);
    ASSERT_TRUE(graphics.Loaded()) << graphics.Error().toStdString();
    EXPECT_EQ(graphics.Paint(box->hDC(), 0, 0, address.ToLong()), 1);
    const QImage drawing = box->Drawing();
    // Every hole's measured centre, where the layout puts it, is painted.
    const auto input =
        host.Store()->With([](const CoreDataBlock& block) { return graph::GraphInputFromBlock(block); });
    ASSERT_TRUE(input.has_value());
    const graph::Layout layout = graph::LayOutPatternGraph(*input, 0, 0, 350, 120);
    int holes = 0;
    for (const graph::Shape& s : layout.shapes) {
      if (s.kind != graph::Shape::Kind::Circle || !s.filled) continue;
      ++holes;
      EXPECT_EQ(drawing.pixelColor(qRound(s.x1), qRound(s.y1)).alpha(), 255) << "hole " << holes;
    }
    EXPECT_EQ(holes, 6);
    QPainter(&preview).drawImage(0, 0, drawing);
    form.Unload();
    forms::Screen::ResetForTesting();
  }

  // What the report window does: format, re-evaluate every row, correct a
  // tolerance, then append its records.
  const QString format = QStringLiteral("%?#!^ANPMDO:X,Y,DI,TP");
  ASSERT_TRUE(agent->Send(QStringLiteral("FM 0,") + format));
  for (int row = 0; row < 18; ++row) ASSERT_TRUE(agent->Send(QStringLiteral("DT %1").arg(row)));
  EXPECT_NEAR(Cell(core, 0, 0), 50, 0.05);  // radius of the pattern circle
  EXPECT_NEAR(Cell(core, 5, 0), 100, 0.1);  // its diameter
  // The diameter's tolerance made tight enough to fail it.
  const QString records[] = {QStringLiteral("DV 5,2,.002"), QStringLiteral("DV 5,3,.002"),
                             QStringLiteral("SF BC1,2"), QStringLiteral("ID Lot 4711"),
                             QStringLiteral("RP ") + format};
  for (const QString& text : records) {
    ASSERT_TRUE(Call(library, QStringLiteral("AppendRecord"), {Variant(1), Variant(text)}).ToBool())
        << text.toStdString();
  }
  int reportRecords = 0;
  Variant record;
  while (Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
    ASSERT_TRUE(agent->Send(record.ToArray().At(1).ToString()));
    EXPECT_EQ(Status(core), 0) << record.ToArray().At(1).ToString().toStdString();
    ++reportRecords;
  }
  EXPECT_EQ(reportRecords, 5);
  EXPECT_NEAR(Cell(core, 5, 2), 0.002, 1e-12);

  // The instruction list and the end of the job.
  Call(library, QStringLiteral("FinishCommandList"));
  Let(context, QStringLiteral("InstructionAccumulator"),
      Variant(automation::MakeArray({Variant("3"), Variant("BC1Measure"), Variant("PR")})));
  Variant cancelled(false);
  Call(context, QStringLiteral("AgentComplete"), {ByRef(cancelled)});
  ASSERT_TRUE(host.Context()->AgentCompletion().has_value());
  EXPECT_FALSE(*host.Context()->AgentCompletion());
  EXPECT_TRUE(host.Context()->HostMessages().isEmpty())
      << host.Context()->HostMessages().join('\n').toStdString();
  EXPECT_EQ(static_cast<int>(host.Context()->Commands().size()), agent->Sent());

  // The printed report.
  ASSERT_TRUE(host.ReportErrors().isEmpty()) << host.ReportErrors().join('\n').toStdString();
  ASSERT_EQ(host.WrittenReports().size(), 1u);
  const ReportFiles& files = host.WrittenReports().front();
  QFile text(files.text);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QString report = QString::fromUtf8(text.readAll());
  for (const char* expected : {"Feature name:", "BC1", "Feature type:         Circle", "Standard", "Lot 4711", "Actual",
                               "Nominal", "Circle 1", "Circle 6", "deviations magnified"}) {
    EXPECT_TRUE(report.contains(QLatin1String(expected))) << expected << "\n" << report.toStdString();
  }
  // The pattern circle's diameter, 0.003 under its nominal, is now out of
  // its tolerance of 0.002.
  const qsizetype diameterRow = report.indexOf(QLatin1String("\nDI "));
  ASSERT_GE(diameterRow, 0);
  EXPECT_TRUE(report.mid(diameterRow, report.indexOf(QLatin1Char('\n'), diameterRow + 1) - diameterRow)
                  .contains(QLatin1String("out of tolerance")))
      << report.toStdString();

  const QImage page(files.png);
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.size(), QSize(794, 1123));
  int coloured = 0;
  for (int py = 0; py < page.height(); py += 2) {
    for (int px = 0; px < page.width(); px += 2) {
      const QColor c = page.pixelColor(px, py);
      if (c.saturation() > 100) ++coloured;  // the graph's green, blue and red
    }
  }
  EXPECT_GT(coloured, 200);
  QFile pdf(files.pdf);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");

  const QString keep = qEnvironmentVariable("CORVIMO_KEEP_JOB_OUTPUT");
  if (!keep.isEmpty()) {
    QDir().mkpath(keep);
    preview.save(QDir(keep).filePath(QStringLiteral("preview.png")));
    for (const QString& f : {files.text, files.png, files.pdf}) {
      const QString to = QDir(keep).filePath(QFileInfo(f).fileName());
      QFile::remove(to);
      QFile::copy(f, to);
    }
  }
}

}  // namespace
}  // namespace corvimo::host
