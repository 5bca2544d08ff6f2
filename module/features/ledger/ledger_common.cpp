#include "features/ledger/ledger_common.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "core/utf8.h"
#include "models/json_read.h"

namespace halvo::ledger {

namespace {

// A decimal text (sign, digits, an optional point, an optional exponent) as a whole number of
// 10^-decimals units, rounded half away from zero on the text's own digits; held within
// ±limit. None when the text is no such number.
std::optional<qint64> scaled(const QString& raw, int decimals, qint64 limit) {
  const QString t = raw.trimmed();
  int i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  QString digits;
  int fraction = 0;
  bool anyDigit = false;
  while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) digits += t[i++], anyDigit = true;
  if (i < t.size() && t[i] == u'.') {
    ++i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
      digits += t[i++], ++fraction, anyDigit = true;
  }
  if (!anyDigit) return std::nullopt;
  qint64 exponent = 0;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) expNegative = t[i++] == u'-';
    bool expDigit = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
      // Exponents far beyond any amount only need to stay far: hold them at a bound.
      exponent = std::min<qint64>(exponent * 10 + t[i++].digitValue(), 100000);
      expDigit = true;
    }
    if (!expDigit) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != t.size()) return std::nullopt;

  // The value is digits × 10^shift in the wanted unit.
  const qint64 shift = exponent - fraction + decimals;
  int start = 0;
  while (start < digits.size() && digits[start] == u'0') ++start;
  digits = digits.mid(start);
  if (digits.isEmpty()) return 0;
  const qint64 intDigits = digits.size() + shift;  // digits before the unit point
  qint64 whole = 0;
  bool held = false;
  if (intDigits > 18) {
    held = true;
  } else {
    for (qint64 k = 0; k < intDigits; ++k)
      whole = whole * 10 + (k < digits.size() ? digits[int(k)].digitValue() : 0);
    // The first digit after the unit point decides the rounding: 5 and more (an exact half
    // included) round away from zero.
    const qint64 next = intDigits;
    if (next >= 0 && next < digits.size() && digits[int(next)].digitValue() >= 5) ++whole;
    if (whole > limit) held = true;
  }
  if (held) whole = limit;
  return negative ? -whole : whole;
}

qint64 numberScaled(const QJsonValue& value, int decimals, qint64 limit) {
  if (value.isUndefined() || value.isNull()) return 0;
  if (value.isDouble()) {
    const double d = value.toDouble();
    if (std::isnan(d)) return 0;
    if (std::isinf(d)) return d > 0 ? limit : -limit;
    // The shortest text that reads back as the number: 2.675 is rounded as the 2.675 it was
    // written as, not as the binary fraction just below it.
    return scaled(json::numberText(d), decimals, limit).value_or(0);
  }
  return scaled(json::text(value), decimals, limit).value_or(0);
}

QString grouped(qint64 magnitude) {
  const QString digits = QString::number(magnitude);
  QString out;
  for (int i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

QString twoDecimals(qint64 fen, bool group) {
  const qint64 magnitude = fen < 0 ? -fen : fen;
  const qint64 yuan = magnitude / 100;
  const QString whole = group ? grouped(yuan) : QString::number(yuan);
  return (fen < 0 ? QStringLiteral("-") : QString()) + whole + u'.' +
         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

qint64 LedgerCommon::numOf(const QJsonValue& value) { return numberScaled(value, 2, kMaxFen); }

std::optional<qint64> LedgerCommon::fenOfText(const QString& text) { return scaled(text, 2, kMaxFen); }

std::optional<qint64> LedgerCommon::entryFen(const QString& text) {
  static const QRegularExpression kShape(QStringLiteral("^(\\d*)(?:\\.(\\d{0,2}))?$"));
  const QString t = text.trimmed();
  const QRegularExpressionMatch m = kShape.match(t);
  if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) return std::nullopt;
  const std::optional<qint64> fen = scaled(t, 2, kMaxFen);
  if (!fen || *fen <= 0 || *fen > kMaxEntryFen) return std::nullopt;
  return fen;
}

qint64 LedgerCommon::countOf(const QJsonValue& value) {
  return numberScaled(value, 0, std::numeric_limits<int>::max());
}

QString LedgerCommon::money(qint64 fen) { return twoDecimals(fen, true); }

QString LedgerCommon::yuan(qint64 fen) {
  return (fen < 0 ? u("-¥") : u("¥")) + twoDecimals(fen < 0 ? -fen : fen, true);
}

QString LedgerCommon::signedMoney(const QString& direction, qint64 fen) {
  // One sign, taken from what the record does to the balance: a negative income takes money away.
  // Nothing moved keeps the direction's sign.
  const qint64 effect = isIncome(direction) ? fen : -fen;
  const bool plus = effect > 0 || (effect == 0 && isIncome(direction));
  return (plus ? u("+¥") : u("-¥")) + money(effect < 0 ? -effect : effect);
}

double LedgerCommon::yuanOf(qint64 fen) { return static_cast<double>(fen) / 100.0; }

QColor LedgerCommon::amountColor(const QString& direction) {
  return isIncome(direction) ? kExpenseGreen : kIncomeRed;
}

QColor LedgerCommon::directionColor(const QString& direction) {
  return isIncome(direction) ? kIncomeRed : kExpenseGreen;
}

QString LedgerCommon::categoryIcon(const QString& category, const QString& direction) {
  static const QHash<QString, QString> kIncome{
      {u("工资"), u("💼")},
      {u("奖金"), u("🎉")},
      {u("投资"), u("📈")},
      {u("兼职"), u("💻")},
      {u("红包"), u("🧧")},
      {u("其他收入"), u("💰")},
      {u("退款"), u("\u21A9\uFE0F")},
      {u("理财"), u("📊")},
  };
  static const QHash<QString, QString> kExpense{
      {u("餐饮"), u("🍜")},     {u("交通"), u("🚗")}, {u("购物"), u("🛒")}, {u("娱乐"), u("🎮")},
      {u("居住"), u("🏠")},     {u("通讯"), u("📱")}, {u("医疗"), u("💊")},    {u("教育"), u("📚")},
      {u("其他支出"), u("💰")}, {u("零食"), u("🍪")}, {u("水果"), u("🍎")},    {u("宠物"), u("🐱")},
  };
  const auto& table = isIncome(direction) ? kIncome : kExpense;
  return table.value(category, u("💰"));
}

}  // namespace halvo::ledger
