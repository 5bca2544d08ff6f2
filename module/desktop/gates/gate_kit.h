// Small pieces the desktop's first screens share: the page backdrop with a centred, scrolling
// column, the outlined and link buttons, and the service web site's pages opened in the
// system browser.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace halvo::desktop {

// The service's web site, home of the "/privacy" and "/terms" pages.
inline constexpr const char* kSiteBase = "https://halvo.space";
QUrl sitePage(const QString& path);

// Opens an address in the system browser. Answers false when the browser did not take it;
// throws when the launcher itself failed. Replaceable for tests.
using UrlLauncher = std::function<bool(const QUrl&)>;
void setUrlLauncher(UrlLauncher launcher);  // empty: the system's own
bool launchUrl(const QUrl& url);
// Opens a page of the service's web site; a launcher that fails outright gives the toast
// "打开失败，请检查网络或浏览器" when `reportFailure`, a browser that merely did not open says nothing.
void openSiteLink(const QString& path, bool reportFailure);

// The page colour of the palette behind a column at most `maxWidth` wide, centred and
// scrolling when the window is too low. Widgets go into column().
class GatePage : public QWidget {
  Q_OBJECT
public:
  explicit GatePage(int maxWidth, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  QWidget* columnHost() const { return host_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* host_;
  QVBoxLayout* column_;
};

// A plain-text push button, filled, outlined or a bare (underlined) text in `colour`,
// restyled from the palette when it changes.
class GateButton : public QPushButton {
  Q_OBJECT
public:
  enum class Look { Filled, Outlined, Link, Text };
  GateButton(const QString& text, Look look, std::function<QColor(const QWidget*)> colour,
             QWidget* parent = nullptr);
  void setFontSize(double px);
  // Busy: a small white spinner takes the text's place (filled buttons).
  void setBusy(bool busy);
  bool busy() const { return dots_ != nullptr; }
  QString label() const { return label_; }
  void setLabel(const QString& label);

protected:
  bool event(QEvent* event) override;

private:
  void restyle();
  void placeDots();
  Look look_;
  QString label_;
  QWidget* dots_ = nullptr;
  std::function<QColor(const QWidget*)> colour_;
  double fontPx_ = 14;
  QColor styled_;
  bool dark_ = false;
};

// The accent colour of the palette above `w`.
QColor accentOf(const QWidget* w);

}  // namespace halvo::desktop
