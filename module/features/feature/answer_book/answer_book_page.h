// "答案之书": the user writes down a question, or only thinks of one, and opens a page: one of
// ten fixed answers with a short hint, picked at random. Local only: nothing is sent or stored.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

#include "widgets/reflection_common.h"

namespace halvo::design {
class TextController;
}

namespace halvo::feature {

struct Answer {
  const char* text;
  const char* hint;
};
const std::array<Answer, 10>& bookAnswers();

class AnswerBookPageState : public QObject {
  Q_OBJECT
public:
  // `pick` gives an index from 0 to 9; by default a newly seeded generator draws it, every
  // row equally likely and earlier picks not remembered.
  explicit AnswerBookPageState(std::function<int()> pick = {}, QObject* parent = nullptr);

  design::TextController* question;
  QString answerText;
  QString hintText;
  QString askedQuestion;
  bool revealed = false;

  // Draws an answer for the trimmed question; a blank question becomes "我心里的事".
  void reveal();
  // How many answers were drawn on this page.
  int draws() const { return draws_; }

signals:
  void changed();

private:
  std::function<int()> pick_;
  int draws_ = 0;
};

class AnswerBookPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  // `pick` chooses the answer (at random when empty; the gallery fixes it).
  explicit AnswerBookPage(QWidget* parent = nullptr, std::function<int()> pick = {});
  AnswerBookPageState* state() const { return state_; }
  void refresh() override;

private:
  AnswerBookPageState* state_;
  QPointer<reflection::KeyedSlot> answer_;
};

}  // namespace halvo::feature
