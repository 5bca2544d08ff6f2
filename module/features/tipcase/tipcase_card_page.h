// The letter card page: one letter as a card meant for a screenshot (the question as title, the
// answer as text, the service's footer lines).
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include "widgets/tipcase_views.h"

#include "core/async/task.h"

namespace halvo::tipcase {

class TipcaseCardPage : public LetterPage {
  Q_OBJECT
public:
  TipcaseCardPage(QString requestId, QString recordId, QString title, QString summary,
                  QWidget* parent = nullptr);

  bool loading = true;
  QString question;
  QString answer;
  QString createdAt;

  Task<> load();
  // "MM.dd" of `createdAt`, else of `today`.
  static QString stampDate(const QString& createdAt, const QDate& today = QDate::currentDate());
  // The letter map of a detail reply; none when the reply holds none.
  static std::optional<QJsonObject> letterOf(const QJsonObject& reply);
  void refresh() override;

protected:
  void firstShown() override;

private:
  QString requestId_;
  QString recordId_;
  QString title_;
  QString summary_;
  QWidget* body_ = nullptr;
  QPointer<QWidget> content_;
};

}  // namespace halvo::tipcase
