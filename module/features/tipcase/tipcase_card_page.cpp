#include "features/tipcase/tipcase_card_page.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/network/api.h"
#include "core/provider.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/palette.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/ui_scale.h"
#include "models/json_read.h"
#include "services/auth_service.h"

namespace halvo::tipcase {

using design::PaletteRole;
using design::PaperText;
using design::ts;
using design::kit::gold;

TipcaseCardPage::TipcaseCardPage(QString requestId, QString recordId, QString title, QString summary,
                                 QWidget* parent)
    : LetterPage(parent),
      requestId_(std::move(requestId)),
      recordId_(std::move(recordId)),
      title_(std::move(title)),
      summary_(std::move(summary)) {
  setObjectName(QStringLiteral("TipcaseCardPage"));
  body_ = new QWidget;
  new QVBoxLayout(body_);
  body_->layout()->setContentsMargins(0, 0, 0, 0);
  design::PaperScaffoldOptions o;
  o.title = u("笺匣卡片");
  o.subtitle = u("截一张，转给需要的人");
  o.auraColour = gold;
  o.auraAnimated = true;
  auto* scaffold = new design::PaperScaffold(body_, o, this);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(scaffold);
  refresh();
}

void TipcaseCardPage::firstShown() { load(); }

QString TipcaseCardPage::stampDate(const QString& createdAt, const QDate& today) {
  if (createdAt.size() >= 10 && createdAt.at(4) == QLatin1Char('-'))
    return createdAt.mid(5, 2) + QLatin1Char('.') + createdAt.mid(8, 2);
  return today.toString(QStringLiteral("MM.dd"));
}

std::optional<QJsonObject> TipcaseCardPage::letterOf(const QJsonObject& reply) {
  const QJsonValue d = reply.value(QStringLiteral("data"));
  QJsonValue letter;
  if (d.isObject()) {
    const QJsonObject m = d.toObject();
    const auto picked = json::first(m, {QStringLiteral("tipcase"), QStringLiteral("request")});
    letter = picked ? *picked : QJsonValue(m);
  } else {
    letter = reply.value(QStringLiteral("tipcase"));
  }
  if (!letter.isObject()) return std::nullopt;
  return letter.toObject();
}

Task<> TipcaseCardPage::load() {
  QPointer<TipcaseCardPage> self(this);
  if (requestId_.isEmpty()) {
    question = title_;
    answer = summary_;
    createdAt.clear();
    loading = false;
    refresh();
    co_return;
  }
  AuthService* auth = Provider::of<AuthService>(this);
  if (auth) {
    try {
      const QJsonObject reply = co_await auth->api()->getTipcaseDetail(auth->moruId(), requestId_);
      if (!self) co_return;
      if (const auto letter = letterOf(reply)) {
        question = json::text(letter->value(QStringLiteral("question")));
        answer = json::firstText(*letter, {QStringLiteral("answer"), QStringLiteral("content")});
        createdAt = json::text(letter->value(QStringLiteral("created_at")));
      }
    } catch (const std::exception&) {
      if (self) AppUi::toast(u("卡片加载失败"));
    }
  }
  if (!self) co_return;
  loading = false;
  refresh();
}

void TipcaseCardPage::refresh() {
  design::DQ::of(this);  // a palette change redraws the card
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(14);
  if (loading) {
    l->addSpacing(80);
    l->addWidget(new design::LoadingView(u("卡片生成中…"), gold));
  } else {
    auto* inner = new QWidget;
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(10);
    il->addWidget(new design::Kicker(u("笺匣回信"), gold));
    auto* words = plainText(answer.isEmpty() ? u("还没有回信，先等等看。") : answer,
                            ts(QColor(), 19, 700, false, 0, 1.66), PaletteRole::InkStrong);
    words->setObjectName(QStringLiteral("answer"));
    il->addWidget(words);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rp = rule->palette();
    rp.setColor(QPalette::Window, design::DQ::read(this).hairline);
    rule->setPalette(rp);
    il->addWidget(rule);
    auto* foot = new QHBoxLayout;
    foot->addWidget(tonedText(u("不问，也有答案。"), ts(gold, 12, 700)));
    foot->addStretch(1);
    auto* brand = plainText(u("禾沃空间"), ts(QColor(), 10), PaletteRole::InkFaint);
    brand->setWrap(false);
    foot->addWidget(brand);
    il->addLayout(foot);
    il->addWidget(
        plainText(u("记录 · 复盘 · 陪伴"), ts(QColor(), 10, 400, false, 0.8), PaletteRole::InkFaint));
    design::EnvelopeCardOptions o;
    o.title = question.isEmpty() ? u("（未记录问题）") : question;
    o.summary = u("来自禾沃空间");
    o.tone = gold;
    o.stampText = stampDate(createdAt);
    o.sealed = true;
    o.sealPosition = QStringLiteral("bottom");
    auto* card = new design::EnvelopeCard(inner, o);
    card->setObjectName(QStringLiteral("card"));
    l->addWidget(card);
    auto* hint = plainText(u("用系统截图保存，即可分享给别人"), ts(QColor(), 12), PaletteRole::InkSoft);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addWidget(hint);
  }
  l->addStretch(1);
  body_->layout()->addWidget(content);
  content_ = content;
}

}  // namespace halvo::tipcase
