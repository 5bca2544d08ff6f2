#include "widgets/reflection_common.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/network/api_exception.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "models/json_read.h"
#include "widgets/record_views.h"

namespace halvo::reflection {

QJsonObject dataOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  return data.isObject() ? data.toObject() : QJsonObject();
}

QString textForm(const QJsonValue& value, const QString& fallback) {
  if (value.isUndefined() || value.isNull()) return fallback;
  return json::text(value);
}

QString firstText(const QJsonObject& map, const QStringList& keys, const QString& fallback) {
  const std::optional<QJsonValue> v = json::first(map, keys);
  return v ? textForm(*v, fallback) : fallback;
}

QString errorText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  QString text = QString::fromUtf8(e.what());
  if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
  return text;
}

WrongKind::WrongKind(const QString& key)
    : std::runtime_error(("reply value is not a number: " + key).toStdString()) {}

std::optional<double> numberAt(const QJsonObject& map, const QString& key) {
  const QJsonValue v = map.value(key);
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  if (!v.isDouble()) throw WrongKind(key);
  return v.toDouble();
}

Task<QVariant> PageHooks::openRoute(QString route, QJsonObject args) const {
  if (!open) co_return QVariant();
  co_return co_await open(std::move(route), std::move(args));
}

PageHooks hooksOf(QWidget* page) {
  PageHooks h;
  h.api = [page] { return tipcase::apiOf(page); };
  h.moruId = [page] { return tipcase::moruIdOf(page); };
  h.toast = [](const QString& t) { AppUi::toast(t); };
  h.success = [](const QString& t) { AppUi::success(t); };
  h.open = [page](QString route, QJsonObject args) -> Task<QVariant> {
    Navigator* nav = Navigator::of(page);
    if (!nav) co_return QVariant();
    co_return co_await nav->pushNamed(route, args);
  };
  return h;
}

void ScaffoldPage::setScaffold(QWidget* body, design::PaperScaffoldOptions options) {
  int scrollValue = 0;
  if (scaffold_ && scaffold_->scrollArea())
    scrollValue = scaffold_->scrollArea()->verticalScrollBar()->value();
  if (!layout()) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
  }
  if (design::PaperScaffold* old = scaffold_.data()) {
    layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  scaffold_ = new design::PaperScaffold(body, std::move(options), this);
  layout()->addWidget(scaffold_);
  if (QScrollArea* area = scaffold_->scrollArea()) {
    // The new content has no height until it is laid out; restore the position after that.
    QPointer<QScrollArea> a(area);
    area->verticalScrollBar()->setValue(scrollValue);
    if (scrollValue > 0)
      QMetaObject::invokeMethod(
          area,
          [a, scrollValue] {
            if (a) a->verticalScrollBar()->setValue(scrollValue);
          },
          Qt::QueuedConnection);
  }
}

void ScaffoldPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

QWidget* column(const QList<QWidget*>& items, int spacing) { return tipcase::vColumn(items, spacing); }

QWidget* hairline() { return diary::hairline(); }

QWidget* toneCard(QWidget* child, const QColor& tone, const QString& title, const QString& summary,
                  bool holes) {
  design::EnvelopeCardOptions o;
  o.title = title;
  o.summary = summary;
  o.tone = tone;
  o.holes = holes;
  o.sealPosition = QStringLiteral("none");
  return new design::EnvelopeCard(child, o);
}

}  // namespace halvo::reflection
