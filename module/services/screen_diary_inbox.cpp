#include "services/screen_diary_inbox.h"

namespace halvo {

void ScreenDiaryInbox::push(const QString& path) {
  if (path.isEmpty()) return;
  queue_.append(path);
  error_.reset();
  if (mode_ == QLatin1String("batch")) {
    if (++batchCount_ >= kBatchSize) {
      batchCount_ = 0;
      pending_ = true;
    }
  } else {
    pending_ = true;
  }
  emit changed();
}

std::optional<QString> ScreenDiaryInbox::path() const {
  if (queue_.isEmpty()) return std::nullopt;
  return queue_.first();
}

void ScreenDiaryInbox::clear() {
  if (!queue_.isEmpty()) queue_.removeFirst();
  pending_ = false;
  emit changed();
}

void ScreenDiaryInbox::dropAt(const QString& path) {
  const qsizetype index = queue_.indexOf(path);
  if (index < 0) return;
  queue_.removeAt(index);
  if (queue_.isEmpty()) pending_ = false;
  emit changed();
}

void ScreenDiaryInbox::clearAll() {
  queue_.clear();
  pending_ = false;
  batchCount_ = 0;
  emit changed();
}

void ScreenDiaryInbox::setMode(const QString& mode) {
  mode_ = (mode == QLatin1String("batch") || mode == QLatin1String("auto")) ? mode : QStringLiteral("each");
  pending_ = false;
  batchCount_ = 0;
  emit changed();
}

void ScreenDiaryInbox::fail(const QString& message) {
  error_ = message;
  emit changed();
}

void ScreenDiaryInbox::clearError() {
  error_.reset();
  emit changed();
}

}  // namespace halvo
