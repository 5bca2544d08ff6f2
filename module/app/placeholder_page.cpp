#include "app/placeholder_page.h"

#include <QJsonValue>
#include <QVBoxLayout>

#include "design/loaders.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "models/json_read.h"

namespace halvo {

PlaceholderPage::PlaceholderPage(const QString& pageName, const QString& routeName,
                                 const QJsonObject& readArguments, QWidget* parent)
    : QWidget(parent), pageName_(pageName), routeName_(routeName), readArguments_(readArguments) {
  using namespace design;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 24, 0, 0);
  column->setSpacing(8);
  column->addWidget(
      new EmptyView(QString::fromUtf8(kNotBuiltText), pageName + QLatin1Char('\n') + routeName));
  // Argument values may come from anywhere (a reply, the clipboard): PaperText shows plain text.
  for (auto it = readArguments.begin(); it != readArguments.end(); ++it) {
    const QString value = it.value().isNull() ? QStringLiteral("-") : json::text(it.value());
    auto* line = new PaperText(it.key() + QStringLiteral(": ") + value, ts(QColor(), 12), body);
    line->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignCenter).setWrap(true);
    column->addWidget(line);
  }
  column->addStretch(1);

  PaperScaffoldOptions options;
  options.title = pageName;
  auto* scaffold = new PaperScaffold(body, options, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold);
}

}  // namespace halvo
