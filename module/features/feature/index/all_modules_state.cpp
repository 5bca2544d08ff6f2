#include "features/feature/index/all_modules_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "models/json_read.h"

namespace halvo::feature {

using design::QuickModule;
using design::QuickModules;

namespace {
QString storeKey() { return QString::fromLatin1(QuickModules::kStoreKey); }
}  // namespace

const QStringList& AllModulesPageState::groups() {
  static const QStringList list{u("记录"), u("洞察"), u("工具"), u("社区"), u("共建"), u("我")};
  return list;
}

QString AllModulesPageState::glyphKind(const QString& id) {
  static const QHash<QString, QString> kinds{
      {"diary", "diary"},       {"ledger", "ledger"},   {"todo", "todo"},        {"screen_diary", "screen"},
      {"growth", "growth"},     {"review", "review"},   {"folders", "folder"},   {"answer_book", "answer"},
      {"tag_guide", "tag"},     {"timer", "timer"},     {"appearance", "theme"}, {"scan_login", "scan"},
      {"harbor", "harbor"},     {"profile", "profile"}, {"messages", "message"}, {"message_center", "notify"},
      {"feedback", "feedback"}, {"report", "report"},   {"contact", "contact"},  {"about", "about"},
  };
  return kinds.value(id, QStringLiteral("feature"));
}

QStringList AllModulesPageState::decodeIds(const QString& stored) {
  QStringList ids;
  if (stored.isEmpty()) return ids;
  const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
  if (!doc.isArray()) return ids;
  for (const QJsonValue& v : doc.array()) {
    const QString id = json::text(v);
    if (!id.isEmpty()) ids << id;
  }
  return ids;
}

AllModulesPageState::AllModulesPageState(StorageService* storage, Clock* clock, QObject* parent)
    : QObject(parent),
      search(new design::TextController(QString(), this)),
      storage_(storage),
      clock_(clock ? clock : Clock::system()) {
  connect(search, &design::TextController::textChanged, this, &AllModulesPageState::changed);
}

AllModulesPageState::~AllModulesPageState() = default;

void AllModulesPageState::loadStarred() {
  starred = decodeIds(storage_ ? readUserString(*storage_, storeKey()) : QString());
  emit changed();
}

void AllModulesPageState::toggleStar(const QuickModule& module) {
  if (haptic) haptic();
  const bool was = starred.contains(module.id);
  QStringList next = starred;
  next.removeAll(module.id);
  if (!was) next << module.id;
  starred = next;
  bannerText =
      was ? u("已从首页移除「") + module.title + u("」") : u("已把「") + module.title + u("」放到首页");
  bannerShown = true;
  if (storage_)
    (void)storage_->setString(
        userKey(*storage_, storeKey()),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(next)).toJson(QJsonDocument::Compact)));
  // Each tap hides the banner on its own schedule; a later tap does not postpone it.
  const int key = ++nextHide_;
  hides_[key] = startOneShot(*clock_, std::chrono::milliseconds(kBannerMs), [this, key] {
    bannerShown = false;
    emit changed();
    // Its timer goes once it has fired (not from inside its own tick).
    QMetaObject::invokeMethod(
        this, [this, key] { hides_.erase(key); }, Qt::QueuedConnection);
  });
  emit changed();
}

QString AllModulesPageState::query() const { return search->text().trimmed().toLower(); }

bool AllModulesPageState::matches(const QuickModule& m, const QString& q) const {
  return q.isEmpty() || m.title.toLower().contains(q);
}

QList<QuickModule> AllModulesPageState::groupVisible(const QString& group) const {
  const QString q = query();
  QList<QuickModule> out;
  for (const QuickModule& m : QuickModules::byGroup(group))
    if (matches(m, q)) out << m;
  return out;
}

QList<QuickModule> AllModulesPageState::searchResults() const {
  const QString q = query();
  QList<QuickModule> out;
  for (const QuickModule& m : QuickModules::enabledList())
    if (matches(m, q)) out << m;
  return out;
}

}  // namespace halvo::feature
