#include "features/reflection/review_state.h"

#include <QJsonArray>
#include <QPointer>

#include <cmath>

#include "core/network/api.h"
#include "core/utf8.h"

namespace halvo::reflection {

namespace {
QString trimmedText(const QJsonObject& map, const char* key) {
  return textForm(map.value(QLatin1String(key))).trimmed();
}
}  // namespace

Report Report::fromJson(const QJsonObject& map) {
  Report r;
  r.period = textForm(map.value(QStringLiteral("period")));
  r.letter = trimmedText(map, "letter");
  r.highlights = ReviewState::toList(map.value(QStringLiteral("highlights")));
  r.patterns = ReviewState::toList(map.value(QStringLiteral("patterns")));
  r.insights = ReviewState::toList(map.value(QStringLiteral("insights")));
  r.suggestions = ReviewState::toList(map.value(QStringLiteral("suggestions")));
  r.nextFocus = trimmedText(map, "next_focus");
  r.outlook = trimmedText(map, "outlook");
  const std::optional<double> count = numberAt(map, QStringLiteral("diary_count"));
  if (count && std::isfinite(*count) && std::abs(*count) < 2e9) r.diaryCount = int(std::trunc(*count));
  return r;
}

bool Report::hasAny() const {
  return !letter.isEmpty() || !nextFocus.isEmpty() || !outlook.isEmpty() || !highlights.isEmpty() ||
         !patterns.isEmpty() || !insights.isEmpty() || !suggestions.isEmpty();
}

HistoryRow HistoryRow::of(const QJsonObject& e) {
  HistoryRow row;
  row.title = firstText(e, {QStringLiteral("title"), QStringLiteral("period")}, u("周期回顾"));
  row.date = firstText(e, {QStringLiteral("created_at"), QStringLiteral("period_end")}).left(10);
  row.summary =
      firstText(e, {QStringLiteral("summary"), QStringLiteral("letter"), QStringLiteral("content")});
  return row;
}

ReviewState::ReviewState(PageHooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

QStringList ReviewState::toList(const QJsonValue& value) {
  QStringList out;
  if (value.isArray()) {
    for (const QJsonValue& v : value.toArray()) {
      const QString t = textForm(v).trimmed();
      if (!t.isEmpty()) out << t;
    }
  } else if (value.isString() && !value.toString().trimmed().isEmpty()) {
    out << value.toString().trimmed();
  }
  return out;
}

QList<QPair<QString, QString>> ReviewState::statsOf(const QJsonObject& data) {
  static const std::pair<const char*, const char*> kCounts[] = {{"total_diaries", "累计手记"},
                                                                {"total_days", "记录天数"},
                                                                {"total_words", "总字数"},
                                                                {"month_count", "本月新增"}};
  QList<QPair<QString, QString>> out;
  for (const auto& [key, label] : kCounts) {
    const QString v = textForm(data.value(QLatin1String(key)));
    if (!v.isEmpty() && v != QLatin1String("0")) out.append({u(label), v});
  }
  return out;
}

Report ReviewState::reportOf(const QJsonObject& reply) {
  QJsonObject map = dataOf(reply);
  const QJsonValue inner = map.value(QStringLiteral("data"));
  if (inner.isObject()) map = inner.toObject();
  return Report::fromJson(map);
}

QList<QJsonObject> ReviewState::historyOf(const QJsonObject& reply) {
  QJsonValue list = reply.value(QStringLiteral("data"));
  if (list.isObject()) {
    const QJsonObject d = list.toObject();
    list = d.contains(QStringLiteral("list")) && !d.value(QStringLiteral("list")).isNull()
               ? d.value(QStringLiteral("list"))
               : d.value(QStringLiteral("summaries"));
  }
  QList<QJsonObject> out;
  if (!list.isArray()) return out;
  for (const QJsonValue& v : list.toArray())
    if (v.isObject()) out << v.toObject();
  return out;
}

QString ReviewState::adviceOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (data.isObject())
    return firstText(data.toObject(),
                     {QStringLiteral("advice"), QStringLiteral("content"), QStringLiteral("text")})
        .trimmed();
  return textForm(reply.value(QStringLiteral("advice"))).trimmed();
}

Task<> ReviewState::load() { return loadWith(false); }

Task<> ReviewState::loadWith(bool keepOnFailure) {
  QPointer<ReviewState> self(this);
  const QString moru = hooks_.moruId();
  if (moru.isEmpty()) {
    loading = false;
    emit changed();
    co_return;
  }
  Api* api = hooks_.api();
  if (!api) {
    loading = false;
    emit changed();
    co_return;
  }
  try {
    const QJsonObject reply = co_await api->getReviewStats(moru);
    if (!self) co_return;
    stats = statsOf(dataOf(reply));
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  loading = false;
  emit changed();

  // The three start together; the report is shown as soon as it arrives.
  auto reportCall = [](Api* a, QString m) -> Task<std::optional<Report>> {
    try {
      const QJsonObject reply = co_await a->getLifeSummary(m);
      co_return reportOf(reply);
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
  };
  auto historyCall = [](Api* a, QString m) -> Task<std::optional<QList<QJsonObject>>> {
    try {
      const QJsonObject reply = co_await a->getSummaryHistory(m);
      co_return historyOf(reply);
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
  };
  auto adviceCall = [](Api* a, QString m) -> Task<std::optional<QString>> {
    try {
      const QJsonObject reply = co_await a->getLifeSystemAdvice(m);
      co_return adviceOf(reply);
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
  };
  Task<std::optional<Report>> r = reportCall(api, moru);
  Task<std::optional<QList<QJsonObject>>> h = historyCall(api, moru);
  Task<std::optional<QString>> a = adviceCall(api, moru);

  const std::optional<Report> gotReport = co_await std::move(r);
  if (!self) co_return;
  if (gotReport) {
    report = *gotReport;
  } else if (!keepOnFailure) {
    report = Report();
  }
  reportLoaded = true;
  emit changed();
  const std::optional<QList<QJsonObject>> gotHistory = co_await std::move(h);
  const std::optional<QString> gotAdvice = co_await std::move(a);
  if (!self) co_return;
  if (gotHistory || !keepOnFailure) history = gotHistory.value_or(QList<QJsonObject>());
  if (gotAdvice || !keepOnFailure) advice = gotAdvice.value_or(QString());
  emit changed();
}

Task<> ReviewState::generate() {
  if (generating) co_return;
  QPointer<ReviewState> self(this);
  const QString moru = hooks_.moruId();
  Api* api = hooks_.api();
  if (!api) co_return;
  generating = true;
  emit changed();
  try {
    co_await api->generateGuidance(moru);
    if (!self) co_return;
    hooks_.cheer(u("已生成新的周期回顾"));
    co_await loadWith(true);
  } catch (const std::exception& e) {
    if (self) hooks_.say(errorText(e));
  }
  if (!self) co_return;
  generating = false;
  emit changed();
}

}  // namespace halvo::reflection
