#include "features/drift/drift_publish_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "features/drift/drift_views.h"
#include "widgets/common_views.h"
#include "widgets/flow_layout.h"
#include "widgets/panel_switch.h"
#include "widgets/record_views.h"

namespace halvo::drift {

using design::ts;
using tipcase::plainText;

namespace {

QVBoxLayout* section(QVBoxLayout* parent, int spacing = 8) {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  parent->addWidget(host);
  return l;
}
}  // namespace

QString DriftPublishPage::limitTitle(const QString& oldText, const QString& newText) {
  if (newText.size() <= DriftPublishPageState::kTitleLimit) return newText;
  // A paste that runs over keeps what fits, never half of a surrogate pair.
  QString cut = newText.left(DriftPublishPageState::kTitleLimit);
  if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
  return cut.size() >= oldText.size() ? cut : oldText;
}

DriftPublishPage::DriftPublishPage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("DriftPublishPage"));
  state_ = new DriftPublishPageState(driftHooksOf(this), this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 12, 20, 0);
  root->setSpacing(10);
  root->addWidget(new design::PageTitle(u("投放漂流瓶")));

  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 4, 6, 30);
  col->setSpacing(10);

  col->addWidget(label(u("标题")));
  design::PaperFieldOptions to;
  to.hint = u("例如：年底该不该换工作？");
  to.inputFormatters = {&DriftPublishPage::limitTitle};
  titleField_ = new design::PaperField(state_->titleController, to);
  titleField_->setObjectName(QStringLiteral("titleField"));
  col->addWidget(titleField_);
  counter_ = grey(counterText(), 11);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  col->addWidget(counter_, 0, Qt::AlignRight);
  connect(state_->titleController, &design::TextController::textChanged, this,
          [this] { counter_->setText(counterText()); });

  col->addWidget(label(u("补充说明")));
  design::PaperFieldOptions dO;
  dO.hint = u("把背景讲清楚，大家更好投票（可选）");
  dO.maxLines = 3;
  dO.height = 84;
  col->addWidget(new design::PaperField(state_->descriptionController, dO));

  categories_ = section(col);
  optionsHead_ = section(col);
  options_ = section(col, 10);
  footer_ = section(col, 14);
  col->addStretch(1);
  root->addWidget(tipcase::clearScrollArea(content), 1);
  connect(state_, &DriftPublishPageState::changed, this, &DriftPublishPage::refresh);
}

QString DriftPublishPage::counterText() const {
  return QString::number(state_->titleController->text().size()) + QLatin1Char('/') +
         QString::number(DriftPublishPageState::kTitleLimit);
}

void DriftPublishPage::firstShown() { state_->loadCategories(); }

void DriftPublishPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

QWidget* DriftPublishPage::label(const QString& text) const {
  auto* t = plainText(text, ts(QColor(), 14, 600), design::PaletteRole::Ink, false);
  t->setContentsMargins(0, 6, 0, 0);
  return t;
}

void DriftPublishPage::refresh() {
  fillCategories();
  fillOptions();
  fillFooter();
}

void DriftPublishPage::fillCategories() {
  diary::clearLayout(categories_);
  if (state_->categories.isEmpty()) return;
  categories_->addWidget(label(u("分类")));
  auto* chips = new QWidget;
  new FlowLayout(chips, 8, 8);
  for (const DriftCategory& c : state_->categories) {
    const QString key = c.key;
    auto* chip =
        new DriftFilterChip(c.name, state_->category == key, [this, key] { state_->selectCategory(key); });
    chip->setObjectName(QStringLiteral("category_") + key);
    chips->layout()->addWidget(chip);
  }
  categories_->addWidget(chips);
}

void DriftPublishPage::fillOptions() {
  diary::clearLayout(optionsHead_);
  generate_ = new TextButton(
      u("AI 生成"), [this] { state_->generateOptions(); }, state_->generating ? QString() : u("✦"));
  generate_->setObjectName(QStringLiteral("generateOptions"));
  generate_->setButtonEnabled(!state_->generating);
  QList<QWidget*> head{label(u("选项")), nullptr};
  if (state_->generating) head.append(new design::LoadingDots(ThemeScope::of(this).primary, 5));
  head.append(generate_);
  optionsHead_->addWidget(tipcase::hRow(head, 4));

  // The fields are built again only when the list of texts they edit changed, so typing keeps
  // its field and its focus.
  if (shownControllers_ != state_->optionControllers || optionFields_.isEmpty()) {
    diary::clearLayout(options_);
    shownControllers_ = state_->optionControllers;
    optionFields_.clear();
    removeButtons_.clear();
    for (int i = 0; i < state_->optionControllers.size(); ++i) {
      design::TextController* ctrl = state_->optionControllers[i];
      design::PaperFieldOptions fo;
      fo.hint = u("选项 ") + QString::number(i + 1);
      fo.height = 42;
      auto* field = new design::PaperField(ctrl, fo);
      field->setObjectName(QStringLiteral("option_%1").arg(i));
      optionFields_.append(field);
      QList<QWidget*> row{field};
      if (state_->canRemoveOptions()) {
        auto* remove = new tipcase::IconButton(tipcase::IconKind::Close, [this, ctrl] {
          state_->removeOption(int(state_->optionControllers.indexOf(ctrl)));
        });
        remove->setObjectName(QStringLiteral("remove_%1").arg(i));
        removeButtons_.append(remove);
        row.append(remove);
      }
      auto* r = tipcase::hRow(row, 8);
      static_cast<QHBoxLayout*>(r->layout())->setStretch(0, 1);
      options_->addWidget(r);
    }
  }
}

void DriftPublishPage::fillFooter() {
  diary::clearLayout(footer_);
  addOption_ = nullptr;
  if (state_->canAddOption()) {
    addOption_ = new TextButton(
        u("添加选项"), [this] { state_->addOption(); }, u("+"));
    addOption_->setObjectName(QStringLiteral("addOption"));
    footer_->addWidget(addOption_, 0, Qt::AlignLeft);
  }
  aiSwitch_ = new desktop::PanelSwitch(ThemeScope::of(this).primary);
  aiSwitch_->setObjectName(QStringLiteral("aiOptions"));
  aiSwitch_->setChecked(state_->aiOptions);
  connect(aiSwitch_, &QAbstractButton::toggled, this, [this](bool on) { state_->setAiOptions(on); });
  footer_->addWidget(
      tipcase::hRow({plainText(u("让 AI 补充额外选项"), ts(QColor(), 14), design::PaletteRole::Ink, false),
                     nullptr, aiSwitch_}));
  footer_->addSpacing(6);
  publish_ = new PrimaryButton(
      u("投放"), state_->submitting ? std::function<void()>() : [this] { state_->submit(); }, QIcon(), true,
      46);
  publish_->setObjectName(QStringLiteral("publish"));
  footer_->addWidget(publish_);
}

}  // namespace halvo::drift
