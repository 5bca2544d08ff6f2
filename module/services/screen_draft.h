// One recognition draft of a screenshot, as the service writes it.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace halvo {

// One recognition draft, read from the "data" object of a draft reply.
struct ScreenDraft {
  QString draftId;
  QString status;  // "processing" while the service writes, "failed" when it gave up
  QString title;
  QString content;
  QString mood;
  QString tags;  // comma-separated
  QStringList imageUrls;
  QString ocrText;
  QString errorMsg;
  QString modelUsed;

  static ScreenDraft fromJson(const QJsonObject& map);

  bool processing() const { return status == QLatin1String("processing"); }
  bool failed() const { return status == QLatin1String("failed") || !errorMsg.isEmpty(); }
  bool hasText() const { return !content.trimmed().isEmpty(); }
  bool hasId() const { return !draftId.isEmpty(); }
  QString firstImageUrl() const { return imageUrls.isEmpty() ? QString() : imageUrls.first(); }
};

}  // namespace halvo
