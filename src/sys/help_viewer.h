#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The help viewer a user names in the environment, one per help format:
//
//   CORVIMO_CHM_VIEWER   viewer of compiled HTML help files (.chm)
//   CORVIMO_HLP_VIEWER   viewer of classic help files (.hlp)
//   CORVIMO_HELP_VIEWER  viewer of both, when the format's own is unset
//
// The value is one program, a path or a name looked up in PATH; it is not
// split into words. The viewer is started without a shell, detached, so
// nothing in a file name can change what runs; what it prints is not the
// program's and goes nowhere. With no viewer set, HTML help
// goes to the desktop's handler for web pages (platform/help.h).
namespace corvimo::sys {

enum class HelpFormat { Html, Classic };

// The viewer for a format; "" when none is set.
QString HelpViewerProgram(HelpFormat format);

// Starts the viewer on a help file (file-system path) and topic, as
// `<viewer> <help file> <topic id>`: how a classic help file is opened. False
// when no viewer is set or it could not be started.
bool LaunchHelpViewer(HelpFormat format, const QString& file, long topicId);

// Starts the viewer on one page, as `<viewer> <address>`, the way browsers
// and help viewers take a page: how a topic of HTML help is opened. False
// when no viewer is set or it could not be started.
bool LaunchHelpViewerAt(HelpFormat format, const QString& address);

// Hands a page's address to the desktop's handler for it, xdg-open (of
// xdg-utils), found in PATH and started as a viewer is. False when there is
// none: nothing is printed, the caller tells the operator.
bool OpenWithDesktopHandler(const QString& address);

// Replaces the process start for tests: receives the program and its
// arguments and answers whether it started. An empty function restores the
// real start.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetHelpProcessStarterForTesting(ProcessStarter starter);

}  // namespace corvimo::sys
