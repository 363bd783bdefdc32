#include "platform/help_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "sys/private_folder.h"
#include "sys/save_file.h"

namespace corvimo::platform {
namespace {

void SetError(QString* error, const QString& why) {
  if (error != nullptr) *error = why;
}

// The topic's page: the document's head (everything before its first
// section) and the topic's section; the whole document when either is
// missing.
QString TopicPage(const QString& html, std::int32_t topicId) {
  const QRegularExpression start(
      QStringLiteral("<section\\b[^>]*\\bid\\s*=\\s*\"topic-%1\"[^>]*>").arg(topicId),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = start.match(html);
  const qsizetype firstSection = html.indexOf(QLatin1String("<section"), 0, Qt::CaseInsensitive);
  if (!match.hasMatch() || firstSection < 0) return html;
  const qsizetype end = html.indexOf(QLatin1String("</section>"), match.capturedEnd(), Qt::CaseInsensitive);
  if (end < 0) return html;
  return html.left(firstSection) + html.mid(match.capturedStart(), end + 10 - match.capturedStart()) +
         QStringLiteral("\n</body>\n</html>\n");
}

// The folder for the pages of one help file, made private to this user.
QString PageFolder(const QString& helpFile, QString* error) {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) {
    SetError(error, QStringLiteral("there is no cache folder (HOME is not set)"));
    return {};
  }
  // Made folder by folder, each for this user alone, and checked: the pages
  // are opened in a browser, which must not show a page someone else put
  // there.
  QString folder = cache;
  for (const QString& part :
       {QStringLiteral("corvimo"), QStringLiteral("help"), QFileInfo(helpFile).completeBaseName()}) {
    folder += QLatin1Char('/') + part;
    if (!QFileInfo(folder).isDir() &&
        (!QDir().mkpath(folder) ||
         !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))) {
      SetError(error, QStringLiteral("cannot create %1").arg(folder));
      return {};
    }
    const QString why = sys::WhyNotPrivateFolder(folder);
    if (!why.isEmpty()) {
      SetError(error, QStringLiteral("%1 %2").arg(folder, why));
      return {};
    }
  }
  return folder;
}

}  // namespace

QString WriteHelpTopicPage(const QString& helpFile, std::int32_t topicId, QString* error) {
  QFile source(helpFile);
  if (!source.open(QIODevice::ReadOnly)) {
    SetError(error, QStringLiteral("cannot read %1").arg(helpFile));
    return {};
  }
  const QString page = TopicPage(QString::fromUtf8(source.readAll()), topicId);
  const QString folder = PageFolder(helpFile, error);
  if (folder.isEmpty()) return {};
  const QString path = folder + QStringLiteral("/%1.html").arg(topicId);
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !sys::CommitWhole(out)) {
    SetError(error, QStringLiteral("cannot write %1").arg(path));
    return {};
  }
  return path;
}

}  // namespace corvimo::platform
