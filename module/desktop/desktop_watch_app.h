// The per-application watch setting: whether to record an application's window titles and
// whether (and how often) to take screenshots of it. Stored together, as a JSON array, under
// one preferences key.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace halvo {

struct DesktopWatchApp {
  QString process;  // lower-case executable file name; the map key
  QString name;     // display name
  bool title = true;
  bool shots = false;
  int intervalMin = 10;  // one of 3, 5, 10, 15, 30

  static bool isAllowedInterval(int minutes);

  QJsonObject toJson() const;  // {"p", "n", "t", "s", "i"}
  // None unless a map with a non-empty "p"; an odd interval reads as 10.
  static std::optional<DesktopWatchApp> fromJson(const QJsonValue& value);
  DesktopWatchApp copyWith(std::optional<QString> process = {}, std::optional<bool> title = {},
                           std::optional<bool> shots = {}, std::optional<int> intervalMin = {}) const;
  bool operator==(const DesktopWatchApp&) const = default;
};

// Process name -> watch setting, in insertion order; putting an existing key replaces its
// entry in place.
class DesktopWatchApps {
public:
  struct Entry {
    QString key;
    DesktopWatchApp app;
    bool operator==(const Entry&) const = default;
  };

  void insert(const QString& key, const DesktopWatchApp& app);
  const DesktopWatchApp* find(const QString& key) const;
  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  QList<Entry>::const_iterator begin() const { return entries_.begin(); }
  QList<Entry>::const_iterator end() const { return entries_.end(); }
  bool operator==(const DesktopWatchApps&) const = default;

  // "" for an empty map, else the JSON array of the entries in order.
  QString encode() const;
  // An empty map for "", for text that is not a JSON array, and on any other trouble; elements
  // keyed by process, a later duplicate replacing an earlier one.
  static DesktopWatchApps decode(const QString& text);

private:
  QList<Entry> entries_;
};

}  // namespace halvo
