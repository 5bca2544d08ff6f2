// The points mall's records and state: the products the user can exchange for points, the
// balance as last read, and one exchange at a time after a local balance check and a
// confirmation. The service decides every exchange; the app only records the request.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "core/async/task.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

// One product as the service sends it, read by these keys.
struct MallProduct {
  static QString idOf(const QJsonObject& product);     // "id", else "product_id"; text
  static QString nameOf(const QJsonObject& product);   // "name", else "title", else "商品"
  static qint64 costOf(const QJsonObject& product);    // "points", else "cost"; whole part; 0
  static QString emojiOf(const QJsonObject& product);  // "emoji", else "🎁"
};

class MallPageState : public QObject {
  Q_OBJECT
public:
  struct Hooks {
    reflection::PageHooks page;
    // A yes/no dialog: title, text, confirm and cancel labels.
    std::function<Task<bool>(QString title, QString text, QString ok, QString cancel)> confirm;
  };

  explicit MallPageState(Hooks hooks, QObject* parent = nullptr);

  QList<QJsonObject> products;
  qint64 balance = 0;
  bool loading = true;
  // An exchange is on its way, from the tap to the service's answer: every other exchange
  // waits for it, so a double click spends once.
  bool exchanging = false;

  // Products and balance side by side; a failing call counts as an empty reply. Never raises.
  Task<> load();
  // Never raises.
  Task<> exchange(QJsonObject product);

  // The list of a products reply; none when it names none. Throws when the list it names is not
  // a list.
  static std::optional<QJsonArray> productListOf(const QJsonObject& reply);
  // The balance of a /get_points reply (data "points", then "points", then "balance"); 0 when
  // none; throws when the value is not a number.
  static qint64 balanceOf(const QJsonObject& reply);

signals:
  void changed();

private:
  Hooks hooks_;
};

}  // namespace halvo::feature
