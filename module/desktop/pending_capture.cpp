#include "desktop/pending_capture.h"

namespace halvo {

QString PendingCapture::statusText() const {
  if (kind == PendingKind::Text) return QStringLiteral("待确认");
  switch (state) {
    case PendingState::Recognizing:
      return QStringLiteral("正在认图…");
    case PendingState::Ready:
      return QStringLiteral("认出来了");
    case PendingState::Failed:
      break;
  }
  return QStringLiteral("没认出来");
}

QString PendingCapture::headline() const {
  if (const QString t = title.trimmed(); !t.isEmpty()) return t;
  if (const QString c = content.trimmed(); !c.isEmpty()) return c;
  if (kind == PendingKind::Text && !text.isEmpty()) return text;
  return QStringLiteral("这张截图");
}

}  // namespace halvo
