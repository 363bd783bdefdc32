#pragma once

#include <QString>

// The program folder: where the running program keeps its own files (string
// tables, help files). It is the folder of the running executable, unless the
// environment variable CORVIMO_PROGRAM_DIR names another one (the test
// programs point it at the build's bin folder) or a test sets one.
namespace corvimo::sys {

// The folder, file-system form, without a trailing "/".
QString ProgramFolder();

// A folder for tests; "" returns to the environment and the executable.
void SetProgramFolderForTesting(const QString& folder);

}  // namespace corvimo::sys
