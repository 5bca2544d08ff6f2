// Topics (专题): goals the user sets for a stretch of work, with keywords and, optionally, the
// programs to watch. While a topic is open every copied text that matches it is gathered as a
// material of that topic.
//
// The topics live in the preferences store ("desktop_topics_v1"), one list per account (the key
// followed by the user's number, core/storage/user_keys.h), read again when another account is
// signed in: one account's goals never show under another's. The materials are copied texts,
// so they stay on this machine: a JSON file in the local application-data folder (never the
// roaming one), written atomically on a worker thread, coalesced so that a burst of copies writes
// the file once or twice. Deleting a topic deletes its materials. An element that cannot be read
// is skipped, not fatal; whenever something was skipped the stored text is first kept aside
// (a ".bad-<time>" copy of the file, a "<key>.bad-<time>" preferences entry) so nothing is lost.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "desktop/services/desktop_topic_service.h"

namespace halvo {

class Clock;
class StorageService;

struct Topic {
  QString id;  // "tp_" + creation time in epoch milliseconds
  QString name;
  QString goal;
  QStringList keywords;      // empty: every text matches
  QStringList appWhitelist;  // lower-case process names; empty: every program matches
  QDateTime createdAt;
  bool done = false;

  QJsonObject toJson() const;
  // None for an element that is not an object or whose time is not a number.
  static std::optional<Topic> fromJson(const QJsonValue& value);
  Topic copyWith(bool done) const;
  bool operator==(const Topic&) const = default;
};

struct TopicMaterial {
  QString source;  // "clipboard" or "screenshot"
  QString app;     // as reported, case kept; may be empty
  QString text;    // at most 2,000 UTF-16 units
  QDateTime at;
  QString topicId;
  QString user;  // the account signed in when it was copied ("" in files from before owners)

  QJsonObject toJson() const;
  static std::optional<TopicMaterial> fromJson(const QJsonValue& value);
  bool operator==(const TopicMaterial&) const = default;
};

class TopicService : public DesktopTopicService {
  Q_OBJECT

public:
  static constexpr const char* kTopicsKey = "desktop_topics_v1";
  // Where materials were kept before they moved to their own file; read once and removed.
  static constexpr const char* kLegacyMaterialsKey = "desktop_topic_materials_v1";
  static constexpr const char* kMaterialsFileName = "topic_materials.json";
  static constexpr int kMaxMaterials = 2000;
  static constexpr int kMaxTextLength = 2000;

  static QString defaultMaterialsPath();

  explicit TopicService(StorageService* storage, QString materialsPath = defaultMaterialsPath(),
                        Clock* clock = nullptr, QObject* parent = nullptr);
  ~TopicService() override;  // waits for a write in flight

  // The signed-in user, "" while nobody is; unset: one anonymous owner. Copies are kept and shown
  // only for their owner.
  std::function<QString()> currentUser;

  void load() override;
  // The signed-in account's open topic (the newest not done).
  std::optional<Topic> activeTopic() const;
  void ingest(QString app, QString text) override;
  Task<Topic> createTopic(QString name, QString goal, QStringList keywords, QStringList apps);
  Task<> updateTopic(Topic topic);
  Task<> deleteTopic(QString id);
  // The materials of a topic the signed-in user may see, newest first.
  QList<TopicMaterial> materialsFor(const QString& id) const;

  // The signed-in account's topics.
  const QList<Topic>& topics() const;
  const QList<TopicMaterial>& materials() const { return materials_; }
  QString materialsPath() const { return materialsPath_; }
  Task<> save() override { co_await saveAll(); }
  // Writes both lists; true when both reached the disk.
  Task<bool> saveAll();

signals:
  void materialsWritten(quint64 generation, bool ok);  // progress of background writes

private:
  Task<bool> saveMaterials();
  void startMaterialsWrite();
  void onMaterialsWritten(quint64 generation, bool ok);
  bool keepFileAside();

  // Reads the topic list again when the account (its store key) changed since it was read.
  void syncTopics() const;

  StorageService* storage_;
  QString materialsPath_;
  Clock* clock_;
  mutable QList<Topic> topics_;
  mutable std::optional<QString> topicsKey_;  // the key topics_ was read from
  QList<TopicMaterial> materials_;
  // Writing the file is refused when a damaged file could not be kept aside.
  bool materialsWritable_ = true;
  bool writeInFlight_ = false;
  quint64 generation_ = 0;
  quint64 writtenGeneration_ = 0;
  bool lastWriteOk_ = true;
  std::unique_ptr<QThreadPool> pool_;
};

}  // namespace halvo
