// The state of the publish form: title, description, the option fields (two to start, the user
// adds up to six, the service's AI may fill in any number), the category chips, the switch that
// lets the service add options, and the two requests (suggest options, publish). Plain logic:
// the page redraws on changed().
#pragma once

#include <QObject>

#include "features/drift/drift_hooks.h"

namespace halvo::design {
class TextController;
}

namespace halvo::drift {

class DriftPublishPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kTitleLimit = 40;
  static constexpr int kMaxUserOptions = 6;
  static constexpr int kMinOptions = 2;

  explicit DriftPublishPageState(DriftHooks hooks, QObject* parent = nullptr);

  design::TextController* titleController;
  design::TextController* descriptionController;
  QList<design::TextController*> optionControllers;
  QList<DriftCategory> categories;
  QString category;
  bool aiOptions = false;
  bool generating = false;
  bool submitting = false;

  Task<> loadCategories();
  Task<> generateOptions();
  Task<> submit();

  void selectCategory(const QString& key);
  void setAiOptions(bool on);
  bool canAddOption() const { return optionControllers.size() < kMaxUserOptions; }
  bool canRemoveOptions() const { return optionControllers.size() > kMinOptions; }
  void addOption();
  void removeOption(int index);
  // The option texts as they would be published: trimmed, empty ones left out, in field order.
  QStringList filledOptions() const;

signals:
  void changed();

private:
  // Puts suggested options into the fields the user left empty (and new ones after them); says
  // how many went in.
  int fillEmptyOptions(const QStringList& texts);

  DriftHooks hooks_;
};

}  // namespace halvo::drift
