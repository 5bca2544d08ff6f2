// The frame of every paper page: the page colour, an optional aura behind everything, the
// page header, a body that scrolls by default and an optional floating layer on top.
#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace halvo::design {

class AuraBackground;
class PageTitle;

struct PaperScaffoldOptions {
  QString title;
  QString subtitle;
  bool showBack = true;
  QString actionText;
  std::function<void()> onAction;
  std::optional<QColor> auraColour;
  bool auraAnimated = false;
  bool scroll = true;
  QMargins padding{20, 0, 20, 30};
  // Laid over the whole page; `placeFloating` gives its geometry for the page's size
  // (none = across the bottom at its preferred height).
  QWidget* floating = nullptr;
  std::function<QRect(const QSize& page, QWidget* floating)> placeFloating;
};

class PaperScaffold : public QWidget {
  Q_OBJECT
public:
  PaperScaffold(QWidget* body, PaperScaffoldOptions options, QWidget* parent = nullptr);

  PageTitle* header() const { return header_; }
  AuraBackground* aura() const { return aura_; }
  QScrollArea* scrollArea() const { return scroll_; }
  QWidget* body() const { return body_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  PaperScaffoldOptions o_;
  QWidget* body_;
  PageTitle* header_;
  AuraBackground* aura_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_;
};

}  // namespace halvo::design
