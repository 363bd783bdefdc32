#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Help files are shown by an external viewer program, one per help format,
// named by the environment:
//
//   CORVIMO_CHM_VIEWER   viewer of compiled HTML help files (.chm)
//   CORVIMO_HLP_VIEWER   viewer of classic help files (.hlp)
//   CORVIMO_HELP_VIEWER  viewer of both, when the format's own is unset
//
// The value is one program, a path or a name looked up in PATH; it is not
// split into words. The viewer is started without a shell, detached, as
// `<viewer> <help file> <topic id>`, so nothing in a file name can change
// what runs.
namespace corvimo::sys {

enum class HelpFormat { Html, Classic };

// The viewer for a format; "" when none is set.
QString HelpViewerProgram(HelpFormat format);

// Starts the viewer on a help file (file-system path) and topic. False when
// no viewer is set or it could not be started.
bool LaunchHelpViewer(HelpFormat format, const QString& file, long topicId);

// Replaces the process start for tests: receives the program and its
// arguments and answers whether it started. An empty function restores the
// real start.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetHelpProcessStarterForTesting(ProcessStarter starter);

}  // namespace corvimo::sys
