#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace halvo {

// Appends the next page of a list read by page number or offset, leaving out what is shown
// already: an item added at the top between two loads pushes the last one of a page onto the
// next, where it would otherwise show twice. Items without an id are always kept.
template <typename T, typename IdOf>
void appendUnseen(QList<T>& shown, const QList<T>& page, IdOf idOf) {
  QSet<QString> ids;
  ids.reserve(shown.size() + page.size());
  for (const T& item : shown) ids.insert(idOf(item));
  for (const T& item : page) {
    const QString id = idOf(item);
    if (!id.isEmpty() && ids.contains(id)) continue;
    ids.insert(id);
    shown.append(item);
  }
}

}  // namespace halvo
