#include "desktop/panels/topic_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/utf8.h"
#include "design/glass_dialog.h"
#include "design/palette.h"
#include "design/ui_scale.h"
#include "desktop/desktop_controller.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/topic_service.h"
#include "desktop/shell/desktop_shell.h"

namespace halvo::desktop {

namespace {

// The dialog's card: rounded, in the panel colours.
class TopicCard : public QWidget {
public:
  TopicCard(QWidget* child, PanelLook look) : look_(look) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 18, 20, 16);
    l->addWidget(child);
    setFixedWidth(560);
    setMaximumHeight(680);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look_.border, 1));
    p.setBrush(look_.fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  }

private:
  PanelLook look_;
};

QLabel* tagLabel(const QString& text, const PanelLook& look) {
  const QColor bg = TopicPanel::tagTint(look);
  auto* l = panelLabel(text, TopicPanel::tagInk(look), 11.5, true, 1);
  l->setStyleSheet(
      QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); border-radius: 8px; padding: 2px 8px; }")
          .arg(bg.red())
          .arg(bg.green())
          .arg(bg.blue())
          .arg(bg.alphaF()));
  return l;
}

}  // namespace

QColor TopicPanel::tagTint(const PanelLook& look) {
  QColor tint = look.accent;
  tint.setAlphaF(0.12f);
  return tint;
}

QColor TopicPanel::tagInk(const PanelLook& look) {
  return design::readableOn(look.accent, design::over(tagTint(look), look.fill));
}

QStringList TopicPanel::splitKeywords(const QString& text) {
  static const QRegularExpression commas(QString::fromUtf8("[,，]"));
  QStringList out;
  for (const QString& part : text.split(commas)) {
    const QString t = part.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

QString TopicPanel::timeText(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  return QStringLiteral("%1-%2 %3")
      .arg(local.date().month())
      .arg(local.date().day())
      .arg(local.toString(QStringLiteral("HH:mm")));
}

Task<> TopicPanel::open(PanelServices services) {
  QPointer<DesktopController> controller = services.controller;
  if (controller) co_await controller->toFull();
  QWidget* window = AppUi::navigatorKey();
  if (!window) {
    if (Navigator* n = Navigator::app()) window = n->window();
  }
  if (!window) co_return;
  // The panel belongs to the full window it opens over, and goes with it (a mode switch).
  QWidget* over = window;
  if (auto* shell = window->findChild<DesktopShell*>())
    if (shell->panel()) over = shell->panel();
  co_await showOver(over, services);
}

Task<> TopicPanel::showOver(QWidget* window, PanelServices services) {
  QPointer<QWidget> kept(window);
  if (!kept) co_return;
  const PanelLook look = PanelLook::of(services.dark(window), services.accent(window));
  design::GlassDialog::Builder builder = [services, look](design::GlassDialog* dialog) -> QWidget* {
    auto* panel = new TopicPanel(services);
    QObject::connect(panel, &TopicPanel::started, dialog, [dialog] { dialog->close(); });
    return new TopicCard(panel, look);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(kept, builder, 560);
  co_await shown;
}

TopicPanel::TopicPanel(PanelServices services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
  setObjectName(QStringLiteral("TopicPanel"));
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  topics_ = qobject_cast<TopicService*>(s_.topic.data());
  context_ = qobject_cast<ContextSamplingService*>(s_.context.data());
  stack_ = new QStackedLayout(this);
  buildForm();
  active_ = new QWidget;
  activeCol_ = new QVBoxLayout(active_);
  activeCol_->setContentsMargins(0, 0, 0, 0);
  activeCol_->setSpacing(10);
  stack_->addWidget(active_);
  if (topics_) connect(topics_, &DesktopTopicService::changed, this, &TopicPanel::rebuild);
  rebuild();
}

bool TopicPanel::showsForm() const { return stack_->currentWidget() == form_; }

void TopicPanel::buildForm() {
  form_ = new QWidget;
  stack_->addWidget(form_);
  auto* col = new QVBoxLayout(form_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  col->addWidget(panelLabel(u("新建专题目标"), look_.text, 20, true, 1));
  col->addWidget(panelLabel(u("无感记录照常跑；这个专题只额外把相关材料归拢到一起，不影响其他观察。"),
                            look_.muted, 12.5));
  auto field = [&](const char* name, const char* label, const char* hint) {
    col->addWidget(panelLabel(u(label), look_.muted, 12, false, 1));
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(name));
    f->setPlaceholderText(u(hint));
    styleField(f, look_, 8, 13);
    col->addWidget(f);
    return f;
  };
  name_ = field("name", "专题名（一句话）", "如：跑气态UI的提示词返工");
  goal_ = field("goal", "目标：想让它帮你看清什么？", "如：统计提示词返工次数、找出反复改的用词");
  keywords_ = field("keywords", "关键词（逗号分隔，命中即归拢）", "如：提示词,prompt,返工,重写");
  col->addWidget(panelLabel(u("只观察这些程序（点选，可多选；不选 = 不限）"), look_.text, 13, true, 1));
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("apps"));
  auto* grid = new QGridLayout(chips);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  const QList<ContextBucket> buckets =
      context_ ? context_->todayBuckets(kMaxAppChips) : QList<ContextBucket>();
  PanelChip::Look l;
  l.text = look_.text;
  l.selectedText = look_.accent;
  l.border = look_.border;
  l.selectedBorder = look_.accent;
  QColor fill = look_.accent;
  fill.setAlphaF(0.14f);
  l.selectedFill = fill;
  l.fontPx = 12;
  l.height = 28;
  for (int i = 0; i < buckets.size(); ++i) {
    const QString app = buckets[i].app;
    auto* chip = new PanelChip(buckets[i].pretty(), l);
    chip->setObjectName(QStringLiteral("app_") + app);
    connect(chip, &QAbstractButton::clicked, this, [this, app, chip] {
      togglePick(app);
      chip->setSelected(picked_.contains(app));
    });
    grid->addWidget(chip, i / 4, i % 4);
  }
  col->addWidget(chips);
  col->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new PanelButton(u("取消"), PanelButton::Kind::Text, look_.muted);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(cancel, &QAbstractButton::clicked, this, [this] {
    if (auto* d = qobject_cast<design::GlassDialog*>(window()->findChild<design::GlassDialog*>())) d->close();
  });
  auto* go = new PanelButton(u("开始这个专题"), PanelButton::Kind::Filled, look_.accent);
  go->setObjectName(QStringLiteral("start"));
  connect(go, &QAbstractButton::clicked, this, [this] { start(); });
  buttons->addWidget(cancel);
  buttons->addWidget(go);
  col->addLayout(buttons);
}

void TopicPanel::togglePick(const QString& process) {
  if (picked_.contains(process)) {
    picked_.removeAll(process);
  } else {
    picked_ << process;
  }
}

void TopicPanel::rebuild() {
  const std::optional<Topic> topic = topics_ ? topics_->activeTopic() : std::nullopt;
  if (!topic) {
    stack_->setCurrentWidget(form_);
    return;
  }
  stack_->setCurrentWidget(active_);
  clearPanelLayout(activeCol_);
  auto* head = new QHBoxLayout;
  head->addWidget(panelLabel(topic->name, look_.text, 20, true, 1), 1);
  auto* finishBtn = new GlyphButton(PanelGlyph::CheckCircle, 18, look_.accent, u("完成专题（停止打标）"));
  finishBtn->setObjectName(QStringLiteral("finish"));
  connect(finishBtn, &QAbstractButton::clicked, this, [this] { finish(); });
  auto* deleteBtn = new GlyphButton(PanelGlyph::Bin, 18, look_.muted, u("删除专题"));
  deleteBtn->setObjectName(QStringLiteral("delete"));
  connect(deleteBtn, &QAbstractButton::clicked, this, [this] { remove(); });
  head->addWidget(finishBtn);
  head->addWidget(deleteBtn);
  activeCol_->addLayout(head);
  if (!topic->goal.isEmpty()) activeCol_->addWidget(panelLabel(topic->goal, look_.muted, 12.5));
  auto* tags = new QHBoxLayout;
  tags->setSpacing(6);
  for (const QString& k : topic->keywords.mid(0, 6)) tags->addWidget(tagLabel(u("#") + k, look_));
  for (const QString& a : topic->appWhitelist.mid(0, 6)) tags->addWidget(tagLabel(a, look_));
  tags->addStretch(1);
  activeCol_->addLayout(tags);
  auto* line = new FillBox(look_.border, QSize(0, 1));
  activeCol_->addWidget(line);
  QList<TopicMaterial> materials = topics_->materialsFor(topic->id);
  std::stable_sort(materials.begin(), materials.end(),
                   [](const TopicMaterial& a, const TopicMaterial& b) { return a.at > b.at; });
  auto* count = panelLabel(u("本专题已归拢 ") + QString::number(materials.size()) + u(" 条材料"), look_.text,
                           13.5, true, 1);
  count->setObjectName(QStringLiteral("count"));
  activeCol_->addWidget(count);
  listed_ = 0;
  if (materials.isEmpty()) {
    auto* empty = panelLabel(u("还没有材料。复制内容或在所选程序里输入，命中关键词会自动归到这里。"),
                             look_.muted, 12.5);
    empty->setAlignment(Qt::AlignCenter);
    activeCol_->addStretch(1);
    activeCol_->addWidget(empty);
    activeCol_->addStretch(1);
    return;
  }
  auto* scroll = clearScrollArea();
  auto* host = new QWidget;
  auto* list = new QVBoxLayout(host);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(8);
  for (const TopicMaterial& m : materials.mid(0, kMaxListed)) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(
        new GlyphMark(m.source == QLatin1String("screenshot") ? PanelGlyph::Image : PanelGlyph::Clipboard, 16,
                      look_.accent),
        0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(panelLabel(m.text, look_.text, 12.5, false, 2));
    text->addWidget(panelLabel(m.app + u(" · ") + timeText(m.at), look_.muted, 11, false, 1));
    row->addLayout(text, 1);
    list->addLayout(row);
    ++listed_;
  }
  list->addStretch(1);
  scroll->setWidget(host);
  scroll->setMinimumHeight(240);
  activeCol_->addWidget(scroll, 1);
}

Task<> TopicPanel::start() {
  QPointer<TopicPanel> self(this);
  const QString name = name_->text().trimmed();
  if (name.isEmpty() || !topics_) co_return;
  QPointer<TopicService> topics = topics_;
  Task<Topic> creating =
      topics->createTopic(name, goal_->text().trimmed(), splitKeywords(keywords_->text()), picked_);
  co_await creating;
  if (self) emit self->started();
}

Task<> TopicPanel::finish() {
  const std::optional<Topic> topic = topics_ ? topics_->activeTopic() : std::nullopt;
  if (!topic) co_return;
  QPointer<TopicService> topics = topics_;
  co_await topics->updateTopic(topic->copyWith(true));
}

Task<> TopicPanel::remove() {
  const std::optional<Topic> topic = topics_ ? topics_->activeTopic() : std::nullopt;
  if (!topic) co_return;
  QPointer<TopicService> topics = topics_;
  co_await topics->deleteTopic(topic->id);
}

}  // namespace halvo::desktop
