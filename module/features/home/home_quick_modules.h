// The home page's own row of shortcuts: which modules the user picked, in the user's order,
// kept in the preferences under QuickModules::kStoreKey (shared with the module index page),
// and the card that shows and edits them with its add panel.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "design/palette.h"
#include "design/quick_modules.h"

namespace halvo {
class StorageService;
}


namespace halvo::home {

// The stored list and its edits; part of the home page's state.
class HomeQuickModules {
public:
  static const QStringList& defaultIds();  // diary, ledger, todo, growth
  // Every non-empty quoted text, left to right; nothing is unescaped.
  static QStringList decode(const QString& text);
  static QString encode(const QStringList& ids);

  explicit HomeQuickModules(StorageService* storage) : storage_(storage) {}

  // Reads the store: a missing value gives the defaults (and writes them back), a value with no
  // quoted id ("[]", damaged text) shows the defaults and stays as it is.
  void loadQuick();
  void addQuick(const design::QuickModule& module);
  void removeQuick(const design::QuickModule& module);
  QList<design::QuickModule> availableModules() const;
  const QList<design::QuickModule>& quick() const { return quick_; }

  bool editingQuick = false;
  bool addSheetOpen = false;

private:
  QStringList shownIds() const;
  StorageService* storage_;
  QList<design::QuickModule> quick_;
};

// The "快捷" card with its chips and, while open, the add panel over `overlayHost`.
class HomeQuickCard : public QWidget {
  Q_OBJECT
public:
  // `open` runs a module's route; `overlayHost` is the page the add panel lies over.
  HomeQuickCard(HomeQuickModules* model, std::function<void(const design::QuickModule&)> open,
                QWidget* overlayHost, QWidget* parent = nullptr);
  ~HomeQuickCard() override;
  void refresh();
  QWidget* addSheet() const { return sheet_; }
  // The inks of the card's pills: the 编辑 / 完成 link in the accent as text, and 「＋ 添加」's
  // label on its accent fill.
  static QColor editInk(const design::DPalette& palette);
  static QColor addLabel(const design::DPalette& palette);
  void openSheet();
  void closeSheet();

protected:
  // Built again in its window's palette when first shown there and when that palette changes:
  // the card is made before it joins the page, where it can read no palette yet.
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void rebuildSheet();

  HomeQuickModules* model_;
  std::optional<design::DPalette> builtWith_;
  std::function<void(const design::QuickModule&)> open_;
  QPointer<QWidget> overlayHost_;
  QPointer<QWidget> content_;
  QPointer<QWidget> sheet_;
};

}  // namespace halvo::home
