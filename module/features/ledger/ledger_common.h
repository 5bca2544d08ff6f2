// Money of the ledger: amounts are whole fen (qint64) from the moment they are read until they
// are shown or sent, so sums, comparisons and texts never meet binary fractions. The reading
// rules of the service's loosely typed numbers, the money texts, and the fixed colours and
// category emojis of the ledger pages.
#pragma once

#include <QColor>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace halvo::ledger {

// The ledger tone of the paper pages, and the income and expense colours of their totals.
inline const QColor kLedgerTone{0xC4, 0x6B, 0x84};
inline const QColor kIncomeRed{0xE5, 0x73, 0x73};
inline const QColor kExpenseGreen{0x4C, 0xAF, 0x50};
inline const QColor kDeleteRed{0xE0, 0x5D, 0x4A};

class LedgerCommon {
public:
  // The largest amount the ledger holds: 10^15 yuan less a fen. Larger readings are held at it
  // (a text such as "1e400" must neither fail nor overflow).
  static constexpr qint64 kMaxFen = 99'999'999'999'999'999LL;
  // The largest amount the entry page accepts: 100 million yuan.
  static constexpr qint64 kMaxEntryFen = 10'000'000'000LL;

  // A reply value in fen: 0 for absent, null and anything that does not read as a number;
  // a number or a decimal text (blanks around it and an exponent allowed) rounded to the
  // nearest fen, an exact half away from zero, on its decimal digits.
  static qint64 numOf(const QJsonValue& value);
  // A decimal text in fen as numOf reads it; none when it does not read.
  static std::optional<qint64> fenOfText(const QString& text);
  // The amount a user typed: plain digits with at most one point and at most two decimals,
  // above 0 and at most kMaxEntryFen; none otherwise.
  static std::optional<qint64> entryFen(const QString& text);
  // A count given as a number or text, rounded to the nearest whole (halves away from zero).
  static qint64 countOf(const QJsonValue& value);

  // "1,234,567.89": two decimals, "," every three integer digits, "-" before a negative amount
  // (never "-0.00": the sign comes from the fen, which are already rounded).
  static QString money(qint64 fen);
  // The one way an amount is shown: "-" for a negative amount, "¥", then money() of its magnitude
  // ("¥5,000.00", "-¥35.50").
  static QString yuan(qint64 fen);
  // "+¥1,200.00" for income, "-¥35.50" for anything else, of the amount's magnitude.
  static QString signedMoney(const QString& direction, qint64 fen);
  // The amount as the service takes it: yuan with at most two decimals (12.5 for 1250 fen).
  static double yuanOf(qint64 fen);

  // The record list's pairing: green for income, red for anything else.
  static QColor amountColor(const QString& direction);
  // The paper pages' pairing: red for income, green for anything else.
  static QColor directionColor(const QString& direction);
  static QString categoryIcon(const QString& category, const QString& direction);

  static bool isIncome(const QString& direction) { return direction == QLatin1String("income"); }
};

}  // namespace halvo::ledger
