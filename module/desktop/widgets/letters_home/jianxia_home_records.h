// The letters home's plain values and rules: one letter of the list and the letter card's record,
// the readers of the list, check, ask, ask-status, trigger and progress replies, the layout
// thresholds, and the small texts and numbers the home's cards compute. No widgets: tests drive
// these as tables.
#pragma once

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace halvo::desktop {

// What a letter card shows.
struct WardrobeItem {
  QString id;  // also the text a dimension is picked from when `dimension` is empty
  QString title;
  QString message;
  QString time;  // empty hides it and its separator dot
  QString dimension;
  bool completed = false;
  friend bool operator==(const WardrobeItem&, const WardrobeItem&) = default;
};

// One letter of the home's list.
struct JianxiaHomeBag {
  QString id;
  QString title;
  QString message;
  QString question;
  QString createdAt;
  QString status;
  QString dimension;

  static JianxiaHomeBag fromJson(const QJsonObject& map);
  WardrobeItem toWardrobe() const;
  // The month and day ("05-06") of a "yyyy-MM-dd ..." time; shorter texts as they are (trimmed).
  static QString shortTime(const QString& text);
  friend bool operator==(const JianxiaHomeBag&, const JianxiaHomeBag&) = default;
};

// Every letter of a list reply in the order received: "records", else "data"; a list gives its
// maps, a map what its "records" (else "list") gives, recursively.
QList<JianxiaHomeBag> collectHomeBags(const QJsonObject& listReply);

// The written letter that waits to be opened, from a check reply ("data"."pending").
struct HomePending {
  QString id;
  QString question;
};
HomePending homePendingOf(const QJsonObject& checkReply);

// The letter an ask or a trigger brought back at once.
struct HomeResult {
  QString title;
  QString message;
  QString dimension;
  QString id;
  QString auspiciousTime;
};

// The fields of an ask reply ("data" when it is a map, else the reply).
struct AskReply {
  QString answer;  // "message", else "answer", else "content"
  std::optional<QString> title;
  QString dimension;
  QString requestId;
  QString auspiciousTime;
};
AskReply askReplyOf(const QJsonObject& reply);

// The fields of a trigger reply.
struct TriggerReply {
  std::optional<HomeResult> record;  // the first of "records" when it is a map
  QString requestId;
  QString mode;
  QString signal;
};
TriggerReply triggerReplyOf(const QJsonObject& reply);

// What one ask-status poll of the wait decides.
struct StatusVerdict {
  // Asking: the service waits for the user's answers to its clarifying questions on request `id`
  // before it writes anything, so waiting longer brings nothing.
  enum Kind { Found, KeepPolling, GiveUp, Asking } kind = KeepPolling;
  QString id;
};
// `question` is the trimmed question that was asked; `poll` counts from 0.
StatusVerdict statusVerdictOf(const QJsonObject& reply, const QString& question, int poll);

// The wide layout from 980 x 560 logical pixels.
bool useWideHomeLayout(const QSizeF& body);
// Two columns of letter cards from an inner width of 620, else one; the width of one card.
int bagColumns(double innerWidth);
double bagCardWidth(double innerWidth, int columns);

// "吉时 21：00": the auspicious time with full-width colons.
QString auspiciousPillText(const QString& time);

// The trace card's one-line summary of what is being observed; `held` counts samples and pace
// readings.
QString awareSummary(bool watch, bool titles, bool pace, int held);
// A bucket's bar value against the largest bucket, never under the 6 % stub.
double traceBarValue(int minutes, int largestMinutes);
// "电脑端轨迹 · 3 月 7 日"
QString digestTitle(const QDate& day);
// The draft the digest editor starts from.
QString digestEditorText(const QString& draft);
// Edited digest texts this short (trimmed, UTF-16 units) are dropped.
inline constexpr int kDigestMinLength = 10;

// ---- Growth rings

struct RingSlice {
  QColor color;
  double value = 0;
  QString label;
  friend bool operator==(const RingSlice&, const RingSlice&) = default;
};

struct GrowthProgress {
  QList<RingSlice> slices;  // outermost first, in the dimensions' table order
  double overall = 0;       // percent
  QString roundLabel;
};
// The rings of a progress reply. A progress value that is not a number counts as its numeric
// text or 0 for that dimension alone.
GrowthProgress growthProgressOf(const QJsonObject& reply);
// The nearest whole number, halves away from zero; 0 for a value that is not finite.
int roundPercent(double percent);
// "40%", or "—" for 0.
QString legendPercentText(double value);
// How many legend rows go in the left column.
inline int legendLeftCount(int n) { return (n + 1) / 2; }

struct RingGeometry {
  QList<double> radii;  // the rings that fit, outermost first
  double core = 0;      // radius of the core disc; 0: no disc
};
RingGeometry ringGeometry(const QSizeF& size, double strokeWidth, double gap, int slices);

// ---- Letter card

// The emblem frame of a dimension index (0..6): its size and the figure's side.
struct EmblemSize {
  QSizeF frame;
  double figure = 0;
};
EmblemSize emblemSizeOf(int index, bool large);

}  // namespace halvo::desktop
