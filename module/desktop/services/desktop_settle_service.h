// What the desktop core needs of silent settling: captured texts gathered into a batch and
// saved later as one diary entry. Implemented by the awareness services.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <stdexcept>

#include "core/async/task.h"

namespace halvo {

// One batch handed to the submit callback.
struct SettleDraft {
  QString title;
  QString content;
  QString tags;  // always "自动记录,静默沉淀"
  int count = 0;
  QString user;  // whose texts these are; saved only while that user is signed in
};

// What `submit` throws when the batch went out but no answer came back (a time-out, a broken
// connection): the entry may exist, so the batch is not sent again.
class SettleUnanswered : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class DesktopSettleService : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Set by the start-up: saves a batch and answers the diary id ("" on failure, and the batch is
  // tried again later; SettleUnanswered when it may have been saved); called with the number of
  // settled items after a save.
  std::function<Task<QString>(SettleDraft)> submit;
  std::function<void(int)> onSaved;
  // Set by the desktop controller: takes a batch that may have been saved, for the user to look
  // at; it is never sent again by the service.
  std::function<void(SettleDraft)> onUnanswered;

  // Starts the periodic due check.
  virtual void start() = 0;
  // True when the text was taken into the batch.
  virtual bool offer(QString text, QString app) = 0;
  // Saves the whole batch now; a failure puts the items back, a lost answer hands them on.
  virtual Task<> flush() = 0;
  // The signed-in user changed: what the previous one left is not kept for the next.
  virtual void userChanged() = 0;
  // Texts waiting in the batch.
  virtual int queueCount() const = 0;

signals:
  void changed();
};

}  // namespace halvo
