#include "features/drift/drift_hooks.h"

#include <QPointer>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/network/api_exception.h"
#include "features/drift/drift_dialogs.h"
#include "widgets/tipcase_views.h"

namespace halvo::drift {

QString failureOr(const std::exception& e, const QString& otherwise) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  return otherwise;
}

DriftHooks driftHooksOf(QWidget* page) {
  QPointer<QWidget> p(page);
  DriftHooks h;
  h.api = [p] { return p ? tipcase::apiOf(p) : nullptr; };
  h.moruId = [p] { return p ? tipcase::moruIdOf(p) : QString(); };
  h.toast = [](const QString& t) { AppUi::toast(t); };
  h.success = [](const QString& t) { AppUi::success(t); };
  h.confirm = [p](QString title, QString content) {
    return AppUi::confirm(p.data(), std::move(title), std::move(content));
  };
  h.open = [p](QString route, QJsonObject args) -> Task<QVariant> {
    Navigator* nav = p ? Navigator::of(p) : nullptr;
    if (!nav) co_return QVariant();
    co_return co_await nav->pushNamed(route, args);
  };
  h.close = [p](const QVariant& result) {
    if (!p) return;
    if (Navigator* nav = Navigator::of(p)) nav->removeRoute(p, result);
  };
  h.voteSheet = [p](DriftOption option) -> Task<std::optional<QString>> {
    if (!p) co_return std::nullopt;
    co_return co_await showVoteSheet(p, std::move(option));
  };
  h.showText = [p](QString title, QString body) -> Task<> {
    if (!p) co_return;
    co_await showTextDialog(p, std::move(title), std::move(body));
  };
  return h;
}

}  // namespace halvo::drift
