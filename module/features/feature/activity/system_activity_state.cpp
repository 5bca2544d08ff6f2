#include "features/feature/activity/system_activity_state.h"

#include <QPointer>

#include <stdexcept>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"

namespace halvo::feature {

using reflection::firstText;
using reflection::textForm;

namespace {
bool isTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }
}  // namespace

QJsonValue SystemActivity::activityOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (data.isObject()) {
    const QJsonValue inner = data.toObject().value(QStringLiteral("activity"));
    return inner.isUndefined() || inner.isNull() ? data : inner;
  }
  return reply.value(QStringLiteral("activity"));
}

SystemActivity SystemActivity::fromJson(const QJsonObject& activity, const QJsonValue& data) {
  SystemActivity a;
  a.title = firstText(activity, {QStringLiteral("title")}, u("系统活动"));
  a.description = firstText(activity, {QStringLiteral("description"), QStringLiteral("content")});
  QJsonValue status = activity.value(QStringLiteral("status"));
  if ((status.isUndefined() || status.isNull()) && data.isObject())
    status = data.toObject().value(QStringLiteral("status"));
  a.status = textForm(status);
  a.applied = (data.isObject() && isTrue(data.toObject().value(QStringLiteral("applied")))) ||
              isTrue(activity.value(QStringLiteral("applied")));
  return a;
}

SystemActivityPageState::SystemActivityPageState(reflection::PageHooks hooks, QObject* parent)
    : QObject(parent),
      nameInput(new design::TextController(QString(), this)),
      contactInput(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)) {}

Task<> SystemActivityPageState::load() {
  QPointer<SystemActivityPageState> self(this);
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  try {
    const QJsonObject reply = co_await api->getSystemActivityStatus(id);
    if (!self) co_return;
    const QJsonValue activity = SystemActivity::activityOf(reply);
    if (activity.isObject()) {
      const SystemActivity a =
          SystemActivity::fromJson(activity.toObject(), reply.value(QStringLiteral("data")));
      title = a.title;
      description = a.description;
      status = a.status;
      applied = a.applied;
    }
  } catch (const std::exception&) {
    if (!self) co_return;
    description.clear();
  }
  loading = false;
  emit changed();
}

Task<> SystemActivityPageState::apply() {
  QPointer<SystemActivityPageState> self(this);
  if (busy) co_return;
  const QString name = nameInput->text().trimmed();
  if (name.isEmpty()) {
    hooks_.say(u("请填写称呼"));
    co_return;
  }
  busy = true;
  emit changed();
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  try {
    if (!api) throw std::runtime_error("no service");
    co_await api->applySystemActivity(id, contactInput->text().trimmed(), name);
    if (self) {
      hooks_.cheer(u("报名成功"));
      applied = true;
    }
  } catch (const std::exception& e) {
    if (self) hooks_.say(reflection::errorText(e));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

}  // namespace halvo::feature
