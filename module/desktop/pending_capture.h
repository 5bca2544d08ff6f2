// One capture waiting for the user: a copied text, a copied image or a screenshot of a watched
// application, until it is confirmed as a diary entry, thrown away or recorded automatically.
#pragma once

#include <QDateTime>
#include <QString>

namespace halvo {

enum class PendingKind { Text, Image };

// Compared by this order. Nothing assigns `Failed` today (an image that is not recognised
// leaves the queue); views show it as "没认出来".
enum class PendingState { Recognizing, Ready, Failed };

struct PendingCapture {
  int id = 0;  // 1, 2, 3 ... per process
  PendingKind kind = PendingKind::Text;
  QDateTime createdAt;
  QString imagePath;  // images only
  QString text;       // texts only
  PendingState state = PendingState::Ready;
  QString title;
  QString content;  // a text item's content is its text
  QString mood;
  QString tags;  // comma list
  QString draftId;
  QString imageUrl;
  QString user;  // the signed-in user when it was queued; never recorded for anyone else
  QString key;   // names the item in the user's waiting file, across runs
  // A save of it went out and the program ended before the answer: it may be in the diary, so
  // nothing records it by itself any more; the user decides.
  bool maybeSaved = false;

  // "正在认图…" / "认出来了" / "没认出来" for images, "待确认" for texts.
  QString statusText() const;
  // The trimmed title, else the trimmed content, else a text item's text, else "这张截图".
  QString headline() const;
};

}  // namespace halvo
