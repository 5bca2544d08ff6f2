#include "features/todo/todo_ext.h"

#include <QSet>

#include <cmath>

#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "features/todo/ordered_json.h"

namespace halvo::todo {

namespace {


// A focus member: a number cut toward zero, the default when missing or null, none (unreadable)
// for any other kind.
std::optional<int> focusOf(const OrderedJson* v, int fallback) {
  if (!v || v->isNull()) return fallback;
  if (!v->isNumber()) return std::nullopt;
  const double t = std::trunc(v->number);
  if (t > 2147483647.0 || t < -2147483648.0) return std::nullopt;
  return int(t);
}

}  // namespace

OrderedJson TodoStep::toJson() const {
  OrderedJson o;
  o.kind = OrderedJson::Kind::Object;
  o.members.append({QString::fromUtf8("text"), OrderedJson::ofString(text)});
  o.members.append({QString::fromUtf8("done"), OrderedJson::ofBool(done)});
  return o;
}

std::optional<TodoExt> TodoExt::fromJson(const OrderedJson& object) {
  TodoExt ext;
  if (const OrderedJson* d = object.member(QString::fromUtf8("ddl"))) ext.ddl = d->text();
  if (const OrderedJson* s = object.member(QString::fromUtf8("steps")); s && !s->isNull()) {
    if (!s->isArray()) return std::nullopt;
    for (const OrderedJson& item : s->items) {
      if (!item.isObject()) continue;
      TodoStep step;
      if (const OrderedJson* t = item.member(QString::fromUtf8("text"))) step.text = t->text();
      const OrderedJson* done = item.member(QString::fromUtf8("done"));
      step.done = done && done->kind == OrderedJson::Kind::Bool && done->boolean;
      ext.steps.append(step);
    }
  }
  const auto minutes = focusOf(object.member(QString::fromUtf8("focus_minutes")), 0);
  const auto target = focusOf(object.member(QString::fromUtf8("focus_target")), kDefaultFocusTarget);
  if (!minutes || !target) return std::nullopt;
  ext.focusMinutes = *minutes;
  ext.focusTarget = *target;
  if (const OrderedJson* p = object.member(QString::fromUtf8("priority")); p && !p->isNull())
    ext.priority = p->text();
  return ext;
}

OrderedJson TodoExt::toJson() const {
  OrderedJson o;
  o.kind = OrderedJson::Kind::Object;
  OrderedJson list;
  list.kind = OrderedJson::Kind::Array;
  for (const TodoStep& s : steps) list.items.append(s.toJson());
  o.members.append({QString::fromUtf8("ddl"), OrderedJson::ofString(ddl)});
  o.members.append({QString::fromUtf8("steps"), list});
  o.members.append({QString::fromUtf8("focus_minutes"), OrderedJson::ofInt(focusMinutes)});
  o.members.append({QString::fromUtf8("focus_target"), OrderedJson::ofInt(focusTarget)});
  o.members.append({QString::fromUtf8("priority"), OrderedJson::ofString(priority)});
  return o;
}

int TodoExt::doneSteps() const {
  int n = 0;
  for (const TodoStep& s : steps) n += s.done ? 1 : 0;
  return n;
}

std::optional<double> TodoExt::stepRatio() const {
  if (steps.isEmpty()) return std::nullopt;
  return double(doneSteps()) / double(steps.size());
}

std::optional<QDateTime> TodoExt::ddlTime() const {
  if (!hasDdl()) return std::nullopt;
  QString s = ddl;
  if (s.size() == 16) s += QString::fromUtf8(":00");
  const qsizetype blank = s.indexOf(u' ');
  if (blank >= 0) s[blank] = u'T';
  if (s.contains(u'T')) {
    const QDateTime t = QDateTime::fromString(s, QString::fromUtf8("yyyy-MM-ddTHH:mm:ss"));
    if (!t.isValid()) return std::nullopt;
    return t;
  }
  const QDate d = QDate::fromString(s, QString::fromUtf8("yyyy-MM-dd"));
  if (!d.isValid()) return std::nullopt;
  return d.startOfDay();
}

bool TodoExt::overdue(const QDateTime& now) const {
  const auto t = ddlTime();
  return t && *t < now;
}

QString TodoExt::ddlText(const QDateTime& now) const {
  const auto t = ddlTime();
  if (!t) return u("未设截止");
  const qint64 diff = now.msecsTo(*t);
  const qint64 a = diff < 0 ? -diff : diff;
  const qint64 days = a / 86400000;
  const qint64 hours = (a / 3600000) % 24;
  const qint64 minutes = (a / 60000) % 60;
  QString body;
  if (days >= 1)
    body = QString::number(days) + u(" 天 ") + QString::number(hours) + u(" 小时");
  else if (hours >= 1)
    body = QString::number(hours) + u(" 小时 ") + QString::number(minutes) + u(" 分");
  else
    body = QString::number(minutes) + u(" 分");
  return (diff < 0 ? u("已超时 ") : u("还剩 ")) + body;
}

QString ddlOf(const QDateTime& picked) { return picked.toString(QString::fromUtf8("yyyy-MM-dd HH:mm")); }

TodoExtStore::TodoExtStore(StorageService* storage, QString moruId)
    : storage_(storage), moruId_(std::move(moruId)) {}

void TodoExtStore::load() {
  if (loaded_) return;
  loaded_ = true;
  const QString text = storage_ ? storage_->getString(key()) : QString();
  if (text.isEmpty()) return;
  ++decodes_;
  const auto doc = parseOrderedJson(text);
  if (!doc || !doc->isObject()) {
    unreadable_ = text;
    return;
  }
  QStringList order;
  QHash<QString, TodoExt> map;
  for (const auto& [id, value] : doc->members) {
    if (!value.isObject()) continue;
    const auto ext = TodoExt::fromJson(value);
    if (!ext) {
      unreadable_ = text;
      return;
    }
    if (!map.contains(id)) order.append(id);
    map.insert(id, *ext);
  }
  order_ = order;
  map_ = map;
}

TodoExt TodoExtStore::of(const QString& id) {
  load();
  return map_.value(id, TodoExt{});
}

void TodoExtStore::reread() {
  order_.clear();
  map_.clear();
  unreadable_.clear();
  loaded_ = false;
  load();
}

Task<> TodoExtStore::write() {
  if (!storage_) co_return;
  // An unreadable value is replaced now: keep it aside first so nothing the user had is lost.
  if (!unreadable_.isEmpty()) {
    storage_->setString(damagedKey(), unreadable_);
    unreadable_.clear();
  }
  OrderedJson object;
  object.kind = OrderedJson::Kind::Object;
  for (const QString& id : order_) object.members.append({id, map_.value(id).toJson()});
  co_await storage_->setString(key(), object.dump());
}

Task<> TodoExtStore::save(QString id, TodoExt ext) {
  reread();
  if (!map_.contains(id)) order_.append(id);
  map_.insert(id, std::move(ext));
  co_await write();
}

Task<> TodoExtStore::remove(QString id) {
  reread();
  if (!map_.contains(id)) co_return;
  map_.remove(id);
  order_.removeAll(id);
  co_await write();
}

Task<> TodoExtStore::prune(QStringList ids) {
  reread();
  const QSet<QString> keep(ids.begin(), ids.end());
  const qsizetype before = order_.size();
  QStringList kept;
  for (const QString& id : order_) {
    if (keep.contains(id))
      kept.append(id);
    else
      map_.remove(id);
  }
  order_ = kept;
  if (order_.size() == before) co_return;
  co_await write();
}

}  // namespace halvo::todo
