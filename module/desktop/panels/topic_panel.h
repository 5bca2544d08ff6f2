// The topic dialog: a form for a new topic (name, goal, keywords, programs to watch) when none is
// open, else the open topic with the materials gathered for it, to finish or delete. It follows
// the topic service, so a material gathered while it is open shows at once.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "core/async/task.h"
#include "desktop/panels/panel_kit.h"

class QLineEdit;
class QPlainTextEdit;
class QStackedLayout;
class QVBoxLayout;

namespace halvo {
class TopicService;
class ContextSamplingService;
}  // namespace halvo

namespace halvo::desktop {

class TopicPanel : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMaxListed = 60;
  static constexpr int kMaxAppChips = 24;

  // The keywords text split at "," and "，", each trimmed, empty ones dropped.
  static QStringList splitKeywords(const QString& text);
  // "3-5 09:07": month and day without leading zeros, 24-hour time.
  static QString timeText(const QDateTime& at);
  // A keyword's or program's tag: the theme colour's tint, its label the theme colour brought
  // toward the ink as far as it must to read on the tint over the card.
  static QColor tagTint(const PanelLook& look);
  static QColor tagInk(const PanelLook& look);

  // Brings the window to full mode and, once there, shows the dialog over the app's window. Runs
  // on the controller and the services, not on the view that asked (which the switch removes).
  static Task<> open(PanelServices services);
  // The dialog over `window`; completes when it closes.
  static Task<> showOver(QWidget* window, PanelServices services);

  TopicPanel(PanelServices services, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* goalField() const { return goal_; }
  QLineEdit* keywordsField() const { return keywords_; }
  QStringList pickedApps() const { return picked_; }
  bool showsForm() const;
  int listedMaterials() const { return listed_; }

  Task<> start();
  Task<> finish();
  Task<> remove();
  void togglePick(const QString& process);

signals:
  // A topic was started: the dialog closes.
  void started();

private:
  void rebuild();
  void buildForm();
  void buildActive();

  PanelServices s_;
  PanelLook look_;
  QPointer<TopicService> topics_;
  QPointer<ContextSamplingService> context_;
  QStringList picked_;
  int listed_ = 0;
  QStackedLayout* stack_ = nullptr;
  QWidget* form_ = nullptr;
  QWidget* active_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* goal_ = nullptr;
  QLineEdit* keywords_ = nullptr;
  QVBoxLayout* activeCol_ = nullptr;
};

}  // namespace halvo::desktop
