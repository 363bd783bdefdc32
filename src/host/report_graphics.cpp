/*
 * Loads the report graphics library from the given Bin folder under the platform's file name, and
 * unloads it on destruction.
 */
#include "host/report_graphics.h"

#include <QDir>

namespace corvimo::host {

ReportGraphicsLibrary::ReportGraphicsLibrary(const QString& binFolder)
    : forms::PaintLibrary(
          QDir(binFolder).filePath(SharedLibraryFileName(QString::fromLatin1(kReportGraphicsLibraryName))),
          kReportGraphicsExport) {}

ReportGraphicsLibrary::~ReportGraphicsLibrary() { Unload(); }

}  // namespace corvimo::host
