// The paper kit's labels and page header: Kicker (a dot and a small label), SectionTitle and
// PageTitle (back button, action pill, title and subtitle).
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "design/paper_text.h"

namespace halvo::design {

class Kicker : public QWidget {
  Q_OBJECT
public:
  static constexpr double kDot = 5;
  static constexpr double kDotRadius = 3;
  static constexpr double kGap = 6;

  Kicker(const QString& text, const QColor& colour, QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TextStyle style() const;
  QString text_;
  QColor colour_;
};

class SectionTitle : public PaperText {
  Q_OBJECT
public:
  explicit SectionTitle(const QString& text, QWidget* parent = nullptr);
};

// A header control: a press and a release inside it make a tap, after a light haptic.
class HeaderTapTarget : public QWidget {
  Q_OBJECT
public:
  explicit HeaderTapTarget(QWidget* parent);

signals:
  void tapped();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The round "←" button of page headers.
class BackButton : public HeaderTapTarget {
  Q_OBJECT
public:
  static constexpr double kSize = 34;
  explicit BackButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(int(kSize), int(kSize)); }

protected:
  void paintEvent(QPaintEvent* event) override;
};

// The accent pill at the right of page headers.
class ActionPill : public HeaderTapTarget {
  Q_OBJECT
public:
  explicit ActionPill(const QString& text, QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TextStyle style() const;
  QString text_;
};

class PageTitle : public QWidget {
  Q_OBJECT
public:
  static constexpr int kRowHeight = 40;

  PageTitle(const QString& title, const QString& subtitle = QString(), bool showBack = true,
            const QString& actionText = QString(), std::function<void()> onAction = {},
            QWidget* parent = nullptr);

  BackButton* backButton() const { return back_; }
  ActionPill* actionPill() const { return pill_; }
  PaperText* titleText() const { return title_; }
  PaperText* subtitleText() const { return subtitle_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  BackButton* back_ = nullptr;
  ActionPill* pill_ = nullptr;
  PaperText* title_ = nullptr;
  PaperText* subtitle_ = nullptr;
};

}  // namespace halvo::design
