#include "routes/placeholder_page.h"

#include <QHash>
#include <QJsonValue>
#include <QVBoxLayout>

#include "design/loaders.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "models/json_read.h"

namespace halvo {

namespace {

// The page each module of the window's catalogue opens as its root while that page is not built
// (the route table's page name, or the desktop-only page's own), and the module's catalogue id.
constexpr std::pair<const char*, const char*> kModulePages[] = {
    {"JianxiaHomePage", "home"},
    {"AllFeaturesPage", "all"},
    {"TipcasePage", "tipcase"},
    {"DiaryPage", "diary"},
    {"TodoPage", "todo"},
    {"LedgerHomePage", "ledger"},
    {"GrowthPage", "growth"},
    {"FoldersPage", "folders"},
    {"AnswerBookPage", "answer"},
    {"TimerPage", "timer"},
    {"ContextParsePage", "context"},
    {"StoryPage", "story"},
    {"CommunityPage", "community"},
    {"KnowledgePage", "knowledge"},
    {"HarborPage", "harbor"},
    {"DriftHomePage", "drift"},
    {"MePage", "me"},
    {"DesktopMorePage", "more"},
    {"FeedbackPage", "feedback"},
};

const QHash<QString, QString>& moduleTitles() {
  static const QHash<QString, QString> titles = [] {
    QHash<QString, QString> byId, byPage;
    for (const desktop::PageSpec& spec : desktop::DesktopFullShellState().buildSpecs())
      byId.insert(spec.id, spec.title);
    for (const auto& [page, id] : kModulePages) {
      const QString title = byId.value(QString::fromLatin1(id));
      if (!title.isEmpty()) byPage.insert(QString::fromLatin1(page), title);
    }
    return byPage;
  }();
  return titles;
}

}  // namespace

QString PlaceholderPage::titleFor(const QString& pageName) {
  return moduleTitles().value(pageName, QStringLiteral("禾沃笺匣"));
}

QString PlaceholderPage::hintFor(const QString& pageName) {
  const QString module = moduleTitles().value(pageName);
  const QString what = module.isEmpty() ? QStringLiteral("这一页") : QStringLiteral("「%1」").arg(module);
  return what + QStringLiteral("还在细细打磨，做好了就会出现在这里。先去别处看看吧。");
}

PlaceholderPage::PlaceholderPage(const QString& pageName, const QString& routeName,
                                 const QJsonObject& readArguments, QWidget* parent)
    : QWidget(parent), pageName_(pageName), routeName_(routeName), readArguments_(readArguments) {
  using namespace design;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 24, 0, 0);
  column->setSpacing(8);
  const QString title = titleFor(pageName);
  column->addWidget(new EmptyView(QString::fromUtf8(kNotBuiltText), hintFor(pageName)));
  // Argument values may come from anywhere (a reply, the clipboard): PaperText shows plain text.
  for (auto it = readArguments.begin(); it != readArguments.end(); ++it) {
    const QString value = it.value().isNull() ? QStringLiteral("-") : json::text(it.value());
    auto* line = new PaperText(it.key() + QStringLiteral(": ") + value, ts(QColor(), 12), body);
    line->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignCenter).setWrap(true);
    column->addWidget(line);
  }
  column->addStretch(1);

  PaperScaffoldOptions options;
  options.title = title;
  auto* scaffold = new PaperScaffold(body, options, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold);
}

}  // namespace halvo
