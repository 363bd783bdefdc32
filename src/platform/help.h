#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// Language codes and help. The host gives a Windows language id; its
// three-letter code names the language's string libraries and help files.
// Help files are shown by an external viewer (sys/help_viewer.h).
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

// Opens topic topicId of the current help file in the help viewer for its
// format. Returns nonzero when the viewer was started; 0, showing nothing,
// when no help file is current or no viewer is configured. The owner window
// is accepted for the callers' sake; the viewer runs as its own process.
long ShowHelpTopic(QWidget* owner, std::int32_t topicId);

// The current help file ("" until FindHelpFile finds one).
QString CurrentHelpFile();
// Sets the current help file; "" forgets it. For tests and start-up.
void SetCurrentHelpFile(const QString& path);

}  // namespace corvimo::platform
