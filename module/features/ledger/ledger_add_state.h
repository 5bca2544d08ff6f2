// The state of the ledger entry form: direction, amount, category, merchant and note of a new
// record or of the record being edited; the category lists (built in, replaced by the user's
// own lists from the service); the loading of an edited record; and the save. Plain logic;
// the page draws it and redraws on changed().
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include "core/async/task.h"
#include "features/ledger/ledger_support.h"

namespace halvo {
class Clock;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::ledger {

class LedgerAddPageState : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kCloseDelay{320};

  LedgerAddPageState(QString recordId, LedgerHooks hooks, Clock* clock = nullptr, QObject* parent = nullptr);

  static QStringList defaultExpenseCategories();
  static QStringList defaultIncomeCategories();
  // The names of a category list: map items give "name", else "category"; other items their
  // text form; empty names dropped; a value that is no list gives none.
  static QStringList pick(const QJsonValue& value);

  design::TextController* amountInput;
  design::TextController* merchantInput;
  design::TextController* noteInput;
  QString direction = QStringLiteral("expense");
  QString category;
  QString loadedTime;
  bool loading = false;
  bool saving = false;
  bool saved = false;
  // Editing: whether the record has been read, so a save cannot overwrite it with a blank form.
  bool recordLoaded = false;
  QStringList expenseCategories = defaultExpenseCategories();
  QStringList incomeCategories = defaultIncomeCategories();

  QString recordId() const { return recordId_; }
  bool isEdit() const { return !recordId_.isEmpty(); }
  QStringList categories() const;
  // The record's time: an edited record's loaded time, else the present local time.
  QString transTime() const;
  // The record as it is sent (without "moru_id" and "record_id"), the amount given in fen.
  QJsonObject recordBody(qint64 fen) const;
  bool canSave() const { return !saving && !saved && (!isEdit() || recordLoaded); }

  // Categories first, then (editing) the record: the record's category is set over them.
  Task<> start();
  Task<> loadCategories();
  Task<> loadRecord();
  void setDirection(const QString& next);
  void pickCategory(const QString& name);
  Task<> save();
  // Whether the user changed the form: a text typed over (a draft taken back counts), the
  // direction or the category picked.
  bool changedByUser() const;
  // Every way back from the form (Esc, Alt+Left, the back control): a save on its way is waited
  // for; a changed form is saved before the page closes, and the page stays when that fails; a
  // changed form that cannot be saved (no amount, no category) asks whether to give the change
  // up. Asked again while it runs, it does nothing more: the page closes once.
  Task<> requestBack();

signals:
  void changed();
  // A save to the service has ended, saved or not.
  void saveEnded();

private:
  bool applyCategories(const QJsonObject& reply);
  void applyRecord(const QJsonObject& reply);

  QString recordId_;
  LedgerHooks hooks_;
  Clock* clock_;
  bool picked_ = false;   // the user chose the direction or the category
  bool backing_ = false;  // a way back is running
};

}  // namespace halvo::ledger
