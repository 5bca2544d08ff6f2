// What the desktop core needs of the screenshot-to-diary back end: a recognition draft for an
// image, polling it until it is done, confirming it as a diary entry, plain submission without a
// draft, and feedback on drafts. Implemented by the awareness services.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/task.h"
#include "services/screen_draft.h"

namespace halvo {

class ApiException;

class DesktopScreenService : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // A draft for the image, none without a signed-in user or an unreadable image. A failed
  // request throws. `asked`: the user asked for this one picture ("重新识别"), which goes up also
  // while automatic recognition is off.
  virtual Task<std::optional<ScreenDraft>> createDraft(QString app, QString imagePath,
                                                       QString windowTitle = {}, bool asked = false) = 0;
  // Polls until the draft is no longer processing; none when it never finishes. Never throws.
  virtual Task<std::optional<ScreenDraft>> pollDraft(QString draftId) = 0;
  // The diary id ("ok" when the service took it without naming one), "" when nothing was sent. A
  // failed request throws.
  virtual Task<QString> confirm(QString content, QString draftId, QString imageUrl, QString mood,
                                QString tags, QString title) = 0;
  // "accept", "edit" or "discard" for a draft; failures are ignored.
  virtual Task<> feedback(QString action, QString draftId, QString editedContent = {},
                          QString reason = {}) = 0;
  // A diary entry without a draft: the diary id (or "ok"), "" on any failure. Never throws.
  virtual Task<QString> submitDirect(QString content, QString tags = {}, QString title = {},
                                     QString imageUrl = {}, QString mood = {}) = 0;
  // The same for work nobody watches: it never shows a message. "" when nothing was saved (not
  // sent, or refused by the service). Throws ApiException when the request went out but no
  // answer came back (a time-out, a broken connection): the entry may exist then.
  virtual Task<QString> submitInBackground(QString content, QString tags, QString title) = 0;

  // Whether a raised confirmation was refused by the service itself (it answered, with a failing
  // envelope): nothing was saved, so the same text may be submitted another way. After a
  // time-out or a lost connection it may have been saved: no second try then.
  static bool refusedByService(const ApiException& error);
  // Whether a failed save surely saved nothing: it never reached the service, or the service
  // answered with a refusal of the request (an envelope, or a 4xx status).
  static bool surelyNotSaved(const ApiException& error);
};

}  // namespace halvo
