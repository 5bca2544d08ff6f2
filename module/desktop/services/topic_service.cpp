#include "desktop/services/topic_service.h"

#include "core/async/signal.h"
#include "core/platform/clock.h"
#include "core/platform/local_folders.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "models/json_read.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace halvo {

namespace {

QStringList textsOf(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& v : value.toArray()) list << json::text(v);
  return list;
}

// Epoch milliseconds: absent reads as 0; anything else that is not a number, or a number beyond
// the 64-bit range of times, makes the element unreadable.
std::optional<QDateTime> timeOf(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return QDateTime::fromMSecsSinceEpoch(0);
  if (!value.isDouble()) return std::nullopt;
  const std::optional<qint64> ms = json::integer(value);
  if (!ms) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*ms);
}

QJsonArray arrayOf(const QStringList& list) { return QJsonArray::fromStringList(list); }

// Reads a stored JSON array element by element. `damaged` tells whether anything could not be
// read (text that is not a JSON array, or a skipped element).
template <typename T>
QList<T> readList(const QByteArray& text, bool* damaged) {
  QList<T> list;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    *damaged = true;
    return list;
  }
  for (const QJsonValue& element : doc.array()) {
    if (std::optional<T> item = T::fromJson(element)) {
      list << *item;
    } else {
      *damaged = true;
    }
  }
  return list;
}

template <typename T>
QByteArray writeList(const QList<T>& list) {
  QJsonArray array;
  for (const T& item : list) array.append(item.toJson());
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString asideSuffix(const QDateTime& now) {
  return QStringLiteral(".bad-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

}  // namespace

QJsonObject Topic::toJson() const {
  return QJsonObject{{"id", id},
                     {"name", name},
                     {"goal", goal},
                     {"keywords", arrayOf(keywords)},
                     {"appWhitelist", arrayOf(appWhitelist)},
                     {"createdAt", createdAt.toMSecsSinceEpoch()},
                     {"done", done}};
}

std::optional<Topic> Topic::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const std::optional<QDateTime> createdAt = timeOf(o.value("createdAt"));
  if (!createdAt) return std::nullopt;
  return Topic{json::text(o.value("id")),          json::text(o.value("name")),
               json::text(o.value("goal")),        textsOf(o.value("keywords")),
               textsOf(o.value("appWhitelist")),   *createdAt,
               o.value("done") == QJsonValue(true)};
}

Topic Topic::copyWith(bool isDone) const {
  Topic copy = *this;
  copy.done = isDone;
  return copy;
}

QJsonObject TopicMaterial::toJson() const {
  QJsonObject o{
      {"source", source}, {"app", app}, {"text", text}, {"at", at.toMSecsSinceEpoch()}, {"topicId", topicId}};
  if (!user.isEmpty()) o.insert("user", user);
  return o;
}

std::optional<TopicMaterial> TopicMaterial::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const std::optional<QDateTime> at = timeOf(o.value("at"));
  if (!at) return std::nullopt;
  const QJsonValue source = o.value("source");
  return TopicMaterial{source.isUndefined() ? QStringLiteral("clipboard") : json::text(source),
                       json::text(o.value("app")),
                       json::text(o.value("text")),
                       *at,
                       json::text(o.value("topicId")),
                       json::text(o.value("user"))};
}

QString TopicService::defaultMaterialsPath() {
  return QDir(localProductFolder()).filePath(QString::fromUtf8(kMaterialsFileName));
}

TopicService::TopicService(StorageService* storage, QString materialsPath, Clock* clock, QObject* parent)
    : DesktopTopicService(parent),
      storage_(storage),
      materialsPath_(std::move(materialsPath)),
      clock_(clock ? clock : Clock::system()),
      pool_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(1);  // writes reach the disk in order
}

TopicService::~TopicService() { pool_->waitForDone(); }

bool TopicService::keepFileAside() {
  const QString aside = materialsPath_ + asideSuffix(clock_->now());
  if (QFile::exists(aside) || QFile::copy(materialsPath_, aside)) {
    qWarning("topics: kept a damaged materials file aside");
    return true;
  }
  qWarning("topics: a damaged materials file could not be kept aside; it will not be overwritten");
  return false;
}

void TopicService::syncTopics() const {
  const QString key = userKey(*storage_, QString::fromUtf8(kTopicsKey));
  if (topicsKey_ == key) return;
  topicsKey_ = key;
  topics_.clear();
  const QString topicsText = readUserString(*storage_, QString::fromUtf8(kTopicsKey));
  if (topicsText.isEmpty()) return;
  bool damaged = false;
  topics_ = readList<Topic>(topicsText.toUtf8(), &damaged);
  if (damaged) {
    qWarning("topics: kept a damaged topic list aside");
    storage_->setString(key + asideSuffix(clock_->now()), topicsText);
  }
}

const QList<Topic>& TopicService::topics() const {
  syncTopics();
  return topics_;
}

void TopicService::load() {
  topicsKey_.reset();
  syncTopics();

  bool migrate = false;
  QFile file(materialsPath_);
  if (file.exists()) {
    if (file.open(QIODevice::ReadOnly)) {
      bool damaged = false;
      materials_ = readList<TopicMaterial>(file.readAll(), &damaged);
      if (damaged) materialsWritable_ = keepFileAside();
    } else {
      qWarning("topics: the materials file cannot be read; it will not be overwritten");
      materialsWritable_ = false;
    }
  } else {
    const QString legacy = storage_->getString(QString::fromUtf8(kLegacyMaterialsKey));
    if (!legacy.isEmpty()) {
      bool damaged = false;
      materials_ = readList<TopicMaterial>(legacy.toUtf8(), &damaged);
      migrate = !damaged;
      if (damaged) {
        qWarning("topics: kept a damaged material list aside");
        storage_->setString(QString::fromUtf8(kLegacyMaterialsKey) + asideSuffix(clock_->now()), legacy);
        migrate = true;
      }
    }
  }
  if (materials_.size() > kMaxMaterials) materials_.remove(0, materials_.size() - kMaxMaterials);
  emit changed();

  if (migrate) {
    // The legacy entry goes only once the file holds its materials.
    QPointer<TopicService> self(this);
    [](QPointer<TopicService> self) -> Task<> {
      if (!self) co_return;
      const bool ok = co_await self->saveMaterials();
      if (ok && self) co_await self->storage_->remove(QString::fromUtf8(kLegacyMaterialsKey));
    }(self);
  }
}

std::optional<Topic> TopicService::activeTopic() const {
  syncTopics();
  for (auto it = topics_.crbegin(); it != topics_.crend(); ++it) {
    if (!it->done) return *it;
  }
  return std::nullopt;
}

void TopicService::ingest(QString app, QString text) {
  const std::optional<Topic> topic = activeTopic();
  if (!topic) return;
  // A copy belongs to the account signed in when it was made; with nobody signed in it is not kept.
  const QString user = currentUser ? currentUser() : QString();
  if (currentUser && user.isEmpty()) return;
  if (text.trimmed().isEmpty()) return;
  if (!topic->appWhitelist.isEmpty() && !topic->appWhitelist.contains(app.toLower())) return;
  if (!topic->keywords.isEmpty()) {
    const QString lower = text.toLower();
    const bool matches = std::any_of(topic->keywords.begin(), topic->keywords.end(), [&](const QString& k) {
      return !k.isEmpty() && lower.contains(k.toLower());
    });
    if (!matches) return;
  }
  materials_.append(TopicMaterial{QStringLiteral("clipboard"), app, text.left(kMaxTextLength), clock_->now(),
                                  topic->id, user});
  if (materials_.size() > kMaxMaterials) materials_.remove(0, materials_.size() - kMaxMaterials);
  emit changed();
  saveMaterials();
}

Task<Topic> TopicService::createTopic(QString name, QString goal, QStringList keywords, QStringList apps) {
  const QDateTime now = clock_->now();
  Topic topic;
  topic.id = QStringLiteral("tp_") + QString::number(now.toMSecsSinceEpoch());
  topic.name = name.trimmed();
  topic.goal = goal.trimmed();
  for (const QString& k : keywords) {
    if (!k.trimmed().isEmpty()) topic.keywords << k.trimmed();
  }
  for (const QString& a : apps) {
    if (!a.trimmed().isEmpty()) topic.appWhitelist << a.trimmed().toLower();
  }
  topic.createdAt = now;
  syncTopics();
  topics_.append(topic);
  QPointer<TopicService> self(this);
  co_await saveAll();
  if (self) emit changed();
  co_return topic;
}

Task<> TopicService::updateTopic(Topic topic) {
  syncTopics();
  auto it = std::find_if(topics_.begin(), topics_.end(), [&](const Topic& t) { return t.id == topic.id; });
  if (it == topics_.end()) co_return;
  *it = topic;
  QPointer<TopicService> self(this);
  co_await saveAll();
  if (self) emit changed();
}

Task<> TopicService::deleteTopic(QString id) {
  syncTopics();
  topics_.removeIf([&](const Topic& t) { return t.id == id; });
  // The materials were gathered for this topic only; they go with it.
  materials_.removeIf([&](const TopicMaterial& m) { return m.topicId == id; });
  QPointer<TopicService> self(this);
  co_await saveAll();
  if (self) emit changed();
}

QList<TopicMaterial> TopicService::materialsFor(const QString& id) const {
  // Another account's copies are never shown; materials kept before they carried an owner are.
  const QString user = currentUser ? currentUser() : QString();
  QList<TopicMaterial> list;
  for (const TopicMaterial& m : materials_) {
    if (m.topicId == id && (m.user.isEmpty() || m.user == user)) list << m;
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const TopicMaterial& a, const TopicMaterial& b) { return a.at > b.at; });
  return list;
}

Task<bool> TopicService::saveAll() {
  QPointer<TopicService> self(this);
  syncTopics();
  const bool topicsOk = co_await storage_->setString(*topicsKey_, QString::fromUtf8(writeList(topics_)));
  if (!self) co_return false;
  const bool materialsOk = co_await saveMaterials();
  co_return topicsOk&& materialsOk;
}

Task<bool> TopicService::saveMaterials() {
  if (!materialsWritable_) co_return false;
  const quint64 generation = ++generation_;
  if (!writeInFlight_) startMaterialsWrite();
  QPointer<TopicService> self(this);
  while (self && writtenGeneration_ < generation) co_await awaitSignal(this, &TopicService::materialsWritten);
  co_return self&& lastWriteOk_;
}

void TopicService::startMaterialsWrite() {
  writeInFlight_ = true;
  const quint64 generation = generation_;
  const QList<TopicMaterial> snapshot = materials_;  // shared, copied only if changed meanwhile
  const QString path = materialsPath_;
  // Serialised on the worker too: up to a few megabytes of JSON stay off the event loop.
  pool_->start([this, generation, snapshot, path] {
    QString error;
    const bool ok = StorageService::writeFile(path, writeList(snapshot), &error);
    if (!ok) qWarning("topics: writing the materials failed: %s", qPrintable(error));
    // Queued to this object's thread; the destructor waits for the pool, so `this` is alive.
    QMetaObject::invokeMethod(
        this, [this, generation, ok] { onMaterialsWritten(generation, ok); }, Qt::QueuedConnection);
  });
}

void TopicService::onMaterialsWritten(quint64 generation, bool ok) {
  writeInFlight_ = false;
  writtenGeneration_ = generation;
  lastWriteOk_ = ok;
  // Later changes wait for one more write of the whole current list.
  if (writtenGeneration_ < generation_) startMaterialsWrite();
  emit materialsWritten(generation, ok);
}

}  // namespace halvo
