// Reading loosely typed service records: first present key wins, values in their text form.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace halvo::json {

// The value in its text form: strings as they are, integral numbers without ".0", bools as
// "true"/"false", lists and maps as compact JSON; "" for absent and null.
QString text(const QJsonValue& value);
// A number in text form: integral values without ".0", others in the shortest form that reads
// back as the same number ("12.3", never "12.300000000000001").
QString numberText(double value);
// The first of `keys` that is present and not null.
std::optional<QJsonValue> first(const QJsonObject& map, const QStringList& keys);
QString firstText(const QJsonObject& map, const QStringList& keys);
// A number, or a text that reads fully as an integer; none otherwise.
std::optional<qint64> integer(const QJsonValue& value);

// The keys of the map reached from the top of `document` through the map keys of `path`, in the
// order the document writes them (a key written twice comes twice); empty when there is no such
// map or the document is no JSON object. QJsonObject keeps its keys sorted, so a reply whose
// order carries meaning keeps it through this.
QStringList keysInDocumentOrder(const QByteArray& document, const QStringList& path);
// The key beside a "groups" map under which the service client files that map's keys in the
// reply's own order (ApiClient); readers fall back to the map's order without it.
inline constexpr char kGroupsOrderKey[] = "groups@order";
// The keys of `map` in the order filed under `orderKey` beside it in `parent`: the filed names
// that `map` holds (repeats kept), then any key of `map` the list lacks, in map order.
QStringList keysInOrder(const QJsonObject& parent, const QString& orderKey, const QJsonObject& map);

}  // namespace halvo::json
