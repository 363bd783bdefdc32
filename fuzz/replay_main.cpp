// Runs a fuzz target's harness over files and folders of inputs, without
// libFuzzer: the plain and sanitized builds replay the kept inputs (seeds and
// the findings mended since) as a test, so a mended finding stays mended.
//
//   measure_calls_replay fuzz/corpus/measure_calls [more files or folders]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString path = QFile::decodeName(argv[i]);
    if (!QFileInfo(path).isDir()) {
      files << path;
      continue;
    }
    QDirIterator it(path, QDir::Files);
    QStringList inFolder;
    while (it.hasNext()) inFolder << it.next();
    inFolder.sort();
    files << inFolder;
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
    return 2;
  }
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
      return 1;
    }
    const QByteArray input = file.readAll();
    std::fprintf(stderr, "%s\n", qPrintable(path));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                           static_cast<std::size_t>(input.size()));
  }
  std::fprintf(stderr, "%lld inputs replayed\n", static_cast<long long>(files.size()));
  return 0;
}
