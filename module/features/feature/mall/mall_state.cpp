#include "features/feature/mall/mall_state.h"

#include <QJsonArray>
#include <QPointer>

#include <cmath>
#include <stdexcept>

#include "core/network/api.h"
#include "core/utf8.h"
#include "models/json_read.h"

namespace halvo::feature {

using reflection::firstText;

namespace {


// The whole part of a number (cut toward zero), kept inside what a qint64 holds.
qint64 wholePart(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kLimit = 9.0e15;  // well inside qint64 and exact in a double
  return qint64(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// A number, or a text that reads as one; none otherwise.
std::optional<double> numberOf(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

Task<QJsonObject> orEmpty(Task<QJsonObject> call) {
  try {
    co_return co_await std::move(call);
  } catch (const std::exception&) {
    co_return QJsonObject();
  }
}

}  // namespace

QString MallProduct::idOf(const QJsonObject& product) {
  return firstText(product, {QStringLiteral("id"), QStringLiteral("product_id")});
}

QString MallProduct::nameOf(const QJsonObject& product) {
  return firstText(product, {QStringLiteral("name"), QStringLiteral("title")}, u("商品"));
}

qint64 MallProduct::costOf(const QJsonObject& product) {
  const std::optional<QJsonValue> v =
      json::first(product, {QStringLiteral("points"), QStringLiteral("cost")});
  if (!v) return 0;
  const std::optional<double> n = numberOf(*v);
  return n ? wholePart(*n) : 0;
}

QString MallProduct::emojiOf(const QJsonObject& product) {
  return firstText(product, {QStringLiteral("emoji")}, u("🎁"));
}

std::optional<QJsonArray> MallPageState::productListOf(const QJsonObject& reply) {
  QJsonValue list = reply.value(QStringLiteral("products"));
  if (list.isUndefined() || list.isNull()) {
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (!data.isObject()) return std::nullopt;
    const QJsonObject map = data.toObject();
    list = map.value(QStringLiteral("list"));
    if (list.isUndefined() || list.isNull()) list = map.value(QStringLiteral("products"));
    if (list.isUndefined() || list.isNull()) return std::nullopt;
  }
  if (!list.isArray()) throw std::runtime_error("products reply: the product list is not a list");
  return list.toArray();
}

qint64 MallPageState::balanceOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  QList<QJsonValue> candidates;
  if (data.isObject()) candidates << data.toObject().value(QStringLiteral("points"));
  candidates << reply.value(QStringLiteral("points")) << reply.value(QStringLiteral("balance"));
  for (const QJsonValue& v : candidates) {
    if (v.isUndefined() || v.isNull()) continue;
    if (!v.isDouble()) throw std::runtime_error("points reply: the balance is not a number");
    return wholePart(v.toDouble());
  }
  return 0;
}

MallPageState::MallPageState(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

Task<> MallPageState::load() {
  QPointer<MallPageState> self(this);
  Api* api = hooks_.page.api ? hooks_.page.api() : nullptr;
  if (!api) {
    loading = false;
    emit changed();
    co_return;
  }
  const QString id = hooks_.page.moruId ? hooks_.page.moruId() : QString();
  Task<QJsonObject> productCall = orEmpty(api->getExchangeProducts());
  Task<QJsonObject> pointsCall = orEmpty(api->getPoints(id));
  const QJsonObject productReply = co_await std::move(productCall);
  const QJsonObject pointsReply = co_await std::move(pointsCall);
  if (!self) co_return;
  try {
    const std::optional<QJsonArray> list = productListOf(productReply);
    QList<QJsonObject> read;
    if (list)
      for (const QJsonValue& v : *list)
        if (v.isObject()) read << v.toObject();
    products = read;
    balance = balanceOf(pointsReply);
  } catch (const std::exception&) {
    // What was set stays; loading ends below.
  }
  loading = false;
  emit changed();
}

Task<> MallPageState::exchange(QJsonObject product) {
  QPointer<MallPageState> self(this);
  if (exchanging) co_return;
  const qint64 cost = MallProduct::costOf(product);
  if (balance < cost) {
    hooks_.page.say(u("积分不足，再攒攒吧"));
    co_return;
  }
  exchanging = true;
  emit changed();
  const QString name = MallProduct::nameOf(product);
  bool confirmed = false;
  if (hooks_.confirm)
    confirmed = co_await hooks_.confirm(
        u("确认兑换"), u("将消耗 ") + QString::number(cost) + u(" 积分兑换「") + name + u("」"), u("兑换"),
        u("取消"));
  if (!self) co_return;
  bool done = false;
  if (confirmed) {
    Api* api = hooks_.page.api ? hooks_.page.api() : nullptr;
    const QString id = hooks_.page.moruId ? hooks_.page.moruId() : QString();
    try {
      if (!api) throw std::runtime_error("no service");
      co_await api->exchangeProduct(id, MallProduct::idOf(product));
      done = true;
    } catch (const std::exception& e) {
      if (self) hooks_.page.say(reflection::errorText(e));
    }
    if (!self) co_return;
  }
  exchanging = false;
  emit changed();
  if (done) {
    hooks_.page.cheer(u("兑换成功，工作人员会尽快与你联系"));
    load();
  }
}

}  // namespace halvo::feature
