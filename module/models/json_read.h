// Reading loosely typed service records: first present key wins, values in their text form.
#pragma once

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

}  // namespace halvo::json
