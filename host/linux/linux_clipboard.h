// The clipboard on Linux: change notices while the watch is on (the X server's owner-change
// notices through XFixes, as Windows' clipboard listener; QClipboard's signal without X11), the
// text and whether its source marked it secret, the host's own writes.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <string>

#include "host/core/desktop_host.h"

namespace halvo::host {

class LinuxClipboard : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  explicit LinuxClipboard(std::function<DesktopHost*()> host, QObject* parent = nullptr);
  ~LinuxClipboard() override;

  bool setListening(bool on);
  ClipboardText read() const;
  bool write(const std::string& text);
  // True when the clipboard's content is marked as a password manager's secret.
  bool isSecret() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  void postUpdate();
  // Whether the X server names one of our windows as the clipboard's owner (true without X11).
  bool ownsX11Clipboard() const;
  void retryWrite(const QString& text, quint64 generation, int attempt);

  static constexpr int kWriteAttempts = 5;
  quint64 writeGeneration_ = 0;

  std::function<DesktopHost*()> host_;
  QMetaObject::Connection listening_;
  bool filtering_ = false;
  int fixesEventBase_ = -1;
  unsigned long clipboardAtom_ = 0;
};

}  // namespace halvo::host
