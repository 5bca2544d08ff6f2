#include "features/diary/diary_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/paper_text.h"

namespace halvo::diary {

using design::ts;

namespace {

// A round dot of a fixed colour.
class Dot : public QWidget {
public:
  Dot(const QColor& colour, int size) : colour_(colour) { setFixedSize(size, size); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawEllipse(rect());
  }

private:
  QColor colour_;
};

}  // namespace

MoodChip::MoodChip(const MoodOption& option, bool selected, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), option_(option), selected_(selected) {
  setObjectName(QStringLiteral("moodChip"));
}

QSize MoodChip::sizeHint() const {
  const QFontMetrics fm(ts(QColor(), 12.5, 500).font());
  return QSize(12 + 7 + 6 + fm.horizontalAdvance(option_.label) + 14, 30);
}

void MoodChip::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(selected_ ? Qt::NoPen : QPen(pal.hairline, 1));
  p.setBrush(selected_ ? kDiaryTone : pal.sunken);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  const QColor dot = selected_ ? selectedInk() : moodTint(option_.key);
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(QRectF(12, height() / 2.0 - 3.5, 7, 7));
  p.setFont(ts(QColor(), 12.5, 500).font());
  p.setPen(selected_ ? selectedInk() : pal.textRole(design::PaletteRole::InkSoft));
  p.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft, option_.label);
}

QColor MoodChip::selectedInk() { return design::readableOn(Qt::white, kDiaryTone); }

QWidget* timelineRow(const DiaryItem& item, std::function<void()> onTap) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("timelineRow"));
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 10, 0, 10);
  l->setSpacing(8);

  auto* left = new QWidget;
  left->setFixedWidth(42);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 4, 0, 0);
  ll->setSpacing(4);
  ll->addWidget(new Dot(moodTint(item.mood), 8), 0, Qt::AlignHCenter);
  auto* time = tipcase::plainText(item.time, ts(QColor(), 10), design::PaletteRole::InkFaint, false);
  time->setAlignment(Qt::AlignHCenter);
  ll->addWidget(time);
  ll->addStretch(1);
  l->addWidget(left, 0, Qt::AlignTop);

  auto* right = new tipcase::Tappable(std::move(onTap));
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(3);
  const bool hasText = !item.text.isEmpty();
  const QString body = hasText ? item.text : QString::number(item.wordCount) + u(" 个字");
  if (!item.title.isEmpty()) {
    auto* title = tipcase::plainText(item.title, ts(QColor(), 14, 600), design::PaletteRole::Ink, false);
    title->setMaxLines(1);
    rl->addWidget(title);
    auto* text = tipcase::plainText(body, ts(QColor(), 12.5, 400, false, 0, 1.5),
                                    hasText ? design::PaletteRole::InkSoft : design::PaletteRole::InkFaint);
    text->setMaxLines(2);
    rl->addWidget(text);
  } else {
    auto* text = tipcase::plainText(body, ts(QColor(), 14, 400, false, 0, 1.5),
                                    hasText ? design::PaletteRole::Ink : design::PaletteRole::InkFaint);
    text->setMaxLines(2);
    rl->addWidget(text);
  }
  l->addWidget(right, 1);
  return row;
}

}  // namespace halvo::diary
