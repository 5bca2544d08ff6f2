// The state of the diary detail page: the entry as the service sent it, reading or editing, and
// the save and delete of the entry. Plain logic; the page draws it and redraws on changed().
#pragma once

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

#include "core/async/task.h"

namespace halvo {
class Api;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::diary {

class DiaryDetailPageState : public QObject {
  Q_OBJECT
public:
  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> success;
    std::function<Task<bool>(QString title, QString content, QString okText)> confirm;
    // Closes the page with a result.
    std::function<void(bool result)> close;
    // The entry was changed or deleted: the other views of the diary read theirs again.
    std::function<void()> wrote;
  };

  DiaryDetailPageState(QString diaryId, Hooks hooks, QObject* parent = nullptr);

  std::optional<QJsonObject> data;
  bool loading = true;
  bool editing = false;
  bool saving = false;
  bool saved = false;  // an edit reached the service: the page under this one shows old text
  design::TextController* editCtrl;

  QString diaryId() const { return diaryId_; }
  QString content() const;
  // The body shown: the content, or the placeholder when there is none.
  QString bodyMarkdown() const;
  bool placeholderBody() const { return content().isEmpty(); }
  // "12 字" by UTF-16 units; empty without content.
  QString countText() const;

  Task<> load();
  void startEdit();
  Task<> save();
  Task<> remove();
  // Every way back from the page (the editor hides its back control, so Esc and Alt+Left are
  // the user's only way out of it): a save on its way is waited for; an edited body is saved
  // before the page closes, and the page stays when that fails; an emptied body asks whether to
  // give the edit up. Asked again while it runs, it does nothing more: the page closes once.
  Task<> requestBack();

signals:
  void changed();
  // A save to the service has ended, saved or not.
  void saveEnded();

private:
  // The rewrite of the body as the service takes it: the entry's own mood, tags and picture go
  // along, since the service stores every field as sent and empty values would wipe them.
  QJsonObject updateBody(const QString& moruId, const QString& text, const QJsonObject& current) const;
  void toast(const QString& text) const;

  QString diaryId_;
  Hooks hooks_;
  bool backing_ = false;  // a way back is running
};

}  // namespace halvo::diary
