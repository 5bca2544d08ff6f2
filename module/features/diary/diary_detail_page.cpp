#include "features/diary/diary_detail_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <cmath>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/utf8.h"
#include "design/count_badge.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "features/diary/diary_records.h"
#include "features/diary/diary_views.h"
#include "services/records_written.h"
#include "widgets/common_views.h"
#include "widgets/flow_layout.h"
#include "widgets/network_image.h"
#include "widgets/safe_markdown_view.h"

namespace halvo::diary {

using design::ts;
using tipcase::plainText;

PictureSource pictureSourceOf(const QString& address) {
  const QString a = address.trimmed();
  if (a.startsWith(QLatin1String(":/")) || a.startsWith(QLatin1String("qrc:/")))
    return PictureSource::Resource;
  const QUrl url(a);
  if (url.isValid() && url.scheme().toLower() == QLatin1String("https") && !url.host().isEmpty())
    return PictureSource::Network;
  return PictureSource::None;
}

DiaryPicture::DiaryPicture(const QString& address, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("diaryPicture"));
  setFixedHeight(0);
  const QString full = fullImageUrl(address);
  switch (pictureSourceOf(full)) {
    case PictureSource::Network:
      picture_ = std::make_unique<ShownPicture>(QUrl(full));
      break;
    case PictureSource::Resource:
      setImage(QImage(full.startsWith(QLatin1String("qrc")) ? full.mid(3) : full));
      break;
    case PictureSource::None:
      break;
  }
}

void DiaryPicture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Shown 180 high (before it has loaded it has no height) and as wide as the page gives it.
  if (picture_ && width() > 0) {
    const double dpr = devicePixelRatioF();
    picture_->fit(QSize(int(std::ceil(width() * dpr)), int(std::ceil(kHeight * dpr))),
                  [this](const LoadedPicture& picture) {
                    setImage(picture.image);
                    if (picture.undecodable()) {
                      marked_ = true;
                      setFixedHeight(kMarkHeight);
                    }
                  });
  }
}

void DiaryPicture::setImage(const QImage& image) {
  image_ = image;
  marked_ = false;
  setFixedHeight(image_.isNull() ? 0 : kHeight);
  update();
}

void DiaryPicture::paintEvent(QPaintEvent*) {
  if (marked_) {
    const design::DPalette pal = design::DQ::read(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.hairline, 1));
    p.setBrush(pal.sunken);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(pal.textRole(design::PaletteRole::InkSoft));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("图片无法显示"));
    return;
  }
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 10, 10);
  p.setClipPath(clip);
  const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
  p.drawImage(target, image_);
}

DiaryDetailPage::DiaryDetailPage(QString diaryId, QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("DiaryDetailPage"));
  DiaryDetailPageState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.success = [](const QString& t) { AppUi::success(t); };
  hooks.confirm = [this](QString title, QString content, QString ok) {
    return AppUi::confirm(this, std::move(title), std::move(content), std::move(ok));
  };
  hooks.close = [this](bool result) {
    // This page's own route, and only while it is one: a page already on its way out ends
    // nothing else.
    if (Navigator* nav = Navigator::of(this)) nav->removeRoute(this, result);
  };
  hooks.wrote = [this] { tellRecordsWritten(this, RecordKind::Diary); };
  state_ = new DiaryDetailPageState(std::move(diaryId), hooks, this);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  connect(state_, &DiaryDetailPageState::changed, this, &DiaryDetailPage::refresh);
}

void DiaryDetailPage::firstShown() { state_->load(); }

void DiaryDetailPage::refresh() {
  if (state_->saved) Navigator::setBackResult(this, true);
  // The page is built again only when what it shows changed: while the entry is being edited
  // the editor stays, with its text, cursor and focus, through the save and any reply.
  const QString key =
      state_->editing ? QStringLiteral("editing")
      : (state_->loading || !state_->data)
          ? QString::number(int(state_->loading))
          : QStringLiteral("reading") + QString::fromUtf8(QJsonDocument(*state_->data).toJson());
  if (scaffold_ && key == shownKey_ && paletteKey_ == design::DQ::read(this).page.name()) return;
  shownKey_ = key;
  paletteKey_ = design::DQ::read(this).page.name();
  design::PaperScaffoldOptions o;
  o.auraColour = kDiaryTone;
  o.scroll = false;
  QWidget* body = nullptr;
  if (state_->editing) {
    bodyName_ = QStringLiteral("editing");
    o.title = u("修改手记");
    o.subtitle = u("正文支持 Markdown，改完点右上角保存");
    o.showBack = false;
    o.actionText = u("保存");
    o.onAction = [this] {
      if (!state_->saving) state_->save();
    };
    body = editor();
  } else {
    o.title = u("手记");
    if (state_->loading || !state_->data) {
      bodyName_ = state_->loading ? QStringLiteral("loading") : QStringLiteral("missing");
      body = new QWidget;
      auto* l = new QVBoxLayout(body);
      l->setContentsMargins(0, 90, 0, 0);
      if (state_->loading)
        l->addWidget(new design::LoadingView(u("正在打开这篇手记…"), kDiaryTone));
      else
        l->addWidget(new design::EmptyView(u("这篇手记不见了"), u("可能已经删除，回去看看别的"),
                                           QStringLiteral("diary"), kDiaryTone));
      l->addStretch(1);
    } else {
      bodyName_ = QStringLiteral("reading");
      o.actionText = u("编辑");
      o.onAction = [this] { state_->startEdit(); };
      body = reader();
    }
  }
  auto* next = new design::PaperScaffold(body, o);
  if (scaffold_) {
    root_->removeWidget(scaffold_);
    scaffold_->hide();
    scaffold_->deleteLater();
  }
  scaffold_ = next;
  root_->addWidget(scaffold_);
  if (state_->editing) {
    if (auto* field = scaffold_->findChild<design::PaperField*>())
      field->editor()->setFocus(Qt::OtherFocusReason);
  }
}

QWidget* DiaryDetailPage::reader() {
  const QJsonObject d = *state_->data;
  const design::DPalette pal = design::DQ::read(this);
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 4, 0);
  col->setSpacing(0);

  const QString created = entry::createdAt(d);
  QList<QWidget*> top{new design::Kicker(created.isEmpty() ? u("手记") : created, kDiaryTone), nullptr};
  if (!state_->countText().isEmpty())
    top << plainText(state_->countText(), ts(QColor(), 11), design::PaletteRole::InkFaint, false);
  col->addWidget(tipcase::hRow(top));
  col->addSpacing(6);

  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(10);
  if (!entry::mood(d).isEmpty())
    il->addWidget(new design::GlazeChip(entry::mood(d), kDiaryTone), 0, Qt::AlignLeft);
  if (!entry::imageUrl(d).isEmpty()) il->addWidget(new DiaryPicture(entry::imageUrl(d)));
  markdown_ = new SafeMarkdownView;
  markdown_->setObjectName(QStringLiteral("diaryBody"));
  SafeMarkdownStyle ms;
  ms.ink = state_->placeholderBody() ? pal.inkSoft : pal.ink;
  ms.link = pal.accent;
  ms.bodySize = 14;
  ms.lineHeight = 1.66;
  ms.h1Size = 19;
  ms.h2Size = 15.5;
  markdown_->setStyle(ms);
  markdown_->setFitToContent(true);
  markdown_->setMarkdownText(state_->bodyMarkdown());
  il->addWidget(markdown_);
  const QStringList tags = entry::listOf(d, QStringLiteral("tags"));
  const QStringList keywords = entry::listOf(d, QStringLiteral("keywords"));
  if (!tags.isEmpty() || !keywords.isEmpty()) {
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("tagChips"));
    auto* fl = new FlowLayout(chips, 8, 8);
    for (const QString& t : tags) fl->addWidget(new design::GlazeChip(u("#") + t, kDiaryTone));
    for (const QString& k : keywords) fl->addWidget(new design::GlazeChip(k, pal.accent));
    il->addWidget(chips);
  }
  design::EnvelopeCardOptions eo;
  eo.title = entry::title(d);
  eo.summary = created;
  eo.tone = kDiaryTone;
  eo.stampText = entry::stampDate(created);
  col->addWidget(new design::EnvelopeCard(inner, eo));

  const QString summary = entry::aiSummary(d);
  const QString insight = entry::insight(d);
  const QString category = entry::category(d);
  if (!summary.isEmpty() || !insight.isEmpty() || !category.isEmpty()) {
    col->addSpacing(16);
    QStringList lines;
    if (!summary.isEmpty() && summary != state_->content()) lines << summary;
    if (!insight.isEmpty()) lines << insight;
    auto* text =
        plainText(lines.join(u("\n\n")), ts(QColor(), 14, 400, false, 0, 1.66), design::PaletteRole::Ink);
    text->setObjectName(QStringLiteral("readingText"));
    design::EnvelopeCardOptions ro;
    ro.title = u("系统解读");
    ro.summary = category;
    ro.tone = pal.accent;
    auto* card = new design::EnvelopeCard(text, ro);
    card->setObjectName(QStringLiteral("readingCard"));
    col->addWidget(card);
  }
  col->addSpacing(22);
  auto* del = new tipcase::Pill(
      u("删除这篇手记"), design::withAlpha(kDeleteRed, QStringLiteral("14")), kDeleteRed,
      [this] { state_->remove(); }, 44);
  del->setObjectName(QStringLiteral("deletePill"));
  col->addWidget(del);
  col->addSpacing(30);
  col->addStretch(1);
  return tipcase::clearScrollArea(content);
}

QWidget* DiaryDetailPage::editor() {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 20);
  l->setSpacing(8);
  auto* card = new tipcase::Panel(18);
  auto* cl = new QVBoxLayout(card);
  cl->setContentsMargins(16, 16, 16, 16);
  design::PaperFieldOptions fo;
  fo.hint = u("写点什么…");
  fo.maxLines = 14;
  fo.height = 300;
  fo.expands = true;  // the field fills its card, however tall the page
  auto* field = new design::PaperField(state_->editCtrl, fo);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  cl->addWidget(field, 1);
  l->addWidget(card, 1);
  if (state_->saving)
    l->addWidget(plainText(u("正在保存…"), ts(QColor(), 11), design::PaletteRole::InkFaint, false));
  return host;
}

}  // namespace halvo::diary
