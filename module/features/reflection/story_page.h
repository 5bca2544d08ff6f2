// "生活物语": a short, fixed introduction to keeping a life record, with three chapters of which
// at most one is open, and a link to the diary page.
#pragma once

#include <QStringList>

#include "widgets/reflection_common.h"

namespace halvo::reflection {

struct Chapter {
  QString id;
  QString title;
  QString subtitle;
  QStringList lines;
};

class StoryPage : public ScaffoldPage {
  Q_OBJECT
public:
  explicit StoryPage(QWidget* parent = nullptr);

  static const QList<Chapter>& chapters();
  // The number shown for a zero-based index: at least two digits ("01", "10").
  static QString chapterNo(int index);

  QString openId() const { return openId_; }
  // Opens the chapter, or closes it when it is the open one.
  void toggle(const QString& id);
  void refresh() override;

private:
  QWidget* chapterRow(const Chapter& chapter, int index);
  QString openId_;
};

}  // namespace halvo::reflection
