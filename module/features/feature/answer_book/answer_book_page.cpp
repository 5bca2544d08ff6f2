#include "features/feature/answer_book/answer_book_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "design/wax_seals.h"
#include "features/feature/points/tone_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using reflection::column;
using tipcase::plainText;

namespace {


const QColor kBookGold{0xC9, 0xA0, 0x63};

// A thin line across its width in a colour.
class ToneRule : public QWidget {
public:
  explicit ToneRule(const QColor& colour) : colour_(colour) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), design::withAlpha(colour_, QStringLiteral("66")));
  }

private:
  QColor colour_;
};

QWidget* centred(QWidget* child) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addStretch(1);
  l->addWidget(child);
  l->addStretch(1);
  return w;
}

}  // namespace

const std::array<Answer, 10>& bookAnswers() {
  static const std::array<Answer, 10> rows{{
      {"去做就是了。", "行动会带来答案，而不是反过来。"},
      {"再等一等。", "时机未到，急着决定反而绕远。"},
      {"先问自己真正想要什么。", "答案通常藏在你不想面对的那句话里。"},
      {"找一个信任的人聊聊。", "有些事说出来就轻了一半。"},
      {"可以，但要设一个期限。", "给自己一个可退可进的窗口。"},
      {"换个角度看看。", "把问题倒过来问，可能更容易。"},
      {"现在不适合硬扛。", "先休息，休息本身也是进度。"},
      {"你已经知道答案了。", "只是还没允许自己承认。"},
      {"把大的拆小的。", "第一步越小，越容易开始。"},
      {"允许自己后悔，也允许自己改主意。", "选择不是终审判决。"},
  }};
  return rows;
}

AnswerBookPageState::AnswerBookPageState(std::function<int()> pick, QObject* parent)
    : QObject(parent), question(new design::TextController(QString(), this)), pick_(std::move(pick)) {
  if (!pick_)
    pick_ = [] { return int(QRandomGenerator::securelySeeded().bounded(int(bookAnswers().size()))); };
}

void AnswerBookPageState::reveal() {
  QString asked = question->text().trimmed();
  if (asked.isEmpty()) {
    asked = u("我心里的事");
    question->setText(asked);
  }
  const int index = std::clamp(pick_(), 0, int(bookAnswers().size()) - 1);
  design::lightHaptic();
  askedQuestion = asked;
  ++draws_;
  answerText = u(bookAnswers()[size_t(index)].text);
  hintText = u(bookAnswers()[size_t(index)].hint);
  revealed = true;
  emit changed();
}

AnswerBookPage::AnswerBookPage(QWidget* parent, std::function<int()> pick) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("AnswerBookPage"));
  state_ = new AnswerBookPageState(std::move(pick), this);
  connect(state_, &AnswerBookPageState::changed, this, &AnswerBookPage::refresh);
}

void AnswerBookPage::refresh() {
  // The question card, with its field, is built once; an answer drawn fills its own slot.
  if (!answer_) {
    design::PaperFieldOptions fo;
    fo.hint = u("也可以把问题写下来（选填）");
    fo.maxLines = 4;
    fo.height = 88;
    auto* input = new design::PaperField(state_->question, fo);
    input->setObjectName(QStringLiteral("questionField"));
    auto* prompt = plainText(u("把问题写下来，也可以只在心里默念"), ts(QColor(), 13), PaletteRole::InkSoft);
    prompt->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    auto* button = new design::GlowButton(u("翻开一页"), kBookGold, 46, [this] { state_->reveal(); });
    button->setObjectName(QStringLiteral("revealButton"));
    design::EnvelopeCardOptions ask;
    ask.tone = kBookGold;
    ask.sealPosition = QStringLiteral("none");
    auto* askCard = new design::EnvelopeCard(
        column({new design::Kicker(u("先在心里问一遍"), kBookGold),
                centred(new design::WaxSeal(44, u("问"), kBookGold)), prompt, input, spaced(button, 0, 12)},
               12),
        ask);
    askCard->setObjectName(QStringLiteral("askCard"));
    answer_ = new reflection::KeyedSlot;
    design::PaperScaffoldOptions o;
    o.title = u("答案之书");
    o.subtitle = u("不问，也有答案。");
    o.auraColour = kBookGold;
    setScaffold(column({askCard, answer_, footerLine(u("答案仅供自我对话参考，不构成任何专业建议"), 11)}, 16), o);
  }
  // A key of its own for every draw: the same answer drawn twice still turns a new page.
  const QString key = state_->revealed ? QString::number(state_->draws()) : QString();
  answer_->show(key, [this]() -> QWidget* {
    if (!state_->revealed) return nullptr;
    auto* answer =
        plainText(state_->answerText, ts(QColor(), 22, 700, false, 0, 1.4), PaletteRole::InkStrong);
    answer->setObjectName(QStringLiteral("answerText"));
    auto* hint = plainText(state_->hintText, ts(QColor(), 14, 400, false, 0, 1.6), PaletteRole::InkSoft);
    hint->setObjectName(QStringLiteral("hintText"));
    design::EnvelopeCardOptions o;
    o.tone = kBookGold;
    o.title = u("它说");
    o.summary = state_->askedQuestion;
    o.holes = true;
    o.sealPosition = QStringLiteral("none");
    auto* card = new design::EnvelopeCard(
        column({new design::Kicker(u("这一页"), kBookGold), answer, hint, new ToneRule(kBookGold)}, 10), o);
    card->setObjectName(QStringLiteral("answerCard"));
    return card;
  });
}

}  // namespace halvo::feature
