#include "desktop/services/waiting_store.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>

#include "core/platform/local_folders.h"

namespace halvo {

namespace {

constexpr qsizetype kMaxUserLength = 64;
// A file of this size is no list of copied texts of ours: it is not read into memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

bool usableUser(const QString& user) {
  if (user.isEmpty() || user.size() > kMaxUserLength) return false;
  return std::all_of(user.begin(), user.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           c == u'-';
  });
}

bool usablePart(const QString& part) { return usableUser(part); }

// Keeps a file that could not be read under a name no later write uses.
void keepAside(const QString& path) {
  const QString aside = path + QStringLiteral(".bad-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  if (QFile::rename(path, aside)) {
    qWarning("waiting: a stored file could not be read; kept aside");
  } else {
    qWarning("waiting: a stored file could not be read nor kept aside");
  }
}

}  // namespace

WaitingStore::WaitingStore(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

QString WaitingStore::defaultFolder() {
  return QDir(localProductFolder()).filePath(QStringLiteral("waiting"));
}

QString WaitingStore::pathFor(const QString& user, const QString& part) const {
  if (folder_.isEmpty() || !usableUser(user) || !usablePart(part)) return {};
  return QDir(folder_).filePath(user + QLatin1Char('/') + part + QStringLiteral(".json"));
}

QJsonObject WaitingStore::load(const QString& user, const QString& part) const {
  const QString path = pathFor(user, part);
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.exists()) return {};
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    file.close();
    keepAside(path);
    return {};
  }
  const QByteArray bytes = file.readAll();
  file.close();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    keepAside(path);
    return {};
  }
  QJsonObject content = doc.object();
  // A file copied or moved into another user's folder is not that user's.
  if (content.value(QStringLiteral("user")).toString() != user) {
    qWarning("waiting: a stored file names another user; not taken");
    return {};
  }
  content.remove(QStringLiteral("user"));
  return content;
}

bool WaitingStore::save(const QString& user, const QString& part, const QJsonObject& content) const {
  const QString path = pathFor(user, part);
  if (path.isEmpty()) return false;
  if (content.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
  const QString dir = QFileInfo(path).path();
  if (!QDir().mkpath(dir)) return false;
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  QFile::setPermissions(folder_, ownerOnly);
  QFile::setPermissions(dir, ownerOnly);
  QJsonObject withUser = content;
  withUser.insert(QStringLiteral("user"), user);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QByteArray bytes = QJsonDocument(withUser).toJson(QJsonDocument::Compact);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  // QSaveFile syncs the new file to the disk before it takes the old one's place.
  return file.commit();
}

bool WaitingStore::update(const QString& user, const QString& part,
                          const std::function<void(QJsonObject&)>& change) const {
  if (pathFor(user, part).isEmpty()) return false;
  QJsonObject content = load(user, part);
  change(content);
  return save(user, part, content);
}

}  // namespace halvo
