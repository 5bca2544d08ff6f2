#include "features/ledger/ledger_add_state.h"

#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>

#include "core/async/delay.h"
#include "core/async/signal.h"
#include "core/network/api.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "features/ledger/ledger_common.h"
#include "models/json_read.h"
#include "widgets/records_support.h"

namespace halvo::ledger {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }

QStringList names(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* n : list) out << u(n);
  return out;
}
}  // namespace

LedgerAddPageState::LedgerAddPageState(QString recordId, LedgerHooks hooks, Clock* clock, QObject* parent)
    : QObject(parent),
      amountInput(new design::TextController(QString(), this)),
      merchantInput(new design::TextController(QString(), this)),
      noteInput(new design::TextController(QString(), this)),
      recordId_(std::move(recordId)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()) {
  // An edit shows no form until its record is read: what is typed before would be overwritten.
  loading = isEdit();
}

QStringList LedgerAddPageState::defaultExpenseCategories() {
  return names({"餐饮", "交通", "购物", "娱乐", "居住", "通讯", "医疗", "教育", "其他支出"});
}

QStringList LedgerAddPageState::defaultIncomeCategories() {
  return names({"工资", "奖金", "投资", "兼职", "红包", "退款", "理财", "其他收入"});
}

QStringList LedgerAddPageState::pick(const QJsonValue& value) {
  QStringList out;
  if (!value.isArray()) return out;
  for (const QJsonValue& item : value.toArray()) {
    const QString name =
        item.isObject() ? json::firstText(item.toObject(), {s("name"), s("category")}) : json::text(item);
    if (!name.isEmpty()) out << name;
  }
  return out;
}

QStringList LedgerAddPageState::categories() const {
  return LedgerCommon::isIncome(direction) ? incomeCategories : expenseCategories;
}

QString LedgerAddPageState::transTime() const {
  if (isEdit() && !loadedTime.isEmpty()) return loadedTime;
  return clock_->now().toString(s("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject LedgerAddPageState::recordBody(qint64 fen) const {
  const QString note = noteInput->text().trimmed();
  QJsonObject body;
  body.insert(s("direction"), direction);
  body.insert(s("amount"), LedgerCommon::yuanOf(fen));
  body.insert(s("category"), category);
  body.insert(s("merchant"), merchantInput->text().trimmed());
  body.insert(s("description"), note);
  body.insert(s("note"), note);
  body.insert(s("trans_time"), transTime());
  body.insert(s("payment_method"), QString());
  return body;
}

Task<> LedgerAddPageState::start() {
  QPointer<LedgerAddPageState> self(this);
  co_await loadCategories();
  if (!self || !isEdit()) co_return;
  co_await loadRecord();
}

bool LedgerAddPageState::applyCategories(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  const QJsonValue e =
      data.contains(s("expense")) ? data.value(s("expense")) : data.value(s("expense_categories"));
  const QJsonValue i =
      data.contains(s("income")) ? data.value(s("income")) : data.value(s("income_categories"));
  const QStringList expense = pick(e);
  const QStringList income = pick(i);
  if (!expense.isEmpty()) expenseCategories = expense;
  if (!income.isEmpty()) incomeCategories = income;
  return !expense.isEmpty() || !income.isEmpty();
}

Task<> LedgerAddPageState::loadCategories() {
  QPointer<LedgerAddPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) co_return;
  QJsonObject reply;
  try {
    reply = co_await api->ledgerCategories(moruId);
  } catch (const std::exception&) {
    co_return;  // the built-in lists stay
  }
  if (!self) co_return;
  if (applyCategories(reply)) emit changed();
}

void LedgerAddPageState::applyRecord(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  const auto textOr = [&data](const char* key, const QString& fallback) {
    const auto v = json::first(data, {s(key)});
    return v ? json::text(*v) : fallback;
  };
  direction = textOr("direction", s("expense"));
  category = textOr("category", QString());
  loadedTime = textOr("trans_time", QString());
  amountInput->setText(textOr("amount", QString()));
  merchantInput->setText(textOr("merchant", QString()));
  noteInput->setText(json::firstText(data, {s("description"), s("note")}));
}

Task<> LedgerAddPageState::loadRecord() {
  QPointer<LedgerAddPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  // Without a user number nothing is asked: the service could only refuse it.
  if (moruId.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  loading = true;
  emit changed();
  QJsonObject reply;
  bool ok = true;
  try {
    reply = co_await api->ledgerDetail(moruId, recordId_);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  if (ok) {
    applyRecord(reply);
    recordLoaded = true;
  }
  loading = false;
  emit changed();
}

void LedgerAddPageState::setDirection(const QString& next) {
  if (next == direction) return;
  picked_ = true;
  direction = next;
  category.clear();
  emit changed();
}

void LedgerAddPageState::pickCategory(const QString& name) {
  if (name != category) picked_ = true;
  category = name;
  emit changed();
}

Task<> LedgerAddPageState::save() {
  QPointer<LedgerAddPageState> self(this);
  if (saving || saved) co_return;
  if (isEdit() && !recordLoaded) {
    // A blank form would overwrite the record with whatever is typed.
    hooks_.say(u("账目还没加载出来，请稍后再试"));
    co_return;
  }
  const std::optional<qint64> fen = LedgerCommon::entryFen(amountInput->text());
  if (!fen) {
    hooks_.say(u("请输入有效金额"));
    co_return;
  }
  if (category.isEmpty()) {
    hooks_.say(u("请选择分类"));
    co_return;
  }
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    hooks_.say(u(records::kSignedOut));
    co_return;
  }
  saving = true;
  emit changed();
  const QJsonObject body = recordBody(*fen);
  const auto toast = hooks_.toast;  // the failure is still told after the page has gone
  QString failure;
  try {
    if (isEdit()) {
      co_await api->ledgerUpdate(moruId, recordId_, body);
    } else {
      co_await api->ledgerAdd(moruId, body);
    }
  } catch (const std::exception& e) {
    failure = records::failureText(e);
    if (failure.isEmpty()) failure = u("保存失败");
  }
  if (!failure.isEmpty()) {
    if (self) {
      saving = false;
      emit changed();
      emit saveEnded();
    }
    if (toast) toast(failure);
    co_return;
  }
  if (!self) co_return;
  saved = true;
  emit changed();
  emit saveEnded();
  co_await delay(clock_, kCloseDelay);
  if (!self) co_return;
  if (hooks_.close) hooks_.close(true);
}

bool LedgerAddPageState::changedByUser() const {
  if (picked_) return true;
  for (const design::TextController* input : {amountInput, merchantInput, noteInput})
    if (input->edited() && input->text() != input->base()) return true;
  return false;
}

Task<> LedgerAddPageState::requestBack() {
  if (backing_) co_return;
  QPointer<LedgerAddPageState> self(this);
  // Until this way back ends, however it ends, another one does nothing.
  backing_ = true;
  const auto done = qScopeGuard([self] {
    if (self) self->backing_ = false;
  });
  while (saving && !saved) {
    co_await awaitSignal(this, &LedgerAddPageState::saveEnded);
    if (!self) co_return;
  }
  if (saved || !changedByUser()) {
    if (hooks_.close) hooks_.close(saved);
    co_return;
  }
  const bool saveable = (!isEdit() || recordLoaded) && LedgerCommon::entryFen(amountInput->text()).has_value() &&
                        !category.isEmpty();
  if (saveable) {
    co_await save();
    if (!self) co_return;
    // Not saved (the reason is shown): the form stays as it is.
    if (saved && hooks_.close) hooks_.close(true);
    co_return;
  }
  // Nothing that can be saved: leaving throws the change away, which the user says.
  bool giveUp = !hooks_.confirm;
  if (hooks_.confirm) {
    const QString question = isEdit() ? u("这笔账目的修改还不能保存（金额或分类没填好）。放弃修改并返回吗？")
                                      : u("这一笔还不能保存（金额或分类没填好）。放弃并返回吗？");
    giveUp = co_await hooks_.confirm(u("放弃修改"), question, u("放弃"));
  }
  if (!self || !giveUp) co_return;
  if (hooks_.close) hooks_.close(false);
}

}  // namespace halvo::ledger
