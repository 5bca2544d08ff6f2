// The "我的" page's state: copies of the cached profile, the floating-ball switch, the
// screen-diary mode and its help overlay, and signing out.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include "widgets/account_hooks.h"

namespace halvo::me {

// One shortcut of the "常用" row.
struct QuickTile {
  QString title;
  QString route;
  QString glyph;
  QColor colour;
};

// One navigation row; an invalid colour stands for the palette's accent.
struct MineRow {
  QString title;
  QString subtitle;
  QString route;
  QString trailing;
  QString glyph;
  QColor colour;
};

struct MineGroup {
  QString label;
  QColor colour;  // invalid: the accent
  QList<MineRow> rows;
};

class MePageState : public QObject {
  Q_OBJECT
public:
  explicit MePageState(AccountHooks hooks, QObject* parent = nullptr);

  QString nickname;
  QString flowerName;
  QString animalLabel;
  QString email;
  bool ballEnabled = false;
  bool helpOpen = false;
  QString mode = QStringLiteral("each");

  static const QList<QuickTile>& quickTiles();
  // The groups under the shortcuts; the floating-ball row is drawn before the first group's rows.
  static const QList<MineGroup>& groups();
  // The modes of the help overlay, in order: (key, label).
  static const QList<QPair<QString, QString>>& modes();

  static QString subLine(const QString& flowerName, const QString& animalLabel);
  QString subLine() const { return subLine(flowerName, animalLabel); }
  static QString modeHint(const QString& mode);
  QString modeHint() const { return modeHint(mode); }
  QString displayName() const;
  QString avatarUrl() const;
  QString avatarEmoji() const;
  QString footer() const;

  // The first fill after the first frame: the cached copies, the stored switches, then the
  // refreshed profile. From then on the copies follow the session (a profile saved or an avatar
  // changed on another page shows here on the way back).
  Task<> fill();
  void setMode(const QString& mode);
  void toggleBall(bool value);
  void setHelpOpen(bool open);
  Task<> confirmLogout();
  // Opens a row's or tile's page by name.
  void open(const QString& route);

  static constexpr const char* kModeKey = "screen_diary_mode";
  static constexpr const char* kBallKey = "screen_diary_ball_enabled";
  static constexpr const char* kWelcomeRoute = "/pkgAccount/pages/halvoverse/halvoverse";

signals:
  void changed();

private:
  void copyProfile(bool keepWhenMissing);
  void followSession();
  AccountHooks hooks_;
  bool following_ = false;
};

}  // namespace halvo::me
