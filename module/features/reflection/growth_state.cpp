#include "features/reflection/growth_state.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "core/network/api.h"
#include "core/utf8.h"

namespace halvo::reflection {

namespace {


// A required number: 0 when absent or null, WrongKind when of another kind.
double num(const QJsonObject& map, const char* key) {
  return numberAt(map, QString::fromLatin1(key)).value_or(0);
}
int truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(std::trunc(v), -2e9, 2e9));
}
int nearest(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(std::round(v), -2e9, 2e9));
}
// A value above 0 and at most 10 is a fraction or a count of tubes: times 100.
double scaled(double v) { return v > 0 && v <= 10 ? v * 100 : v; }

// A call that never fails: its reply, or an empty map.
Task<QJsonObject> orEmpty(Task<QJsonObject> call) {
  try {
    co_return co_await std::move(call);
  } catch (const std::exception&) {
    co_return QJsonObject();
  }
}

}  // namespace

QString Dim::avatar() const { return name.isEmpty() ? u("·") : name.left(1); }

QString Dim::meta() const {
  QStringList parts{QString::number(percent) + QLatin1Char('%')};
  if (cycle > 0) parts << u("第 ") + QString::number(cycle + 1) + u(" 圈");
  parts << QString::number(diaryCount) + u(" 条记录");
  return parts.join(u(" · "));
}

Dim Dim::fromJson(const QJsonObject& map) {
  Dim d;
  d.name = firstText(map, {QStringLiteral("name"), QStringLiteral("label")}, u("维度"));
  const std::optional<double> exact = numberAt(map, QStringLiteral("progress_percent"));
  const double raw = exact ? *exact : scaled(num(map, "progress"));
  d.percent = std::clamp(nearest(raw), 0, 100000);
  d.cycle = truncated(num(map, "cycle"));
  d.diaryCount = truncated(num(map, "diary_count"));
  return d;
}

GrowthState::GrowthState(PageHooks hooks, QDate today, QObject* parent)
    : QObject(parent),
      stageName(u("觉醒期")),
      stageDesc(u("继续记录，系统会慢慢显影。")),
      quote(fallbackQuote(today)),
      hooks_(std::move(hooks)) {}

QString GrowthState::fallbackQuote(const QDate& date) {
  static const char* kLines[] = {"行到水穷处，坐看云起时。",         "不畏浮云遮望眼，只缘身在最高层。",
                                 "纸上得来终觉浅，绝知此事要躬行。", "竹杖芒鞋轻胜马，一蓑烟雨任平生。",
                                 "千淘万漉虽辛苦，吹尽狂沙始到金。", "山重水复疑无路，柳暗花明又一村。",
                                 "苔花如米小，也学牡丹开。"};
  return u(kLines[date.day() % 7]);
}

double GrowthState::overallOf(const QJsonObject& progress) {
  const QJsonValue hub = progress.value(QStringLiteral("hub_progress"));
  std::optional<double> v;
  if (hub.isObject()) v = numberAt(hub.toObject(), QStringLiteral("total"));
  if (!v) v = numberAt(progress, QStringLiteral("overall"));
  double value = v.value_or(0);
  if (!std::isfinite(value) || value < 0) value = 0;
  return scaled(value);
}

QStringList GrowthState::keywordsOf(const QJsonObject& reply) {
  QStringList out;
  const QJsonValue profile = reply.value(QStringLiteral("profile"));
  if (!profile.isObject()) return out;
  const QJsonObject p = profile.toObject();
  const QJsonValue list =
      p.contains(QStringLiteral("keywords")) && !p.value(QStringLiteral("keywords")).isNull()
          ? p.value(QStringLiteral("keywords"))
          : p.value(QStringLiteral("tags"));
  if (!list.isArray()) return out;
  for (const QJsonValue& v : list.toArray()) {
    const QString k = textForm(v).trimmed();
    if (!k.isEmpty() && !out.contains(k)) out << k;
  }
  return out;
}

bool GrowthState::apply(const QJsonObject& statusReply, const QJsonObject& progressReply,
                        const QJsonObject& reviewReply) {
  try {
    const QJsonObject status = dataOf(statusReply);
    const QJsonObject progress = dataOf(progressReply);
    const QJsonObject review = dataOf(reviewReply);
    const QString name = textForm(status.value(QStringLiteral("current_stage_name")));
    const QString desc = textForm(status.value(QStringLiteral("current_stage_desc")));
    QList<Dim> newDims;
    const QJsonValue list = progress.value(QStringLiteral("dimensions"));
    if (list.isArray())
      for (const QJsonValue& v : list.toArray())
        if (v.isObject()) newDims << Dim::fromJson(v.toObject());
    const double newOverall = overallOf(progress);
    std::optional<double> diaries = numberAt(review, QStringLiteral("total_diaries"));
    if (!diaries) diaries = numberAt(progress, QStringLiteral("total_diaries"));
    if (!diaries) diaries = numberAt(status, QStringLiteral("total_diaries"));
    const int anyDiaries = truncated(diaries.value_or(0));
    const int newPoints = nearest(num(status, "available_points"));
    const int progressDiaries = truncated(num(progress, "total_diaries"));
    const std::optional<double> days = numberAt(review, QStringLiteral("total_days"));
    const int words = truncated(num(review, "total_words"));
    const int month = truncated(num(review, "month_count"));

    stageName = name.isEmpty() ? u("觉醒期") : name;
    stageDesc = desc.isEmpty() ? u("继续记录，系统会慢慢显影。") : desc;
    points = newPoints;
    dims = newDims;
    overall = newOverall;
    totalDiaries = anyDiaries >= 1 ? anyDiaries : progressDiaries;
    totalDays = days ? truncated(*days) : anyDiaries;
    totalWords = words;
    monthCount = month;
    loading = false;
    failed = false;
    emit changed();
    return true;
  } catch (const std::exception&) {
    loading = false;
    failed = dims.isEmpty();
    errorText = u("成长数据加载失败，请稍后重试");
    emit changed();
    return false;
  }
}

void GrowthState::applySecondary(const QJsonObject& adviceReply, const QJsonObject& quoteReply) {
  const QStringList textKeys{QStringLiteral("advice"), QStringLiteral("content"), QStringLiteral("text")};
  QString adviceText = firstText(dataOf(adviceReply), textKeys).trimmed();
  if (adviceText.isEmpty()) adviceText = textForm(adviceReply.value(QStringLiteral("advice"))).trimmed();
  const QJsonValue quoteData = quoteReply.value(QStringLiteral("data"));
  const QString quoteText =
      quoteData.isObject()
          ? firstText(quoteData.toObject(),
                      {QStringLiteral("quote"), QStringLiteral("content"), QStringLiteral("text")})
                .trimmed()
          : QString();
  if (!adviceText.isEmpty()) advice = adviceText;
  if (!quoteText.isEmpty()) quote = quoteText;
  emit changed();
}

void GrowthState::applyKeywords(QStringList list) {
  if (list.isEmpty())
    for (const Dim& d : dims)
      if (!d.name.isEmpty() && !list.contains(d.name)) list << d.name;
  keywords = list.mid(0, kMaxKeywords);
  emit changed();
}

Task<> GrowthState::load() {
  QPointer<GrowthState> self(this);
  const QString moru = hooks_.moruId();
  Api* api = hooks_.api();
  if (moru.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  loading = true;
  emit changed();
  Task<QJsonObject> statusCall = orEmpty(api->getLifeSystemStatus(moru));
  Task<QJsonObject> progressCall = orEmpty(api->getDimensionsProgress(moru));
  Task<QJsonObject> reviewCall = orEmpty(api->getReviewStats(moru));
  const QJsonObject statusReply = co_await std::move(statusCall);
  const QJsonObject progressReply = co_await std::move(progressCall);
  const QJsonObject reviewReply = co_await std::move(reviewCall);
  if (!self) co_return;
  if (!apply(statusReply, progressReply, reviewReply)) co_return;
  loadSecondary(moru);
}

Task<> GrowthState::loadSecondary(QString moruId) {
  QPointer<GrowthState> self(this);
  Api* api = hooks_.api();
  if (!api) co_return;
  Task<QJsonObject> adviceCall = orEmpty(api->getLifeSystemAdvice(moruId));
  Task<QJsonObject> quoteCall = orEmpty(api->getDailyQuote(moruId));
  const QJsonObject adviceReply = co_await std::move(adviceCall);
  const QJsonObject quoteReply = co_await std::move(quoteCall);
  if (!self) co_return;
  applySecondary(adviceReply, quoteReply);

  QStringList list;
  try {
    const QJsonObject profile = co_await api->getLifeSystemProfile(moruId);
    list = keywordsOf(profile);
  } catch (const std::exception&) {
  }
  if (self) applyKeywords(list);
}

}  // namespace halvo::reflection
