// "标签指引": what diary tags are for and which tags belong to which growth dimension; and the
// "问 AI" placeholder page. Both fixed, without state or service calls.
#pragma once

#include <QStringList>

#include "widgets/reflection_common.h"

namespace halvo::reflection {

struct TagGuideSection {
  QString title;
  QString body;
  QStringList tags;
};

class TagGuidePage : public ScaffoldPage {
  Q_OBJECT
public:
  static inline const QColor kSlate{0x7C, 0x93, 0xA8};
  explicit TagGuidePage(QWidget* parent = nullptr);
  static const QList<TagGuideSection>& sections();
  void refresh() override;
};

// The placeholder of the future multi-turn question page.
QWidget* buildAskAiPage();

}  // namespace halvo::reflection
