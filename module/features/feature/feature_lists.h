// Reading list replies the way the community and letter pages do: the list under the reply's
// own key, else under that key or a fallback key inside "data" when it is a map, else "data"
// itself; a value that is not a list is empty and elements that are not maps are skipped.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace halvo::feature {

QList<QJsonObject> listFrom(const QJsonObject& reply, const QString& key,
                            const QStringList& dataFallbacks = {});

// True for JSON true and the number 1 (a text "1" is not).
bool flagOf(const QJsonValue& value);

// The first `n` UTF-16 units of `text`, or all of it when shorter.
QString leftOf(const QString& text, int n);

}  // namespace halvo::feature
