// What the desktop core needs of the topic service: filing a copied text under the open topic.
// Implemented by the awareness services.
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

namespace halvo {

class DesktopTopicService : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Reads the topics and their materials from the store.
  virtual void load() = 0;
  virtual Task<> save() = 0;
  // Files the text under the open topic when that topic's application and keyword filters match.
  virtual void ingest(QString app, QString text) = 0;

signals:
  void changed();
};

}  // namespace halvo
