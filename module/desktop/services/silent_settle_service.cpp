#include "desktop/services/silent_settle_service.h"

#include "core/platform/clock.h"
#include "desktop/desktop_settings.h"

#include <QDebug>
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
  const std::optional<QString> cleaned = qualityClean(text);
  if (!cleaned || isDup(*cleaned)) return false;
  queue_.append(SettleItem{*cleaned, clock_->now(), app.trimmed(), user});
  trimToCap();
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
  queue_.removeIf([&](const SettleItem& item) { return item.user != user; });
  if (queue_.size() == before) return;
  qInfo("settle: the user changed; dropped the %lld items of the previous one",
        static_cast<long long>(before - queue_.size()));
  retryPending_ = false;
  emit changed();
}

Task<> SilentSettleService::flush() {
  if (queue_.isEmpty() || !submit) co_return;
  const QString user = owner();
  if (currentUser && user.isEmpty()) co_return;  // held until its owner is signed in
  userChanged();
  if (queue_.isEmpty()) co_return;
  const QList<SettleItem> batch = queue_;
  queue_.clear();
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
    if (onSaved) onSaved(draft->count);
    co_return;
  }
  // The entry may exist already: sending the batch again could save it twice, so it goes to
  // whoever lets the user decide (without one it goes back like any failed batch).
  if (unanswered && onUnanswered) {
    retryPending_ = false;
    onUnanswered(*draft);
    co_return;
  }
  if (owner() != user) {
    qInfo("settle: a batch failed after its user signed out; dropped");
    co_return;
  }
  queue_ = batch + queue_;
  trimToCap();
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
