#include "features/reflection/review_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "widgets/reflection_views.h"

namespace halvo::reflection {

using design::PaletteRole;
using design::ts;
using tipcase::hRow;
using tipcase::plainText;

namespace {


// A small dot before a bullet line.
class Dot : public QWidget {
public:
  explicit Dot(QColor c) : c_(c) { setFixedSize(6, 20); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c_);
    p.drawEllipse(QRectF(0, 7, 6, 6));
  }

private:
  QColor c_;
};

}  // namespace

ReviewPage::ReviewPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ReviewPage"));
  state_ = new ReviewState(hooksOf(this), this);
  connect(state_, &ReviewState::changed, this, &ReviewPage::refresh);
}

void ReviewPage::firstShown() { state_->load(); }

QWidget* ReviewPage::statsCard() {
  auto* cells = new QWidget;
  auto* l = new QHBoxLayout(cells);
  l->setContentsMargins(0, 4, 0, 0);
  l->setSpacing(8);
  for (const auto& [label, value] : state_->stats) {
    auto* v = plainText(value, ts(QColor(), 22, 700), PaletteRole::Ink, false);
    v->setMaxLines(1);
    v->setAlignment(Qt::AlignCenter);
    auto* k = plainText(label, ts(QColor(), 11), PaletteRole::InkFaint, false);
    k->setAlignment(Qt::AlignCenter);
    auto* cell = column({v, k}, 2);
    cell->setObjectName(QStringLiteral("statCell"));
    l->addWidget(cell, 1);
  }
  auto* card = toneCard(cells, design::DQ::read(this).accent, u("这段时间"), u("几个数字，读你的节奏"), true);
  card->setObjectName(QStringLiteral("statsCard"));
  return card;
}

QWidget* ReviewPage::bullets(const QString& label, const QStringList& items) {
  const QColor accent = design::DQ::read(this).accent;
  QList<QWidget*> rows{new design::Kicker(label, accent)};
  for (const QString& item : items) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new Dot(design::withAlpha(accent, QStringLiteral("AA"))), 0, Qt::AlignTop);
    l->addWidget(plainText(item, ts(QColor(), 14, 400, false, 0, 1.6), PaletteRole::Ink), 1);
    rows << row;
  }
  return column(rows, 6);
}

QWidget* ReviewPage::reportCard() {
  const Report& r = state_->report;
  const QColor accent = design::DQ::read(this).accent;
  QList<QWidget*> items;
  items << hRow({new design::Kicker(u("这个周期的一封信"), accent), nullptr,
                 r.diaryCount > 0 ? plainText(QString::number(r.diaryCount) + u(" 篇手记"), ts(QColor(), 12),
                                              PaletteRole::InkSoft, false)
                                  : nullptr});
  if (!r.letter.isEmpty())
    items << plainText(r.letter, ts(QColor(), 15, 400, false, 0, 1.8), PaletteRole::Ink);
  const std::pair<const char*, const QStringList*> sections[] = {{"本月亮点", &r.highlights},
                                                                 {"反复出现的模式", &r.patterns},
                                                                 {"洞察", &r.insights},
                                                                 {"建议", &r.suggestions}};
  for (const auto& [label, list] : sections)
    if (!list->isEmpty()) items << bullets(u(label), *list);
  if (!r.nextFocus.isEmpty()) {
    auto* box = new RoundedBox(
        column({new design::Kicker(u("下阶段关注"), accent),
                plainText(r.nextFocus, ts(QColor(), 14, 400, false, 0, 1.6), PaletteRole::Ink)},
               6),
        design::withAlpha(accent, QStringLiteral("1A")), 12, QMargins(12, 10, 12, 10));
    box->setObjectName(QStringLiteral("nextFocus"));
    items << box;
  }
  if (!r.outlook.isEmpty())
    items << plainText(r.outlook, ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft);
  auto* card = toneCard(column(items, 12), accent, u("本期回顾"), r.period);
  card->setObjectName(QStringLiteral("reportCard"));
  return card;
}

QWidget* ReviewPage::emptyReportCard() {
  auto* card = toneCard(
      new design::EmptyView(u("本期回顾还在生成中"), u("多写几篇手记后再来看看"), QStringLiteral("diary")),
      design::DQ::read(this).accent);
  card->setObjectName(QStringLiteral("emptyReportCard"));
  return card;
}

QWidget* ReviewPage::adviceCard() {
  auto* card = toneCard(plainText(state_->advice, ts(QColor(), 14, 400, false, 0, 1.7), PaletteRole::Ink),
                        design::DQ::read(this).accent, u("阶段建议"));
  card->setObjectName(QStringLiteral("adviceCard"));
  return card;
}

QWidget* ReviewPage::historyRow(const QJsonObject& entry) {
  const HistoryRow h = HistoryRow::of(entry);
  auto* title = plainText(h.title, ts(QColor(), 14, 600), PaletteRole::Ink);
  QList<QWidget*> left{title};
  if (!h.summary.isEmpty()) {
    auto* s = plainText(h.summary, ts(QColor(), 12, 400, false, 0, 1.5), PaletteRole::InkSoft);
    s->setMaxLines(2);
    left << s;
  }
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("historyRow"));
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 10, 0, 10);
  l->setSpacing(10);
  l->addWidget(column(left, 4), 1);
  if (!h.date.isEmpty()) {
    auto* d = plainText(h.date, ts(QColor(), 12), PaletteRole::InkFaint, false);
    d->setObjectName(QStringLiteral("historyDate"));
    l->addWidget(d, 0, Qt::AlignTop);
  }
  return row;
}

QWidget* ReviewPage::historyCard() {
  const QColor accent = design::DQ::read(this).accent;
  const int n = int(state_->history.size());
  QList<QWidget*> rows;
  if (n == 0) {
    auto* pill = new tipcase::Pill(
        u("去写手记"), accent, design::readableOn(Qt::white, accent),
        [this] { hooksOf(this).openRoute(QStringLiteral("/pages/diary/diary")); }, 30);
    pill->setObjectName(QStringLiteral("toDiary"));
    rows << new design::EmptyView(u("还没有周期回顾"), u("先多写几篇手记吧"), QStringLiteral("diary"))
         << hRow({nullptr, pill, nullptr});
  } else {
    for (int i = 0; i < n; ++i) {
      if (i > 0) rows << hairline();
      rows << historyRow(state_->history[i]);
    }
  }
  auto* card = toneCard(column(rows, 0), accent, u("历史回信"),
                        n > 0 ? u("共 ") + QString::number(n) + u(" 封") : QString(), true);
  card->setObjectName(QStringLiteral("historyCard"));
  return card;
}

void ReviewPage::refresh() {
  const QColor accent = design::DQ::read(this).accent;
  QWidget* body = nullptr;
  if (state_->loading) {
    body = new design::LoadingView(u("正在读这段时间…"));
  } else {
    QList<QWidget*> items;
    if (!state_->stats.isEmpty()) items << statsCard();
    if (state_->reportLoaded) items << (state_->report.hasAny() ? reportCard() : emptyReportCard());
    if (!state_->advice.isEmpty()) items << adviceCard();
    items << historyCard();
    auto* button = new design::GlowButton(
        state_->generating ? u("正在写这一封…") : u("再写一封回顾"), accent, 46,
        [this] { state_->generate(); }, !state_->generating, state_->generating);
    button->setObjectName(QStringLiteral("generate"));
    items << button;
    // Room under the last button for its glow: the scroll content ends right below it.
    auto* glowRoom = new QWidget;
    glowRoom->setFixedHeight(18);
    items << glowRoom;
    body = column(items, 14);
  }
  design::PaperScaffoldOptions o;
  o.title = u("周期回顾");
  o.subtitle = u("把这段时间，读成一封信");
  o.actionText = u("成长看板");
  o.onAction = [this] { hooksOf(this).openRoute(QStringLiteral("/pages/growth/growth")); };
  o.auraColour = accent;
  setScaffold(body, o);
}

}  // namespace halvo::reflection
