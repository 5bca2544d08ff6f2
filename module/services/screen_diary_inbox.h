// The queue of screenshot files waiting to become diary entries, with its offer mode. On the
// desktop nothing feeds it (captures use the controller's pending queue), so it stays empty.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace halvo {

class ScreenDiaryInbox : public QObject {
  Q_OBJECT

public:
  static constexpr int kBatchSize = 5;

  using QObject::QObject;

  void push(const QString& path);
  std::optional<QString> path() const;
  bool hasPending() const { return pending_ && !queue_.isEmpty(); }
  QStringList queue() const { return queue_; }
  void clear();
  void dropAt(const QString& path);
  void clearAll();
  void setMode(const QString& mode);
  void fail(const QString& message);
  void clearError();

  QString mode() const { return mode_; }
  std::optional<QString> error() const { return error_; }
  qint64 batchCount() const { return batchCount_; }
  bool pending() const { return pending_; }

signals:
  void changed();

private:
  QString mode_ = QStringLiteral("each");
  qint64 batchCount_ = 0;
  QStringList queue_;
  bool pending_ = false;
  std::optional<QString> error_;
};

}  // namespace halvo
