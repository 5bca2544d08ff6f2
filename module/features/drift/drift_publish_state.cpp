#include "features/drift/drift_publish_state.h"

#include <QPointer>

#include <utility>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"

namespace halvo::drift {

DriftPublishPageState::DriftPublishPageState(DriftHooks hooks, QObject* parent)
    : QObject(parent),
      titleController(new design::TextController(QString(), this)),
      descriptionController(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)) {
  for (int i = 0; i < kMinOptions; ++i) optionControllers.append(new design::TextController(QString(), this));
}

Task<> DriftPublishPageState::loadCategories() {
  QPointer<DriftPublishPageState> self(this);
  Api* api = hooks_.service();
  if (!api) co_return;
  QList<DriftCategory> read;
  try {
    read = categoriesOf(co_await api->driftCategories());
  } catch (const std::exception&) {
    co_return;  // the category row stays away
  }
  if (!self) co_return;
  categories = read;
  emit changed();
}

Task<> DriftPublishPageState::generateOptions() {
  QPointer<DriftPublishPageState> self(this);
  const QString title = titleController->text().trimmed();
  if (title.isEmpty()) {
    hooks_.say(u("先写个标题，AI 才好给选项"));
    co_return;
  }
  Api* api = hooks_.service();
  if (generating || !api) co_return;
  generating = true;
  emit changed();
  QStringList texts;
  bool ok = true;
  QString failure = u("生成失败，请稍后再试");
  try {
    texts = aiOptionsOf(co_await api->driftGenerateOptions(hooks_.user(), title, category,
                                                           descriptionController->text().trimmed()));
  } catch (const std::exception& e) {
    ok = false;
    failure = failureOr(e, failure);
  }
  if (!self) co_return;
  if (!ok) {
    hooks_.say(failure);
  } else if (texts.isEmpty()) {
    hooks_.say(u("AI 没给出建议，自己写几个吧"));
  } else {
    const int filled = fillEmptyOptions(texts);
    hooks_.cheer(u("已生成 ") + QString::number(filled) + u(" 个选项"));
  }
  generating = false;
  emit changed();
}

Task<> DriftPublishPageState::submit() {
  QPointer<DriftPublishPageState> self(this);
  if (submitting) co_return;
  const QString title = titleController->text().trimmed();
  if (title.isEmpty()) {
    hooks_.say(u("请填写标题"));
    co_return;
  }
  const QStringList options = filledOptions();
  if (options.size() < kMinOptions) {
    hooks_.say(u("至少填写 2 个选项"));
    co_return;
  }
  Api* api = hooks_.service();
  if (!api) co_return;
  submitting = true;
  emit changed();
  bool ok = true;
  QString failure = u("发布失败，请重试");
  try {
    co_await api->driftPublish(hooks_.user(), aiOptions, category, descriptionController->text().trimmed(),
                               options, title);
  } catch (const std::exception& e) {
    ok = false;
    failure = failureOr(e, failure);
  }
  if (!self) co_return;
  submitting = false;
  emit changed();
  if (!ok) {
    hooks_.say(failure);
    co_return;
  }
  hooks_.cheer(u("漂流瓶已投放"));
  if (hooks_.close) hooks_.close(QVariant(true));
}

void DriftPublishPageState::selectCategory(const QString& key) {
  category = key;
  emit changed();
}

void DriftPublishPageState::setAiOptions(bool on) {
  aiOptions = on;
  emit changed();
}

void DriftPublishPageState::addOption() {
  if (!canAddOption()) return;
  optionControllers.append(new design::TextController(QString(), this));
  emit changed();
}

void DriftPublishPageState::removeOption(int index) {
  if (!canRemoveOptions() || index < 0 || index >= optionControllers.size()) return;
  // The field that shows it goes with the next redraw, which runs after this call.
  optionControllers.takeAt(index)->deleteLater();
  emit changed();
}

QStringList DriftPublishPageState::filledOptions() const {
  QStringList out;
  for (const design::TextController* c : optionControllers) {
    const QString t = c->text().trimmed();
    if (!t.isEmpty()) out.append(t);
  }
  return out;
}

int DriftPublishPageState::fillEmptyOptions(const QStringList& texts) {
  // What the user typed (also while the suggestions were on their way) stays: the suggestions go
  // into the fields left empty, in order, and those left over into new fields; one the user has
  // written already is not suggested twice.
  QStringList fresh;
  const QStringList typed = filledOptions();
  for (const QString& text : texts) {
    const QString t = text.trimmed();
    if (!t.isEmpty() && !typed.contains(t) && !fresh.contains(t)) fresh << t;
  }
  int next = 0;
  for (design::TextController* c : std::as_const(optionControllers))
    if (next < fresh.size() && c->text().trimmed().isEmpty()) c->setText(fresh.at(next++));
  for (; next < fresh.size(); ++next) optionControllers.append(new design::TextController(fresh.at(next), this));
  emit changed();
  return static_cast<int>(fresh.size());
}

}  // namespace halvo::drift
