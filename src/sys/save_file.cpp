#include "sys/save_file.h"

#include <QSaveFile>

#include "sys/locked_file.h"

namespace corvimo::sys {

bool CommitWhole(QSaveFile& file) {
  if (!file.flush()) {
    file.cancelWriting();
    return false;
  }
  // commit() flushes the new file to disk before its rename, but not the
  // folder after it: without that the rename may not survive a power cut,
  // and the old file would come back after a write reported as done.
  const QString path = file.fileName();
  if (!file.commit()) return false;
  SyncFolderOf(path);
  return true;
}

}  // namespace corvimo::sys
