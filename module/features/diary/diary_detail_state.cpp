#include "features/diary/diary_detail_state.h"

#include <QPointer>
#include <QScopeGuard>

#include "core/async/signal.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "features/diary/diary_records.h"
#include "widgets/records_support.h"

namespace halvo::diary {

QJsonObject DiaryDetailPageState::updateBody(const QString& moruId, const QString& text,
                                             const QJsonObject& current) const {
  QJsonObject body;
  body.insert(QStringLiteral("moru_id"), moruId);
  body.insert(QStringLiteral("diary_id"), diaryId_);
  body.insert(QStringLiteral("content"), text);
  body.insert(QStringLiteral("mood"), entry::mood(current));
  body.insert(QStringLiteral("tags"), entry::tagsText(current));
  body.insert(QStringLiteral("image_url"), entry::imageUrl(current));
  return body;
}

DiaryDetailPageState::DiaryDetailPageState(QString diaryId, Hooks hooks, QObject* parent)
    : QObject(parent),
      editCtrl(new design::TextController(QString(), this)),
      diaryId_(std::move(diaryId)),
      hooks_(std::move(hooks)) {}

void DiaryDetailPageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString DiaryDetailPageState::content() const { return data ? entry::content(*data) : QString(); }

QString DiaryDetailPageState::bodyMarkdown() const {
  const QString c = content();
  return c.isEmpty() ? u("（这篇手记没有正文）") : c;
}

QString DiaryDetailPageState::countText() const {
  const QString c = content();
  return c.isEmpty() ? QString() : QString::number(c.size()) + u(" 字");
}

Task<> DiaryDetailPageState::load() {
  QPointer<DiaryDetailPageState> self(this);
  const QString moruId = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    // Not sent: the service can only refuse an entry asked for by no one.
    toast(u(records::kSignedOut));
    loading = false;
    emit changed();
    co_return;
  }
  std::optional<QJsonObject> loaded;
  try {
    const QJsonObject reply = co_await api->getDiaryDetail(moruId, diaryId_);
    const QJsonValue d = reply.value(QString::fromUtf8("data"));
    loaded = d.isObject() ? d.toObject() : reply;
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  data = loaded;
  loading = false;
  emit changed();
}

void DiaryDetailPageState::startEdit() {
  editCtrl->setText(content());
  // The entry's text is what the user types over (a draft kept from an earlier window over this
  // same text comes back into the editor).
  editCtrl->settle(content());
  editing = true;
  emit changed();
}

Task<> DiaryDetailPageState::save() {
  QPointer<DiaryDetailPageState> self(this);
  if (saving || !data) co_return;
  const QString text = editCtrl->text().trimmed();
  if (text.isEmpty()) {
    toast(u("正文不能为空"));
    co_return;
  }
  if (text == content().trimmed()) {
    editing = false;
    emit changed();
    co_return;
  }
  const QString moruId = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return;
  }
  saving = true;
  emit changed();
  const QJsonObject current = *data;
  try {
    // The entry's own mood, tags and picture go along, so the service keeps them.
    co_await api->client()->post(QString::fromUtf8("/diary_v2/submit"), updateBody(moruId, text, current));
  } catch (const std::exception& e) {
    if (!self) co_return;
    saving = false;
    toast(records::failureText(e));
    emit changed();
    emit saveEnded();
    co_return;
  }
  if (!self) co_return;
  QJsonObject next = *data;
  next.insert(QString::fromUtf8("content"), text);
  data = next;
  // What was typed while the save was on its way is not saved yet: the editor stays open with
  // it (and a way back saves it too); only an editor that holds what was saved goes back to
  // reading.
  editCtrl->settle(text);
  editing = editCtrl->text().trimmed() != text;
  saving = false;
  saved = true;
  if (hooks_.wrote) hooks_.wrote();
  if (hooks_.success) hooks_.success(u("已保存修改"));
  emit changed();
  emit saveEnded();
}

Task<> DiaryDetailPageState::requestBack() {
  if (backing_) co_return;
  QPointer<DiaryDetailPageState> self(this);
  // Until this way back ends, however it ends, another one does nothing.
  backing_ = true;
  const auto done = qScopeGuard([self] {
    if (self) self->backing_ = false;
  });
  while (saving) {
    co_await awaitSignal(this, &DiaryDetailPageState::saveEnded);
    if (!self) co_return;
  }
  const QString text = editCtrl->text().trimmed();
  if (editing && text != content().trimmed()) {
    if (text.isEmpty()) {
      // Nothing to save: leaving throws the edit away, which the user says.
      bool giveUp = !hooks_.confirm;
      if (hooks_.confirm) {
        giveUp = co_await hooks_.confirm(u("放弃修改"), u("正文是空的，不能保存。放弃这次修改并返回吗？"),
                                         u("放弃"));
      }
      if (!self || !giveUp) co_return;
    } else {
      co_await save();
      if (!self) co_return;
      // Not saved (the reason is shown): the edit stays on screen.
      if (editing) co_return;
    }
  }
  if (hooks_.close) hooks_.close(saved);
}

Task<> DiaryDetailPageState::remove() {
  QPointer<DiaryDetailPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool ok =
      co_await hooks_.confirm(u("删除日记"), u("确定删除这篇日记吗？删除后不可恢复。"), u("删除"));
  if (!self || !ok) co_return;
  const QString moruId = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return;
  }
  const auto success = hooks_.success;  // still shown after the page has gone
  try {
    co_await api->deleteDiary(moruId, diaryId_);
  } catch (const std::exception& e) {
    if (self) toast(records::failureText(e));
    co_return;
  }
  if (success) success(u("已删除"));
  if (self && hooks_.wrote) hooks_.wrote();
  if (self && hooks_.close) hooks_.close(true);
}

}  // namespace halvo::diary
