#include "features/member/feedback_state.h"

#include <QJsonArray>
#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"

namespace halvo::member {

namespace {

// Forms are not sent for nobody: the service could only refuse them or file them under no one.
bool signedIn(const AccountHooks& h) {
  if (h.moruId && !h.moruId().isEmpty()) return true;
  h.say(QString::fromUtf8(Api::kSignedOutMessage));
  return false;
}
}  // namespace

QList<QJsonObject> listAt(const QJsonObject& reply, const QString& key, const QStringList& fallbacks) {
  QJsonValue list = reply.value(key);
  if (list.isUndefined()) {
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isObject()) {
      const QJsonObject d = data.toObject();
      for (const QString& k : QStringList{key} + fallbacks) {
        if (d.contains(k)) {
          list = d.value(k);
          break;
        }
      }
    } else {
      list = data;
    }
  }
  QList<QJsonObject> out;
  for (const QJsonValue& v : list.toArray())
    if (v.isObject()) out << v.toObject();
  return out;
}

FeedbackItem FeedbackItem::fromJson(const QJsonObject& map) {
  using reflection::firstText;
  return {firstText(map, {u("title"), u("type")}, u("反馈")), firstText(map, {u("content")}),
          firstText(map, {u("created_at")}), firstText(map, {u("status")}, u("已提交"))};
}

FeedbackState::FeedbackState(AccountHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

const QList<Channel>& FeedbackState::channels() {
  static const QList<Channel> list{{u("diary"), u("手记反馈"), u("关于手记、标签、成长看板的问题")},
                                   {u("co"), u("共建反馈"), u("产品建议、功能想法、合作沟通")}};
  return list;
}

QList<FeedbackItem> FeedbackState::historyOf(const QJsonObject& reply) {
  QList<FeedbackItem> out;
  for (const QJsonObject& m : listAt(reply, u("feedbacks"), {u("list"), u("records")}))
    out << FeedbackItem::fromJson(m);
  return out;
}

void FeedbackState::choose(const QString& key) {
  channel = key;
  emit changed();
}

Task<> FeedbackState::loadHistory() {
  const AccountHooks h = hooks_;
  const QString moruId = h.moruId ? h.moruId() : QString();
  Api* api = h.api ? h.api() : nullptr;
  if (moruId.isEmpty() || !api) co_return;
  QPointer<FeedbackState> self(this);
  QList<FeedbackItem> items;
  bool ok = true;
  try {
    items = historyOf(co_await api->getUserFeedbacks(moruId));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  // A history that could not be read is not an empty one: with nothing shown yet the page
  // offers to try again, otherwise the rows shown stay.
  historyFailed = !ok && historyLoad_.showsFailure();
  if (ok) {
    history = items;
    historyLoad_.answered();
  }
  emit changed();
}

void FeedbackState::retryHistory() {
  historyFailed = false;
  emit changed();
  loadHistory();
}

Task<> FeedbackState::submit() {
  const AccountHooks h = hooks_;
  if (busy) co_return;
  design::SentText sentContent(&contentInput);
  const QString content = sentContent.trimmed();
  if (content.size() < kMinLength) {
    h.say(u("请至少写 5 个字，方便我们定位问题"));
    co_return;
  }
  if (!signedIn(h)) co_return;
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  QPointer<FeedbackState> self(this);
  busy = true;
  emit changed();
  const QString moruId = h.moruId();
  const QString contact = contactInput.text().trimmed();
  try {
    if (channel == QLatin1String("co")) {
      co_await api->submitCoCreateFeedback(moruId, content, contact);
    } else {
      co_await api->submitDiaryFeedback(moruId, content, contact);
    }
    if (self) sentContent.removeFromField();
    h.say(u("已收到，我们会尽快看"));
  } catch (const std::exception& e) {
    h.say(me::failureText(e));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

ReportState::ReportState(AccountHooks hooks, QObject* parent)
    : QObject(parent), reportType(types().first()), hooks_(std::move(hooks)) {}

const QStringList& ReportState::types() {
  static const QStringList list{u("账号异常"), u("内容侵权"), u("违法违规信息"), u("其他")};
  return list;
}

void ReportState::choose(const QString& type) {
  reportType = type;
  emit changed();
}

Task<> ReportState::submit() {
  const AccountHooks h = hooks_;
  if (busy) co_return;
  design::SentText sentDescription(&descriptionInput);
  const QString description = sentDescription.trimmed();
  if (description.size() < kMinLength) {
    h.say(u("请至少写 10 个字描述情况"));
    co_return;
  }
  if (!signedIn(h)) co_return;
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  QPointer<ReportState> self(this);
  busy = true;
  emit changed();
  design::SentText sentEvidence(&evidenceInput);
  try {
    co_await api->submitReport(h.moruId(), reportType, description, contactInput.text().trimmed(),
                               sentEvidence.trimmed());
    if (self) {
      sentDescription.removeFromField();
      sentEvidence.removeFromField();
    }
    h.say(u("已提交，我们会在 15 个工作日内处理"));
  } catch (const std::exception& e) {
    h.say(me::failureText(e));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

}  // namespace halvo::member
