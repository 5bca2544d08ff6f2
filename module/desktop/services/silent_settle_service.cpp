#include "desktop/services/silent_settle_service.h"

#include "core/platform/clock.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/waiting_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <array>

namespace halvo {

namespace {

// Courtesy replies that say nothing on their own, in the order they are removed.
const std::array<const char*, 23>& courtesyPhrases() {
  static const std::array<const char*, 23> phrases{
      "好的", "好",    "收到", "谢谢", "多谢", "ok",   "okay", "thank you", "thanks", "嗯",   "嗯嗯", "在吗",
      "你好", "hello", "hi",   "test", "测试", "是的", "对的", "可以",      "没问题", "稍等", "马上"};
  return phrases;
}

constexpr int kMinLength = 8;
constexpr int kPlainKeepAbove = 14;
constexpr int kCodeMin = 12;
constexpr int kCodeMax = 80;

bool isCjk(QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5; }
bool isLatin(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString withoutChars(QString text, const QString& chars) {
  text.removeIf([&](QChar c) { return chars.contains(c); });
  return text;
}

QString withoutSpace(QString text) {
  text.removeIf([](QChar c) { return c.isSpace(); });
  return text;
}

QString periodOf(int hour) {
  if (hour <= 4) return QStringLiteral("凌晨");
  if (hour <= 10) return QStringLiteral("上午");
  if (hour <= 12) return QStringLiteral("中午");
  if (hour <= 17) return QStringLiteral("下午");
  return QStringLiteral("晚上");
}

QJsonArray itemsJson(const QList<SettleItem>& items, const QString& user) {
  QJsonArray array;
  for (const SettleItem& item : items) {
    if (item.user != user) continue;
    array.append(QJsonObject{{QStringLiteral("text"), item.text},
                             {QStringLiteral("time"), item.time.toMSecsSinceEpoch()},
                             {QStringLiteral("app"), item.app}});
  }
  return array;
}

// The readable items of a stored list; an element without a text or a time is skipped.
QList<SettleItem> itemsOf(const QJsonValue& value, const QString& user) {
  QList<SettleItem> items;
  for (const QJsonValue& element : value.toArray()) {
    const QJsonObject o = element.toObject();
    const QString text = o.value(QStringLiteral("text")).toString();
    const QJsonValue time = o.value(QStringLiteral("time"));
    if (text.isEmpty() || !time.isDouble()) continue;
    const double ms = time.toDouble();
    if (!(ms >= 0 && ms < 1e15)) continue;
    items.append(SettleItem{text, QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)),
                            o.value(QStringLiteral("app")).toString(), user});
  }
  return items;
}

bool sameItem(const SettleItem& a, const SettleItem& b) { return a.text == b.text && a.time == b.time; }

}  // namespace

SilentSettleService::SilentSettleService(DesktopSettings* settings, Clock* clock, QObject* parent)
    : DesktopSettleService(parent), settings_(settings), clock_(clock ? clock : Clock::system()) {}

SilentSettleService::~SilentSettleService() = default;

void SilentSettleService::start() {
  timer_.reset();
  timer_ = clock_->startPeriodic(std::chrono::milliseconds(kCheckIntervalMs), [this] { flushIfDue(); });
}

std::optional<QString> SilentSettleService::qualityClean(const QString& text) {
  QString s = text;
  s.remove(QChar(0x0000)).remove(QChar(0x200B)).remove(QChar(0xFEFF));
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

  QStringList lines;
  for (QString line : s.trimmed().split(QLatin1Char('\n'))) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    if (!line.trimmed().isEmpty()) lines << line;
  }
  const QString cleaned = lines.join(QLatin1Char('\n')).trimmed();
  const qsizetype n = cleaned.size();
  if (n < kMinLength) return std::nullopt;

  bool onlyNumeric = true;
  bool hasLetter = false;
  bool hasCjk = false;
  bool hasDigit = false;
  bool hasBreak = false;
  for (QChar c : cleaned) {
    if (!(isDigit(c) || c.isSpace() || QStringLiteral("-+/:.").contains(c))) onlyNumeric = false;
    hasLetter = hasLetter || isLatin(c);
    hasCjk = hasCjk || isCjk(c);
    hasDigit = hasDigit || isDigit(c);
    hasBreak = hasBreak || c == u' ' || c == u'\n';
  }
  if (onlyNumeric) return std::nullopt;
  if (!hasLetter && !hasCjk) return std::nullopt;
  // Tracking numbers, order ids, keys: one token of digits and letters.
  if (!hasBreak && hasDigit && !hasCjk && n >= kCodeMin && n <= kCodeMax) return std::nullopt;

  const QString lower = cleaned.toLower();
  for (const char* phrase : courtesyPhrases()) {
    if (lower == QString::fromUtf8(phrase)) return std::nullopt;
  }
  if (n > kPlainKeepAbove) return cleaned;

  QString rest = cleaned;
  for (const char* phrase : courtesyPhrases()) rest.remove(QString::fromUtf8(phrase));
  rest = withoutSpace(withoutChars(rest, QStringLiteral("，。！？、,.!?~～")));
  if (rest.isEmpty()) return std::nullopt;
  return cleaned;
}

QString SilentSettleService::norm(const QString& text) {
  return withoutSpace(
      withoutChars(text.toLower(), QStringLiteral("，。！？、,.!?；;：:\"“”'‘’()（）[]【】")));
}

bool SilentSettleService::isDup(const QString& cleaned) const {
  if (queue_.isEmpty()) return false;
  const QString a = norm(cleaned);
  for (qsizetype i = std::max<qsizetype>(0, queue_.size() - kDupWindow); i < queue_.size(); ++i) {
    const QString b = norm(queue_.at(i).text);
    if (a == b) return true;
    if (a.size() > kMinLength && b.size() > kMinLength) {
      const QString& longer = a.size() >= b.size() ? a : b;
      const QString& shorter = a.size() >= b.size() ? b : a;
      if (longer.contains(shorter) && double(shorter.size()) / double(longer.size()) > kDupRatio) return true;
    }
  }
  return false;
}

void SilentSettleService::trimToCap() {
  if (queue_.size() <= kMaxQueue) return;
  const qsizetype dropped = queue_.size() - kMaxQueue;
  queue_.remove(0, dropped);
  qWarning("settle: queue full, dropped the %lld oldest items", static_cast<long long>(dropped));
}

bool SilentSettleService::offer(QString text, QString app) {
  if (!settings_->silentSettle()) return false;
  // A text copied while nobody is signed in belongs to no account: it is never saved for whoever
  // signs in next.
  const QString user = owner();
  if (currentUser && user.isEmpty()) return false;
  if (store_ && user != loadedFor_) userChanged();
  const std::optional<QString> cleaned = qualityClean(text);
  if (!cleaned || isDup(*cleaned)) return false;
  queue_.append(SettleItem{*cleaned, clock_->now(), app.trimmed(), user});
  trimToCap();
  // On disk before anything else happens: the program may be ended at any moment from here.
  persist();
  // After a failed save the batch waits for the due check instead of retrying on every offer.
  if (queue_.size() >= kFlushAtItems && !retryPending_) flush();
  emit changed();
  return true;
}

Task<> SilentSettleService::flushIfDue() {
  if (queue_.isEmpty()) co_return;
  const QDateTime dueAt = queue_.first().time.addSecs(kDueAfterMinutes * 60);
  if (retryPending_ || clock_->now() >= dueAt) co_await flush();
}

void SilentSettleService::userChanged() {
  const QString user = owner();
  const qsizetype before = queue_.size();
  // The previous user's items leave memory only: their own file keeps them for their next sign-in.
  queue_.removeIf([&](const SettleItem& item) { return item.user != user; });
  if (queue_.size() != before) {
    qInfo("settle: the user changed; put away the %lld items of the previous one",
          static_cast<long long>(before - queue_.size()));
    retryPending_ = false;
    emit changed();
  }
  if (!store_ || user == loadedFor_) return;
  // Batches still on their way stay known (their answer comes to this process whoever is signed
  // in then); only the loaded user's are written to the file.
  loadedFor_ = user;
  if (!user.isEmpty()) restore(user);
}

void SilentSettleService::persist() {
  if (!store_ || loadedFor_.isEmpty()) return;
  QJsonObject content;
  const QJsonArray items = itemsJson(queue_, loadedFor_);
  if (!items.isEmpty()) content.insert(QStringLiteral("items"), items);
  QJsonArray sending;
  for (const Sending& batch : std::as_const(sending_))
    if (batch.user == loadedFor_)
      sending.append(QJsonObject{{QStringLiteral("id"), batch.id},
                               {QStringLiteral("items"), itemsJson(batch.items, loadedFor_)}});
  if (!sending.isEmpty()) content.insert(QStringLiteral("sending"), sending);
  if (!store_->save(loadedFor_, QString::fromUtf8(kStorePart), content))
    qWarning("settle: the waiting texts could not be written to disk");
}

void SilentSettleService::restore(const QString& user) {
  const QJsonObject kept = store_->load(user, QString::fromUtf8(kStorePart));
  if (kept.isEmpty()) return;
  QList<SettleItem> restored = itemsOf(kept.value(QStringLiteral("items")), user);
  // A batch that was on its way when the program ended may be in the diary already: it is never
  // sent again by itself. Without anyone to hand it to, it waits like a batch the service refused.
  for (const QJsonValue& entry : kept.value(QStringLiteral("sending")).toArray()) {
    // A batch this process still has on its way (the same user signed out and in again while it
    // went): its answer is still to come and ends it, saved or back in the queue. Handing it to
    // the user as well would offer a saved batch again, or send a failed one twice.
    const QString id = entry.toObject().value(QStringLiteral("id")).toString();
    if (std::any_of(sending_.begin(), sending_.end(),
                    [&](const Sending& batch) { return batch.id == id && batch.user == user; }))
      continue;
    const QList<SettleItem> items = itemsOf(entry.toObject().value(QStringLiteral("items")), user);
    const std::optional<SettleDraft> draft = buildDraft(items);
    if (!draft) continue;
    if (onUnanswered) {
      qInfo("settle: a batch was on its way when the program ended; handed on for the user to decide");
      onUnanswered(*draft);
    } else {
      restored = items + restored;
    }
  }
  qsizetype added = 0;
  for (qsizetype i = restored.size() - 1; i >= 0; --i) {
    const SettleItem& item = restored.at(i);
    if (std::any_of(queue_.begin(), queue_.end(), [&](const SettleItem& q) { return sameItem(q, item); }))
      continue;
    queue_.prepend(item);
    ++added;
  }
  std::stable_sort(queue_.begin(), queue_.end(),
                   [](const SettleItem& a, const SettleItem& b) { return a.time < b.time; });
  trimToCap();
  persist();
  if (added == 0) return;
  qInfo("settle: took up %lld waiting texts kept on disk", static_cast<long long>(added));
  emit changed();
  // Kept from a run that ended before it could send them: they go now.
  flush();
}

void SilentSettleService::endSending(const QString& user, const QString& id,
                                     const QList<SettleItem>& putBack) {
  sending_.removeIf([&](const Sending& batch) { return batch.id == id; });
  if (user == loadedFor_ || !store_) {
    if (!putBack.isEmpty()) {
      queue_ = putBack + queue_;
      trimToCap();
    }
    persist();
    return;
  }
  store_->update(user, QString::fromUtf8(kStorePart), [&](QJsonObject& content) {
    QJsonArray sending;
    for (const QJsonValue& entry : content.value(QStringLiteral("sending")).toArray())
      if (entry.toObject().value(QStringLiteral("id")).toString() != id) sending.append(entry);
    if (sending.isEmpty()) {
      content.remove(QStringLiteral("sending"));
    } else {
      content.insert(QStringLiteral("sending"), sending);
    }
    if (putBack.isEmpty()) return;
    QJsonArray items = itemsJson(putBack, user);
    for (const QJsonValue& item : content.value(QStringLiteral("items")).toArray()) items.append(item);
    content.insert(QStringLiteral("items"), items);
  });
}

Task<> SilentSettleService::flush() {
  if (queue_.isEmpty() || !submit) co_return;
  const QString user = owner();
  if (currentUser && user.isEmpty()) co_return;  // held until its owner is signed in
  userChanged();
  if (queue_.isEmpty()) co_return;
  const QList<SettleItem> batch = queue_;
  queue_.clear();
  const QString sendingId = QString::number(clock_->nowMs()) + QLatin1Char('-') + QString::number(++sendSeq_);
  if (store_ && user == loadedFor_) sending_.append(Sending{sendingId, user, batch});
  // Marked as on its way before it goes: after a crash from here on it may have been saved.
  persist();
  emit changed();

  const std::optional<SettleDraft> draft = buildDraft(batch);
  QPointer<SilentSettleService> self(this);
  QString id;
  bool unanswered = false;
  try {
    id = co_await submit(*draft);
  } catch (const SettleUnanswered& e) {
    qWarning("settle: a batch got no answer: %s", e.what());
    unanswered = true;
  } catch (const std::exception& e) {
    qWarning("settle: saving a batch failed: %s", e.what());
  } catch (...) {
    qWarning("settle: saving a batch failed");
  }
  if (!self) co_return;
  if (!id.isEmpty()) {
    retryPending_ = false;
    endSending(user, sendingId, {});
    if (onSaved) onSaved(draft->count);
    co_return;
  }
  // The entry may exist already: sending the batch again could save it twice, so it goes to
  // whoever lets the user decide (without one it goes back like any failed batch).
  if (unanswered && onUnanswered) {
    if (owner() != user) {
      // Its owner signed out meanwhile: it stays in their file as a batch on its way and is
      // handed on at their next sign-in.
      qInfo("settle: a batch got no answer after its user signed out; kept for them");
      sending_.removeIf([&](const Sending& batch) { return batch.id == sendingId; });
      co_return;
    }
    retryPending_ = false;
    onUnanswered(*draft);
    endSending(user, sendingId, {});
    co_return;
  }
  if (owner() != user) {
    if (!store_) {
      qInfo("settle: a batch failed after its user signed out; dropped");
      co_return;
    }
    // Back into its owner's file, for their next sign-in.
    qInfo("settle: a batch failed after its user signed out; kept for them");
    endSending(user, sendingId, batch);
    co_return;
  }
  endSending(user, sendingId, batch);
  retryPending_ = true;
  emit changed();
}

QString SilentSettleService::titleOf(const QDateTime& first, const QDateTime& last) {
  const QDate day = first.date();
  const QString dayPart = QStringLiteral("%1月%2日").arg(day.month()).arg(day.day());
  const QString from = periodOf(first.time().hour());
  const QString to = periodOf(last.time().hour());
  if (from == to) return dayPart + from + QStringLiteral("的记录");
  return dayPart + from + QStringLiteral("到") + to + QStringLiteral("的记录");
}

std::optional<SettleDraft> SilentSettleService::buildDraft(QList<SettleItem> items) {
  if (items.isEmpty()) return std::nullopt;
  std::stable_sort(items.begin(), items.end(),
                   [](const SettleItem& a, const SettleItem& b) { return a.time < b.time; });
  QString content;
  QString currentApp;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const SettleItem& item = items.at(i);
    const QString app = item.app.trimmed();
    if (!app.isEmpty() && app != currentApp) {
      if (i > 0) content += QLatin1Char('\n');
      content += QStringLiteral("○ ") + app + QLatin1Char('\n');
      currentApp = app;
    }
    content +=
        item.time.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + item.text + QLatin1Char('\n');
  }
  return SettleDraft{titleOf(items.first().time, items.last().time), content.trimmed(),
                     QString::fromUtf8(kTags), static_cast<int>(items.size()), items.first().user};
}

}  // namespace halvo
