#include "desktop/panels/awareness_quick_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/ui_scale.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/topic_panel.h"

namespace halvo::desktop {

QList<AwarenessQuickPanel::Row> AwarenessQuickPanel::rowsFor(bool watch, bool title, bool pace,
                                                             bool clipboard, bool autoParse,
                                                             bool silentSettle) {
  return {
      {QStringLiteral("contextWatch"), u("应用使用记录"), u("仅采集前台应用进程名"), watch, true},
      {QStringLiteral("contextTitle"), u("窗口标题记录"),
       watch ? u("额外记录窗口标题，仅保存在本机") : u("需先开启「应用使用记录」"), title && watch, watch},
      {QStringLiteral("contextPace"), u("活跃节奏记录"), u("仅统计专注与离开时长"), pace, true},
      {QStringLiteral("clipboardWatch"), u("剪贴板记录"), clipboardHint(silentSettle, true), clipboard, true},
      {QStringLiteral("screenAutoParse"), u("截图自动识别"), u("截图后自动生成手记草稿"), autoParse, true},
  };
}

AwarenessQuickPanel::AwarenessQuickPanel(PanelServices services, QWidget* parent)
    : PanelCard(parent), s_(std::move(services)) {
  setObjectName(QStringLiteral("AwarenessQuickPanel"));
  setFocusPolicy(Qt::StrongFocus);
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  setLook(look_);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(kMargin + 12, kMargin + 4, kMargin + 12, kMargin + 10);
  col->setSpacing(6);

  QPointer<DesktopController> controller = s_.controller;
  auto* bar = new DragBar(
      [controller] {
        if (controller) controller->bridge()->startDrag();
      },
      [controller] {
        if (controller) controller->persistWindowPosition();
      });
  bar->setFixedHeight(38);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(0, 0, 0, 0);
  barRow->setSpacing(6);
  drag_ = new GlyphMark(PanelGlyph::Drag, 14, look_.muted);
  barRow->addWidget(drag_);
  title_ = panelLabel(u("无感记录"), look_.text, 14, true, 1);
  barRow->addWidget(title_);
  barRow->addStretch(1);
  close_ = new GlyphButton(PanelGlyph::Close, 15, look_.muted, u("收起到悬浮球"));
  close_->setObjectName(QStringLiteral("toBall"));
  connect(close_, &QAbstractButton::clicked, this, [controller] {
    if (controller) controller->toBall();
  });
  barRow->addWidget(close_);
  col->addWidget(bar);

  auto* scroll = clearScrollArea();
  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  const QList<Row> rows = rowsFor(false, false, false, false, false);
  for (int i = 0; i < rows.size(); ++i) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* t = panelLabel(rows[i].title, look_.text, 13, true, 1);
    auto* h = panelLabel(rows[i].hint, look_.muted, 10.5, false, 2);
    text->addWidget(t);
    text->addWidget(h);
    line->addLayout(text, 1);
    auto* sw = new PanelSwitch(look_.accent);
    sw->setObjectName(rows[i].name);
    connect(sw, &QAbstractButton::clicked, this, [this, i](bool v) { flip(i, v); });
    line->addWidget(sw, 0, Qt::AlignVCenter);
    list->addWidget(row);
    titles_ << t;
    hints_ << h;
    switches_ << sw;
    rows_ << row;
  }
  note_ = panelLabel(u("仅采集应用名称与活跃时长，不记录输入内容；窗口标题仅保存在本机，不上传。"),
                     look_.muted, 10.5);
  note_->setObjectName(QStringLiteral("boundaryNote"));
  list->addWidget(note_);
  list->addStretch(1);
  scroll->setWidget(body);
  col->addWidget(scroll, 1);

  footerLine_ = new FillBox(look_.border, QSize(0, 1));
  col->addWidget(footerLine_);
  auto* footer = new QHBoxLayout;
  footer->setSpacing(2);
  boundary_ = new GlyphButton(PanelGlyph::Chevron, 14, look_.muted, QString());
  connect(boundary_, &QAbstractButton::clicked, this, &AwarenessQuickPanel::toggleExpanded);
  boundaryLabel_ = new PanelButton(QString(), PanelButton::Kind::Text, look_.muted);
  boundaryLabel_->setObjectName(QStringLiteral("boundary"));
  boundaryLabel_->setFontPx(12);
  connect(boundaryLabel_, &QAbstractButton::clicked, this, &AwarenessQuickPanel::toggleExpanded);
  footer->addWidget(boundary_);
  footer->addWidget(boundaryLabel_);
  footer->addStretch(1);
  topic_ = new PanelButton(u("专题"), PanelButton::Kind::Text, look_.text);
  topic_->setObjectName(QStringLiteral("topic"));
  topic_->setGlyph(PanelGlyph::Adjust);
  topic_->setFontPx(12);
  PanelServices forTopic = s_;
  connect(topic_, &QAbstractButton::clicked, this, [forTopic] { TopicPanel::open(forTopic); });
  footer->addWidget(topic_);
  more_ = new PanelButton(u("更多设置"), PanelButton::Kind::Filled, look_.accent);
  more_->setObjectName(QStringLiteral("more"));
  more_->setFontPx(12);
  more_->setFixedHeight(30);
  connect(more_, &QAbstractButton::clicked, this, [controller] {
    if (controller) controller->toFullWithAwareness();
  });
  footer->addWidget(more_);
  col->addLayout(footer);

  if (s_.settings) connect(s_.settings, &DesktopSettings::changed, this, &AwarenessQuickPanel::refresh);
  if (s_.appearance) connect(s_.appearance, &AppearanceService::changed, this, &AwarenessQuickPanel::refresh);
  refresh();
}

void AwarenessQuickPanel::flip(int index, bool value) {
  DesktopController* c = s_.controller;
  DesktopSettings* st = s_.settings;
  switch (index) {
    case 0:
      if (c) c->setContextWatch(value);
      break;
    case 1:
      if (c && st && st->contextWatch()) c->setContextTitle(value);
      break;
    case 2:
      if (c) c->setContextPace(value);
      break;
    case 3:
      if (c) c->setClipboardWatch(value);
      break;
    case 4:
      if (st) st->setScreenAutoParse(value);
      break;
  }
  refresh();
}

void AwarenessQuickPanel::toggleExpanded() {
  expanded_ = !expanded_;
  refresh();
}

void AwarenessQuickPanel::refresh() {
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  setLook(look_);
  DesktopSettings* st = s_.settings;
  const QList<Row> rows = st ? rowsFor(st->contextWatch(), st->contextTitle(), st->contextPace(),
                                       st->clipboardWatch(), st->screenAutoParse(), st->silentSettle())
                             : rowsFor(false, false, false, false, false);
  for (int i = 0; i < rows.size(); ++i) {
    switches_[i]->setChecked(rows[i].on);
    switches_[i]->setEnabled(rows[i].enabled);
    switches_[i]->setTrackColour(look_.accent);
    hints_[i]->setText(rows[i].hint);
    restyleLabel(titles_[i], look_.text, 13, true);
    restyleLabel(hints_[i], look_.muted, 10.5);
    // A row that cannot be switched yet: its title and switch are inactive and dimmed; its hint says
    // what to switch on first and stays readable.
    titles_[i]->setEnabled(rows[i].enabled);
    for (QWidget* part : {static_cast<QWidget*>(titles_[i]), static_cast<QWidget*>(switches_[i])}) {
      auto* dim = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
      if (!rows[i].enabled && !dim) {
        dim = new QGraphicsOpacityEffect(part);
        dim->setOpacity(0.45);
        part->setGraphicsEffect(dim);
      } else if (rows[i].enabled && dim) {
        part->setGraphicsEffect(nullptr);
      }
    }
  }
  note_->setVisible(expanded_);
  restyleLabel(note_, look_.muted, 10.5);
  restyleLabel(title_, look_.text, 14, true);
  boundary_->setGlyph(PanelGlyph::Chevron, look_.muted, expanded_ ? 0.75 : 0.25);
  boundaryLabel_->setText(expanded_ ? u("收起") : u("采集边界"));
  boundaryLabel_->setColour(look_.muted);
  topic_->setColour(look_.text);
  more_->setColour(look_.accent);
  close_->setGlyph(PanelGlyph::Close, look_.muted);
  drag_->set(PanelGlyph::Drag, look_.muted);
  footerLine_->setColour(look_.border);
}

void AwarenessQuickPanel::showEvent(QShowEvent* event) {
  PanelCard::showEvent(event);
  refresh();
  setFocus();
}

void AwarenessQuickPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (s_.controller) s_.controller->toBall();
    return;
  }
  PanelCard::keyPressEvent(event);
}

}  // namespace halvo::desktop
