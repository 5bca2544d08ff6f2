// The letter-shaped card of the paper kit (EnvelopeCard) with its postage stamp
// (StampTicket): a tone strip on the top edge, an optional kicker, title and summary, the
// caller's content, optional punched holes and a wax seal at the bottom or in the corner.
#pragma once

#include <QColor>
#include <QWidget>

#include "design/palette.h"
#include "design/paper_text.h"

class QVBoxLayout;

namespace halvo::design {

class StampTicket : public QWidget {
  Q_OBJECT
public:
  static constexpr int kHeight = 40;
  StampTicket(const QString& text, const QString& subText, const QColor& colour, double leftGap = 0,
              QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  QString sub_;
  QColor colour_;
  double leftGap_;
};

struct EnvelopeCardOptions {
  QString title;
  QString summary;
  QString kicker;
  QColor tone = kit::gold;
  QString stampText;
  QString stampSub;
  bool holes = false;
  bool sealed = false;
  QString sealPosition = QStringLiteral("bottom");  // "bottom", "corner"; anything else: no seal
  double sealSize = 42;
  bool tinted = false;
  QString sealLetter;
  double topMargin = 16;
  double padding = 16;
  double radius = 18;
};

class EnvelopeCard : public QWidget {
  Q_OBJECT
public:
  static constexpr double kStripWidth = 26;
  static constexpr double kStripHeight = 3;
  static constexpr double kStripLeft = 16;
  static constexpr double kHoleSize = 5;

  EnvelopeCard(QWidget* child, const EnvelopeCardOptions& options = {}, QWidget* parent = nullptr);

  const EnvelopeCardOptions& options() const { return o_; }
  bool hasHeader() const { return !o_.title.isEmpty() || !o_.kicker.isEmpty(); }
  bool bottomSeal() const { return o_.sealed && o_.sealPosition == QLatin1String("bottom"); }
  bool cornerSeal() const { return o_.sealed && o_.sealPosition == QLatin1String("corner"); }
  // The box of the card inside the widget (below the top margin).
  QRectF boxRect() const;
  QWidget* seal() const { return seal_; }
  StampTicket* stamp() const { return stamp_; }
  PaperText* summaryText() const { return summary_; }
  // Changes the summary in place (a card with a header only); an empty one is hidden.
  void setSummary(const QString& summary);
  PaperText* plainStampText() const { return plainStamp_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* sealView(QWidget* parent) const;
  void placeCornerSeal();

  EnvelopeCardOptions o_;
  QWidget* seal_ = nullptr;
  StampTicket* stamp_ = nullptr;
  PaperText* summary_ = nullptr;
  PaperText* plainStamp_ = nullptr;
  QVBoxLayout* texts_ = nullptr;
};

}  // namespace halvo::design
