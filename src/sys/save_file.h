#pragma once

class QSaveFile;

namespace corvimo::sys {

// Puts a file written through QSaveFile in place only when every byte
// reached the disk; otherwise the old file stays and the new one is dropped.
// commit() alone is not enough: a write the disk refuses while the file's
// buffer is flushed at close does not make it fail, and a file cut short (or
// empty) would replace the old one as if it were whole.
bool CommitWhole(QSaveFile& file);

}  // namespace corvimo::sys
