#include "features/reflection/context_state.h"

#include <QJsonArray>
#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "models/json_read.h"

namespace halvo::reflection {

namespace {
QJsonObject parseBody(const QString& moru, const QString& text, const QString& platform) {
  return QJsonObject{{QStringLiteral("moru_id"), moru},
                     {QStringLiteral("url"), text},
                     {QStringLiteral("platform"), platform}};
}
}  // namespace

QJsonObject detailArgs(const QString& contextId) {
  return QJsonObject{{QStringLiteral("context_id"), contextId}};
}

HistoryItem HistoryItem::of(const QJsonObject& m) {
  HistoryItem h;
  h.contextId = firstText(m, {QStringLiteral("context_id"), QStringLiteral("id")});
  h.title = firstText(m, {QStringLiteral("title"), QStringLiteral("topic")}, u("未命名分析"));
  h.platform = firstText(m, {QStringLiteral("platform_name"), QStringLiteral("platform")}, u("网页"));
  h.createdAt = firstText(m, {QStringLiteral("created_at"), QStringLiteral("create_time")});
  return h;
}

QString HistoryItem::detailLine() const { return platform + u(" · ") + createdAt.left(10); }

const QStringList& ContextParseState::platforms() {
  static const QStringList list{u("小红书"), u("B站"), u("公众号"), u("网页")};
  return list;
}

ContextParseState::ContextParseState(PageHooks hooks, QObject* parent)
    : QObject(parent), input(new design::TextController(QString(), this)), hooks_(std::move(hooks)) {
  connect(input, &design::TextController::textChanged, this, &ContextParseState::onInput);
}

QString ContextParseState::detectPlatform(const QString& text) {
  const QString t = text.toLower();
  if (t.contains(QLatin1String("xiaohongshu")) || t.contains(QLatin1String("xhslink"))) return u("小红书");
  if (t.contains(QLatin1String("bilibili")) || t.contains(QLatin1String("b23.tv"))) return u("B站");
  if (t.contains(QLatin1String("mp.weixin.qq.com"))) return u("公众号");
  return u("网页");
}

QString ContextParseState::contextIdOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (!data.isObject()) return QString();
  return firstText(data.toObject(), {QStringLiteral("context_id"), QStringLiteral("id")});
}

QList<HistoryItem> ContextParseState::historyOf(const QJsonObject& reply) {
  QJsonValue list = reply.value(QStringLiteral("data"));
  if (list.isObject()) {
    const std::optional<QJsonValue> v = json::first(
        list.toObject(), {QStringLiteral("items"), QStringLiteral("list"), QStringLiteral("records")});
    list = v.value_or(QJsonValue());
  }
  QList<HistoryItem> out;
  if (!list.isArray()) return out;
  for (const QJsonValue& v : list.toArray())
    if (v.isObject()) out << HistoryItem::of(v.toObject());
  return out;
}

void ContextParseState::onInput(const QString& text) {
  if (text.trimmed().size() <= kDetectAbove) return;
  const QString detected = detectPlatform(text);
  if (detected == platform) return;
  platform = detected;
  emit changed();
}

void ContextParseState::tapChip(const QString& label) {
  design::lightHaptic();
  platform = platform == label ? QString() : label;
  emit changed();
}

Task<> ContextParseState::parse() {
  if (parsing) co_return;
  QPointer<ContextParseState> self(this);
  design::SentText sentText(input);
  const QString text = sentText.trimmed();
  if (text.isEmpty()) {
    hooks_.say(u("先粘贴一个链接或一段内容"));
    co_return;
  }
  const QString moru = hooks_.moruId();
  const QString sent = platform.isEmpty() ? detectPlatform(text) : platform;
  Api* api = hooks_.api();
  if (!api) co_return;
  parsing = true;
  emit changed();
  try {
    const QJsonObject body = parseBody(moru, text, sent);
    const QJsonObject reply = co_await api->contextParse(body);
    if (!self) co_return;
    const QString id = contextIdOf(reply);
    sentText.removeFromField();
    if (platform == sent) platform.clear();
    emit changed();
    if (id.isEmpty()) {
      hooks_.say(u("解析完成，但没有返回分析编号"));
      co_await loadHistory();
    } else {
      co_await hooks_.openRoute(u(kDetailRoute), detailArgs(id));
      if (self) loadHistory();
    }
  } catch (const std::exception& e) {
    if (self) hooks_.say(errorText(e));
  }
  if (!self) co_return;
  parsing = false;
  emit changed();
}

Task<> ContextParseState::loadHistory() {
  QPointer<ContextParseState> self(this);
  const QString moru = hooks_.moruId();
  Api* api = hooks_.api();
  if (moru.isEmpty() || !api) {
    loadingHistory = false;
    emit changed();
    co_return;
  }
  QList<HistoryItem> items;
  try {
    const QJsonObject reply = co_await api->contextList(moru);
    items = historyOf(reply);
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  history = items;
  loadingHistory = false;
  emit changed();
}

// ---- Detail

ContextDetailState::ContextDetailState(QString contextId, PageHooks hooks, QObject* parent)
    : QObject(parent),
      input(new design::TextController(QString(), this)),
      title(u("分析结果")),
      contextId_(std::move(contextId)),
      hooks_(std::move(hooks)) {}

QString ContextDetailState::greeting(const QString& title, const QStringList& keyPoints) {
  const QString points = keyPoints.isEmpty() ? u("暂无关键要点") : keyPoints.join(u("\n- "));
  return u("您好！我已经分析了这个内容。这是") + title + u("。") + u("\n\n") + u("主要内容包括：") + u("\n") +
         u("- ") + points + u("\n\n") + u("您可以问我任何关于它的问题。");
}

QString ContextDetailState::answerOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (!data.isObject()) return QString();
  return firstText(data.toObject(),
                   {QStringLiteral("answer"), QStringLiteral("content"), QStringLiteral("reply")});
}

void ContextDetailState::apply(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  const QJsonValue organizedValue = data.value(QStringLiteral("organized"));
  const QJsonObject organized = organizedValue.isObject() ? organizedValue.toObject() : QJsonObject();
  const QJsonValue points = organized.value(QStringLiteral("key_points"));
  const QJsonValue msgs = data.value(QStringLiteral("messages"));
  if ((!points.isUndefined() && !points.isNull() && !points.isArray()) ||
      (!msgs.isUndefined() && !msgs.isNull() && !msgs.isArray()))
    throw WrongKind(QStringLiteral("key_points/messages"));
  QStringList newPoints;
  for (const QJsonValue& p : points.toArray()) newPoints << textForm(p);
  QList<ChatMsg> newMessages;
  for (const QJsonValue& m : msgs.toArray()) {
    if (!m.isObject()) continue;
    const QJsonObject o = m.toObject();
    newMessages.append({textForm(o.value(QStringLiteral("role")), QStringLiteral("user")),
                        textForm(o.value(QStringLiteral("content")))});
  }
  QString newTitle = textForm(data.value(QStringLiteral("title")));
  if (data.value(QStringLiteral("title")).isUndefined() || data.value(QStringLiteral("title")).isNull())
    newTitle = textForm(organized.value(QStringLiteral("topic")), u("分析结果"));
  if (newMessages.isEmpty()) newMessages.append({QStringLiteral("assistant"), greeting(newTitle, newPoints)});
  title = newTitle;
  platform = firstText(data, {QStringLiteral("platform_name"), QStringLiteral("platform")}, u("网页"));
  summary = textForm(organized.value(QStringLiteral("summary")));
  keyPoints = newPoints;
  messages = newMessages;
  sedimented =
      data.value(QStringLiteral("sedimented")).isBool() && data.value(QStringLiteral("sedimented")).toBool();
}

Task<> ContextDetailState::load() {
  QPointer<ContextDetailState> self(this);
  Api* api = hooks_.api();
  if (contextId_.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  const QString moru = hooks_.moruId();
  try {
    const QJsonObject reply = co_await api->contextDetail(moru, contextId_);
    if (!self) co_return;
    apply(reply);
    emit toBottom();
  } catch (const std::exception&) {
    if (self) hooks_.say(u("分析结果加载失败"));
  }
  if (!self) co_return;
  loading = false;
  emit changed();
}

void ContextDetailState::addMessage(const QString& role, const QString& content) {
  messages.append(ChatMsg{role, content});
}

Task<> ContextDetailState::send() {
  // One question at a time: Enter in the field must not send while an answer is pending.
  if (sending) co_return;
  QPointer<ContextDetailState> self(this);
  const QString question = input->text().trimmed();
  if (question.isEmpty()) co_return;
  design::lightHaptic();
  const QString moru = hooks_.moruId();
  Api* api = hooks_.api();
  if (!api) co_return;
  addMessage(u("user"), question);
  sending = true;
  input->setText(QString());
  emit changed();
  emit toBottom();
  QString answer;
  bool failed = false;
  try {
    const QJsonObject reply = co_await api->contextChat(moru, contextId_, question);
    answer = answerOf(reply);
  } catch (const std::exception&) {
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    addMessage(u("assistant"), u("回复失败，稍后再试试。"));
  } else if (answer.isEmpty()) {
    addMessage(u("assistant"), u("暂时没有更多补充。"));
  } else {
    addMessage(u("assistant"), answer);
  }
  sending = false;
  emit changed();
  emit toBottom();
}

Task<> ContextDetailState::sediment() {
  if (sedimented) co_return;
  QPointer<ContextDetailState> self(this);
  Api* api = hooks_.api();
  if (!api) co_return;
  try {
    co_await api->contextSediment(hooks_.moruId(), contextId_);
    if (!self) co_return;
    sedimented = true;
    emit changed();
    hooks_.say(u("已沉淀到你的知识库"));
  } catch (const std::exception&) {
    if (self) hooks_.say(u("沉淀失败"));
  }
}

}  // namespace halvo::reflection
