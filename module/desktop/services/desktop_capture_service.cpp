#include "desktop/services/desktop_capture_service.h"

#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "features/ledger/ledger_common.h"
#include "models/json_read.h"
#include "services/auth_service.h"

#include <cmath>

namespace halvo {

namespace {

bool isList(const QJsonValue& v) { return v.isArray(); }

}  // namespace

DesktopCaptureService::DesktopCaptureService(Api* api, AuthService* auth, Clock* clock, QObject* parent)
    : QObject(parent), api_(api), auth_(auth), clock_(clock ? clock : Clock::system()) {}

QString DesktopCaptureService::moruId() const { return auth_ ? auth_->moruId() : QString(); }

bool DesktopCaptureService::canWrite() const { return !moruId().isEmpty(); }

QString DesktopCaptureService::now() const {
  return clock_->now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

int DesktopCaptureService::count(const QString& text) {
  int n = 0;
  for (const QChar c : text) {
    if (!c.isSpace()) ++n;
  }
  return n;
}

std::optional<qint64> DesktopCaptureService::centsOf(double amount) {
  if (!std::isfinite(amount) || amount <= 0 || amount * 100.0 > static_cast<double>(kMaxCents))
    return std::nullopt;
  // Rounded on the shortest decimal text of the number, which is what the user typed: 1234.005
  // is 1234.00499... in binary and would lose its half cent if multiplied out.
  const QString decimal = QString::number(amount, 'g', 15);
  if (decimal.contains(QLatin1Char('e'))) return std::nullopt;  // far below a cent
  const qsizetype dot = decimal.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? decimal : decimal.left(dot);
  const QString fraction = (dot < 0 ? QString() : decimal.mid(dot + 1)) + QStringLiteral("000");
  qint64 cents = whole.toLongLong() * 100 + fraction.left(2).toLongLong();
  if (fraction.at(2) >= QLatin1Char('5')) ++cents;
  if (cents < 1) return std::nullopt;
  return cents;
}

QString DesktopCaptureService::amountText(qint64 cents) { return ledger::LedgerCommon::yuan(cents); }

Task<CaptureOutcome> DesktopCaptureService::saveDiary(QString text, QString mood) {
  const QString content = text.trimmed();
  if (content.isEmpty()) co_return CaptureOutcome::refused(QString::fromUtf8(kEmpty));
  const QString user = moruId();
  if (user.isEmpty()) co_return CaptureOutcome::refused(QString::fromUtf8(kSignedOut));
  try {
    co_await api_->submitDiaryV2(user, content, mood, QString(), QString(), true, QString());
    co_return CaptureOutcome::saved(QString::fromUtf8("已存入手记 · ") + QString::number(count(content)) +
                                    QString::fromUtf8(" 字"));
  } catch (const ApiException& e) {
    co_return CaptureOutcome::refused(e.message());
  } catch (const std::exception&) {
    co_return CaptureOutcome::refused(QString::fromUtf8("手记保存失败"));
  }
}

Task<CaptureOutcome> DesktopCaptureService::saveTodo(QString text) {
  const QString title = text.trimmed();
  if (title.isEmpty()) co_return CaptureOutcome::refused(QString::fromUtf8(kEmpty));
  const QString user = moruId();
  if (user.isEmpty()) co_return CaptureOutcome::refused(QString::fromUtf8(kSignedOut));
  try {
    co_await api_->addTodo(user, title, QString(), QString());
    co_return CaptureOutcome::saved(QString::fromUtf8("已加入待办"));
  } catch (const ApiException& e) {
    co_return CaptureOutcome::refused(e.message());
  } catch (const std::exception&) {
    co_return CaptureOutcome::refused(QString::fromUtf8("待办保存失败"));
  }
}

Task<CaptureOutcome> DesktopCaptureService::saveLedger(QString direction, QString note, double amount) {
  // Money is counted in whole cents: what is sent and what is shown are the same number.
  const std::optional<qint64> cents = centsOf(amount);
  if (!cents) co_return CaptureOutcome::refused(QString::fromUtf8(kNoAmount));
  const QString user = moruId();
  if (user.isEmpty()) co_return CaptureOutcome::refused(QString::fromUtf8(kSignedOut));
  Task<QString> lookup = firstCategory(direction);  // named: see offLoop() on GCC 12
  const QString category = co_await lookup;
  QJsonObject entry;
  entry.insert(QStringLiteral("direction"), direction);
  entry.insert(QStringLiteral("amount"), static_cast<double>(*cents) / 100.0);
  entry.insert(QStringLiteral("category"), category);
  entry.insert(QStringLiteral("merchant"), QString());
  entry.insert(QStringLiteral("description"), note.trimmed());
  entry.insert(QStringLiteral("trans_time"), now());
  entry.insert(QStringLiteral("payment_method"), QString::fromUtf8("其他"));
  try {
    co_await api_->ledgerAdd(user, entry);
    const QString kind =
        direction == QLatin1String("income") ? QString::fromUtf8("收入") : QString::fromUtf8("支出");
    co_return CaptureOutcome::saved(QString::fromUtf8("已记一笔 · ") + kind + QLatin1Char(' ') +
                                    amountText(*cents));
  } catch (const ApiException& e) {
    co_return CaptureOutcome::refused(e.message());
  } catch (const std::exception&) {
    co_return CaptureOutcome::refused(QString::fromUtf8("记账失败"));
  }
}

// The category groups sit in different places depending on the service's version; the first
// rule that fits wins.
QJsonArray DesktopCaptureService::listAt(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QJsonValue categories = reply.value(QStringLiteral("categories"));
  if (data.isArray()) return data.toArray();
  if (data.isObject() && isList(data.toObject().value(QStringLiteral("categories"))))
    return data.toObject().value(QStringLiteral("categories")).toArray();
  if (categories.isArray()) return categories.toArray();
  if (categories.isObject() && isList(categories.toObject().value(QStringLiteral("categories"))))
    return categories.toObject().value(QStringLiteral("categories")).toArray();
  if (data.isObject() && isList(data.toObject().value(QStringLiteral("data"))))
    return data.toObject().value(QStringLiteral("data")).toArray();
  if (data.isObject()) return QJsonArray{data};
  return QJsonArray();
}

QString DesktopCaptureService::firstNameIn(const QJsonArray& groups, const QString& direction) {
  for (const QJsonValue& g : groups) {
    if (!g.isObject()) continue;
    const QJsonObject group = g.toObject();
    if (json::text(group.value(QStringLiteral("direction"))) != direction) continue;
    const auto entries =
        json::first(group, {QStringLiteral("categories"), QStringLiteral("items"), QStringLiteral("list")});
    if (!entries || !entries->isArray()) continue;
    for (const QJsonValue& e : entries->toArray()) {
      const QString name =
          e.isObject() ? json::text(e.toObject().value(QStringLiteral("name"))) : json::text(e);
      if (!name.isEmpty()) return name;
    }
  }
  return QString();
}

Task<QString> DesktopCaptureService::firstCategory(QString direction) {
  QString name;
  try {
    const QJsonObject reply = co_await api_->ledgerCategories(moruId());
    name = firstNameIn(listAt(reply), direction);
  } catch (const std::exception&) {
    // Without the list the record still goes in, under the catch-all category.
  }
  if (!name.isEmpty()) co_return name;
  co_return direction == QLatin1String("income") ? QString::fromUtf8("其他收入") : QString::fromUtf8("其他");
}

}  // namespace halvo
