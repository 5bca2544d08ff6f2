// A service reply body on any bytes: the client's reply readers, then the records that pages
// and the desktop services build from the reply: profile, notices, todos, advice letters and
// their groups, a screenshot's draft, an update offer, the ledger's categories.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include "core/network/api_client.h"
#include "desktop/services/desktop_capture_service.h"
#include "desktop/services/desktop_update_service.h"
#include "features/tipcase/tipcase_records.h"
#include "models/app_notification.h"
#include "models/todo_item.h"
#include "models/user_info.h"
#include "services/screen_draft.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace halvo;
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QJsonObject reply = ApiClient::withListAliases(ApiClient::asMap(body));
  const QJsonValue payload = reply.value(QStringLiteral("data"));
  const QJsonObject map = payload.toObject();
  (void)UserInfo::fromJson(map);
  (void)AppNotification::fromJson(map);
  (void)TodoItem::fromJson(map, 0);
  const QJsonArray list =
      payload.isArray() ? payload.toArray() : map.value(QStringLiteral("items")).toArray();
  (void)AppNotification::listFromJson(list);
  for (qsizetype i = 0; i < list.size() && i < 64; ++i)
    (void)TodoItem::fromJson(list.at(i).toObject(), int(i));

  // Every letter of a list lands in exactly one group.
  const tipcase::Fetch fetch = tipcase::fetchOf(reply);
  const tipcase::MergedGroups merged = tipcase::mergeServerGroups(fetch, tipcase::Fetch{});
  const tipcase::LetterGroups letterGroups = tipcase::groupItems(fetch.bags, merged.recordToGroup, merged.order);
  qsizetype grouped = 0;
  for (const tipcase::Group& group : letterGroups.groups) {
    for (const int position : group.members)
      if (position < 0 || position >= fetch.bags.size()) std::abort();
    grouped += group.size();
  }
  if (grouped != fetch.bags.size() || letterGroups.letterCount() != grouped) std::abort();
  (void)tipcase::pendingOf(reply);
  (void)tipcase::detailStatusOf(reply);
  (void)tipcase::parseQuestions(tipcase::payloadOf(reply).value(QStringLiteral("questions")));
  for (const tipcase::TipcasePageBag& bag : fetch.bags) (void)tipcase::stampDate(bag.createdAt);

  (void)ScreenDraft::fromJson(map);

  // An offer is only ever newer than the running version, and the package is saved under a
  // plain file name whatever the service calls it.
  static const QUrl base(QStringLiteral("https://api.example.test/v1"));
  const QString current = QStringLiteral("1.2.3");
  if (const auto info = DesktopUpdateService::infoFrom(reply, QStringLiteral("9.9.9"), current, base)) {
    if (!DesktopUpdateService::newer(info->version, current)) std::abort();
    (void)DesktopUpdateService::refusalOf(*info);
    const QString name = DesktopUpdateService::packageFileName(*info);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
      std::abort();
  }

  const QJsonArray groups = DesktopCaptureService::listAt(reply);
  (void)DesktopCaptureService::firstNameIn(groups, QStringLiteral("expense"));
  (void)DesktopCaptureService::firstNameIn(groups, QStringLiteral("income"));
  return 0;
}
