#include "desktop/desktop_watch_app.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

#include "models/json_read.h"

namespace halvo {

bool DesktopWatchApp::isAllowedInterval(int minutes) {
  return minutes == 3 || minutes == 5 || minutes == 10 || minutes == 15 || minutes == 30;
}

QJsonObject DesktopWatchApp::toJson() const {
  QJsonObject o;
  o.insert(QStringLiteral("p"), process);
  o.insert(QStringLiteral("n"), name);
  o.insert(QStringLiteral("t"), title);
  o.insert(QStringLiteral("s"), shots);
  o.insert(QStringLiteral("i"), intervalMin);
  return o;
}

std::optional<DesktopWatchApp> DesktopWatchApp::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  DesktopWatchApp app;
  app.process = json::text(o.value(QStringLiteral("p"))).trimmed().toLower();
  if (app.process.isEmpty()) return std::nullopt;
  const QJsonValue i = o.value(QStringLiteral("i"));
  // A fractional number is no interval at all (it would otherwise truncate into an allowed one).
  // (Compared without converting: a number beyond the 64-bit range would not convert.)
  const bool fractional = i.isDouble() && std::trunc(i.toDouble()) != i.toDouble();
  const std::optional<qint64> interval = fractional ? std::nullopt : json::integer(i);
  app.intervalMin =
      interval && isAllowedInterval(static_cast<int>(*interval)) ? static_cast<int>(*interval) : 10;
  app.name = json::text(o.value(QStringLiteral("n")));
  const QJsonValue t = o.value(QStringLiteral("t"));
  app.title = !(t.isBool() && !t.toBool());
  const QJsonValue s = o.value(QStringLiteral("s"));
  app.shots = s.isBool() && s.toBool();
  return app;
}

DesktopWatchApp DesktopWatchApp::copyWith(std::optional<QString> newProcess, std::optional<bool> newTitle,
                                          std::optional<bool> newShots,
                                          std::optional<int> newInterval) const {
  DesktopWatchApp copy = *this;
  if (newProcess) copy.process = *newProcess;
  if (newTitle) copy.title = *newTitle;
  if (newShots) copy.shots = *newShots;
  if (newInterval) copy.intervalMin = *newInterval;
  return copy;
}

void DesktopWatchApps::insert(const QString& key, const DesktopWatchApp& app) {
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.app = app;
      return;
    }
  }
  entries_.append(Entry{key, app});
}

const DesktopWatchApp* DesktopWatchApps::find(const QString& key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return &e.app;
  }
  return nullptr;
}

QString DesktopWatchApps::encode() const {
  if (entries_.isEmpty()) return {};
  QJsonArray array;
  for (const Entry& e : entries_) array.append(e.app.toJson());
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

DesktopWatchApps DesktopWatchApps::decode(const QString& text) {
  DesktopWatchApps apps;
  if (text.isEmpty()) return apps;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  if (!doc.isArray()) return apps;
  for (const QJsonValue& element : doc.array()) {
    if (std::optional<DesktopWatchApp> app = DesktopWatchApp::fromJson(element))
      apps.insert(app->process, *app);
  }
  return apps;
}

}  // namespace halvo
