// The home page's state: the verse of the day, the newest letters with their count and seal
// letters, the growth progress in tubes, the open to-dos, the pending letter request and the
// quick modules. It only reads from the service.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "design/palette.h"
#include "features/home/home_quick_modules.h"
#include "widgets/reflection_common.h"

namespace halvo::design {
class TextController;
}

namespace halvo::home {

struct VelinRecent {
  QString requestId;
  QString recordId;
  QString title;
  QString message;
  QString category;
  QString createdAt;
  static VelinRecent of(const QJsonObject& item);
};

struct TodoPeek {
  QString title;
};

class HomePageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kMinQuestion = 5;
  struct Poem {
    const char* first;
    const char* second;
  };
  static const Poem kPoems[10];

  // `today` gives the local date (tests pass a fixed one); `accent` the palette's accent now.
  HomePageState(reflection::PageHooks hooks, StorageService* storage, std::function<QDate()> today,
                std::function<QColor()> accent, QObject* parent = nullptr);
  ~HomePageState() override;

  int askMode = 1;
  design::TextController* askController;
  QString pendingHint;
  QList<VelinRecent> recent;
  int velinCount = 0;
  QStringList sealLetters{QStringLiteral("R")};
  QList<TodoPeek> todos;
  int todoCount = 0;
  int growthPercent = 0;
  QList<design::Tube> tubes;
  int totalDiaries = 0;
  int lap = 1;
  bool loading = true;
  bool loggedOut = false;
  QString poemFirst;
  QString poemSecond;
  HomeQuickModules* quickModules() const { return quick_.get(); }

  // The verse index of a local date: days since 1970-01-01, modulo 10.
  static int poemIndex(const QDate& date);
  // A progress value as the growth strip shows it: a fraction or tube count up to 10 times 100;
  // negative, infinite or unreadable: 0.
  static int percentOf(const QJsonValue& raw);
  // Up to three distinct seal letters of the letters, in order; ["R"] when none.
  static QStringList sealLettersOf(const QList<VelinRecent>& letters);
  // The open to-dos of a to-do list reply.
  static QList<TodoPeek> openTodosOf(const QJsonObject& reply);
  static QString pendingHintOf(const QJsonObject& reply);
  // The letters of one list reply ("records", else "data.records").
  static QList<VelinRecent> recentOf(const QJsonObject& reply);
  // What opens the reading page of a letter, and the letter page with a question.
  static QJsonObject letterArgs(const VelinRecent& v);
  static QJsonObject askArgs(const QString& question);
  // "MM.DD" of the letter's date, of `today` when the letter carries none.
  static QString stampDate(const QString& createdAt, const QDate& today);
  QString heroStamp() const;

  void pickPoem();
  Task<> boot();
  Task<> refresh();
  Task<> loadGrowth();
  Task<> loadVelin();
  Task<> loadTodos();
  Task<> loadPending();
  // The ask card's button: false (and a toast) when the question is too short.
  Task<> onAsk();
  Task<> openVelin();
  // Opens a page and refreshes when it returns.
  Task<> go(QString route, QJsonObject args = {});

signals:
  void changed();

private:
  void applyGrowth(const QJsonObject& reply);
  Task<QList<VelinRecent>> fetchRecent(QString moruId, QString status);
  reflection::PageHooks hooks_;
  std::function<QDate()> today_;
  std::function<QColor()> accent_;
  std::unique_ptr<HomeQuickModules> quick_;
};

}  // namespace halvo::home
