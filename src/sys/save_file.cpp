#include "sys/save_file.h"

#include <QSaveFile>

namespace corvimo::sys {

bool CommitWhole(QSaveFile& file) {
  if (!file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace corvimo::sys
