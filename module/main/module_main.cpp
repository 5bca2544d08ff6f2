// The app module's entry as the engine calls it. For now it shows the product's name on a
// plain screen; the desktop start-up replaces it.
#include <QLabel>
#include <QVBoxLayout>

#include "halvo_engine/module_api.h"

HALVO_MODULE_ENTRY bool halvo_module_main(halvo::engine::ModuleContext* context) {
  if (!context || !context->root || context->apiVersion != halvo::engine::kModuleApiVersion) return false;
  auto* layout = new QVBoxLayout(context->root);
  auto* title = new QLabel(QStringLiteral("禾沃笺匣"), context->root);
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 2.5);
  title->setFont(font);
  layout->addWidget(title);
  return true;
}
