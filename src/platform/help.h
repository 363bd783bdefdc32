#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

class QWidget;

// Language codes and help. The host gives a Windows language id; its
// three-letter code names the language's string libraries and help files.
// A help topic opens in the viewer the user names (sys/help_viewer.h) or, for
// HTML help, with the desktop's handler for web pages.
namespace corvimo::platform {

// The three-letter code of a language id: "DEU" for 1031, "JPN" for 1041,
// "PIG" for -1; "ENU" for 1033 and for every id not in the table.
QString GetLanguageCode(std::int32_t languageId);

// Looks for code & base & ".chm", then ".hlp", in the program folder and in
// GetBinDirectory(), the language's file before the English one, and makes
// the first that exists the current help file. False when none exists (the
// current file stays as it was) or when the search fails, e.g. because the
// install folder's registry key is missing.
bool FindHelpFile(std::int32_t languageId, const QString& base);

// True when the current help file ends in ".chm" in any letter case.
bool IsHtmlHelp();

// Opens topic topicId of the current help file. An HTML help file (".chm";
// it holds HTML) opens at the topic's own page (help_pages.h): its address
// goes to the viewer the environment names for the format, or else to the
// desktop's handler for web pages (xdg-open, sys::OpenWithDesktopHandler). A
// classic help file goes to its viewer as `<viewer> <file> <topic id>`.
// Returns nonzero when a program took the topic; 0, showing nothing, when no
// help file is current or nothing could open it: the caller tells the
// operator. The owner window is accepted for the callers' sake; the viewer
// runs as its own process.
long ShowHelpTopic(QWidget* owner, std::int32_t topicId);

// What hands an address to the desktop's handler. Tests replace it, so that
// no test starts a browser, and put back the one it returns; an empty
// function is the desktop's.
using HelpOpener = std::function<bool(const QUrl& address)>;
HelpOpener SetHelpOpenerForTesting(HelpOpener opener);

// The current help file ("" until FindHelpFile finds one), in the host's
// form of a path (folders joined by "\").
QString CurrentHelpFile();
// The same as the file system names it ("/usr/lib/corvimo/ENUQV.chm"): what
// a message to the operator shows.
QString CurrentHelpFilePath();
// Sets the current help file; "" forgets it. For tests and start-up.
void SetCurrentHelpFile(const QString& path);

}  // namespace corvimo::platform
