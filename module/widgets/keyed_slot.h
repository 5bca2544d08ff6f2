#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace halvo {

// A place in a page whose content is built again only when the key of what it shows changed, so
// the page around it, with its fields, stays as it is.
class KeyedSlot : public QWidget {
public:
  explicit KeyedSlot(QWidget* parent = nullptr);
  // Builds the content (none when `build` gives null) when `key` differs from the last one;
  // says whether it did. The slot is hidden while it has no content.
  bool show(const QString& key, const std::function<QWidget*()>& build);

private:
  std::optional<QString> key_;
};

}  // namespace halvo
