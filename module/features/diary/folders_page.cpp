#include "features/diary/folders_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/utf8.h"
#include "design/disclosure_mark.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "features/diary/diary_views.h"

namespace halvo::diary {

using design::ts;
using tipcase::plainText;

namespace {

// A small rounded badge with one letter in a tone.
class Badge : public QWidget {
public:
  Badge(const QString& letter, const QColor& tone) : letter_(letter), tone_(tone) { setFixedSize(26, 26); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::withAlpha(tone_, QStringLiteral("24")));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(design::toneText(design::DQ::of(this), tone_, 0x24 / 255.0));
    p.setFont(ts(QColor(), 12, 600).font());
    p.drawText(rect(), Qt::AlignCenter, letter_);
  }

private:
  QString letter_;
  QColor tone_;
};

QWidget* rowsWithHairlines(const QList<QWidget*>& rows) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (i) l->addWidget(hairline());
    l->addWidget(rows[i]);
  }
  return w;
}

}  // namespace

FoldersPage::FoldersPage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("FoldersPage"));
  FoldersPageState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.confirm = [this](QString title, QString content, QString ok) {
    return AppUi::confirm(this, std::move(title), std::move(content), std::move(ok));
  };
  hooks.openDiary = [this](QString id) {
    design::lightHaptic();
    QJsonObject args;
    args.insert(QStringLiteral("id"), id);
    if (Navigator* nav = Navigator::of(this))
      nav->pushNamed(QStringLiteral("/pages/diary-detail/diary-detail"), args);
  };
  state_ = new FoldersPageState(hooks, this);

  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(14);
  auto* cardsHost = new QWidget;
  cards_ = new QVBoxLayout(cardsHost);
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(14);
  diarySlot_ = new QVBoxLayout;
  diarySlot_->setContentsMargins(0, 0, 0, 0);
  cards_->addLayout(diarySlot_);
  categorySlot_ = new QVBoxLayout;
  categorySlot_->setContentsMargins(0, 0, 0, 0);
  cards_->addLayout(categorySlot_);
  col->addWidget(cardsHost);

  // The folder card stays across redraws with its create line, so that typing, the cursor and
  // the focus survive them; only its rows are drawn again.
  auto* folderBody = new QWidget;
  auto* fbl = new QVBoxLayout(folderBody);
  fbl->setContentsMargins(0, 0, 0, 0);
  fbl->setSpacing(12);
  auto* rowsHost = new QWidget;
  folderRows_ = new QVBoxLayout(rowsHost);
  folderRows_->setContentsMargins(0, 0, 0, 0);
  fbl->addWidget(rowsHost);
  createLine_ = new QWidget;
  fbl->addWidget(createLine_);
  design::EnvelopeCardOptions fco;
  fco.title = u("我的秘库");
  fco.tone = kFolderTone;
  fco.holes = true;
  folderCard_ = new design::EnvelopeCard(folderBody, fco);
  folderCard_->setObjectName(QStringLiteral("folderCard"));
  col->addWidget(folderCard_);
  col->addStretch(1);
  design::PaperFieldOptions fo;
  fo.hint = u("新秘库名字，比如：读书笔记");
  fo.height = 42;
  fo.textInputAction = design::InputAction::Done;
  fo.onSubmitted = [this](const QString&) { state_->create(); };
  auto* field = new design::PaperField(state_->nameController, fo);
  createButton_ = new design::GlowButton(
      u("新建"), kFolderTone, 42, [this] { state_->create(); }, true, false, 88);
  auto* cl = new QHBoxLayout(createLine_);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(10);
  cl->addWidget(field, 1);
  cl->addWidget(createButton_);

  design::PaperScaffoldOptions so;
  so.title = u("日记秘库");
  so.subtitle = u("手记、AI 归类、自己建的库，都在这一页");
  so.auraColour = kFolderTone;
  auto* scaffold = new design::PaperScaffold(body, so);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(scaffold);
  connect(state_, &FoldersPageState::changed, this, &FoldersPage::refresh);
}

void FoldersPage::firstShown() { state_->boot(); }

void FoldersPage::reloadModule() { state_->boot(); }

namespace {
QString rowKey(const DiaryRow& r) {
  return r.id + QChar(0x1E) + r.title + QChar(0x1E) + r.date + QChar(0x1E) + r.aiCategory + QChar(0x1E) +
         r.folderId;
}
}  // namespace

void FoldersPage::refresh() {
  // Each card is drawn again only when what it shows changed: a reload that brings the same
  // entries keeps every row, how many are opened and the reader's place (before, each answer
  // of a reload put a loading view in place of the cards and the list fell back to its first
  // rows).
  const design::DPalette pal = design::DQ::of(this);
  const QString palette = QString::number(int(pal.dark)) + pal.accent.name();
  QString diaries = palette + QString::number(int(state_->diariesLoading)) +
                    QString::number(int(state_->diariesFailed)) + state_->diarySummary() +
                    QChar(0x1F) + QString::number(state_->shown);
  const int n = std::min<int>(state_->shown, int(state_->diaries.size()));
  for (int i = 0; i < n; ++i) diaries += QChar(0x1D) + rowKey(state_->diaries[i]);
  diaries += QChar(0x1F) + state_->moreLine();
  if (diaries != keys_.diaries) {
    keys_.diaries = diaries;
    clearLayout(diarySlot_);
    diarySlot_->addWidget(diaryCard());
  }
  QString categories = palette + QString::number(int(state_->diariesLoading)) +
                       QString::number(int(state_->diariesFailed)) + state_->categorySummary() + QChar(0x1F) +
                       state_->openKey;
  for (const CatGroup& g : state_->groups) {
    categories += QChar(0x1D) + g.key + QChar(0x1E) + g.name;
    for (const DiaryRow& r : g.rows) categories += QChar(0x1C) + rowKey(r);
  }
  if (categories != keys_.categories) {
    keys_.categories = categories;
    clearLayout(categorySlot_);
    categorySlot_->addWidget(categoryCard());
  }
  QString folders =
      palette + QString::number(int(state_->foldersLoading)) + QString::number(int(state_->foldersFailed));
  for (const Folder& f : state_->folders)
    folders += QChar(0x1D) + f.id + QChar(0x1E) + f.name + QChar(0x1E) + QString::number(f.count);
  if (folders != keys_.folders) {
    keys_.folders = folders;
    clearLayout(folderRows_);
    fillFolders();
  }
  folderCard_->setSummary(state_->folderSummary());
  createButton_->setLabel(state_->creating ? u("创建中") : u("新建"));
  createButton_->setBusy(state_->creating);
  createButton_->setButtonEnabled(!state_->creating);
}

QWidget* FoldersPage::failureView(const QString& title, const QColor& tone) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("failedView"));
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new design::EmptyView(title, u("检查一下网络，再试一次"), QStringLiteral("default"), tone));
  auto* retry = new design::GlowButton(u("重新加载"), tone, 44, [this] { state_->retry(); });
  retry->setObjectName(QStringLiteral("retryButton"));
  l->addWidget(retry);
  return w;
}

QWidget* FoldersPage::diaryCard() {
  QWidget* body = nullptr;
  if (state_->diariesLoading) {
    body = new design::LoadingView(u("打开手记…"), kDiaryTone);
  } else if (state_->diariesFailed) {
    body = failureView(u("手记没加载出来"), kDiaryTone);
  } else if (!state_->diaries.isEmpty()) {
    QList<QWidget*> rows;
    const int n = std::min<int>(state_->shown, int(state_->diaries.size()));
    for (int i = 0; i < n; ++i) rows << diaryRow(state_->diaries[i]);
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(rowsWithHairlines(rows));
    if (!state_->moreLine().isEmpty()) {
      auto* more = new tipcase::Tappable([this] {
        design::lightHaptic();
        state_->showMore();
      });
      more->setObjectName(QStringLiteral("moreLine"));
      auto* ml = new QHBoxLayout(more);
      ml->setContentsMargins(0, 8, 0, 4);
      auto* t = tipcase::tonedText(state_->moreLine(), ts(kDiaryTone, 12.5, 500), false);
      ml->addWidget(t, 0, Qt::AlignHCenter);
      l->addWidget(more);
    }
    body = w;
  } else {
    body = new design::EmptyView(u("还没有手记"), u("回到首页写一句，或者截一张图让它自己记"),
                                 QStringLiteral("diary"), kDiaryTone);
  }
  design::EnvelopeCardOptions o;
  o.title = u("手记");
  o.summary = state_->diarySummary();
  o.tone = kDiaryTone;
  o.holes = true;
  auto* card = new design::EnvelopeCard(body, o);
  card->setObjectName(QStringLiteral("diaryCard"));
  return card;
}

QWidget* FoldersPage::categoryCard() {
  QWidget* body = nullptr;
  if (state_->diariesLoading) {
    body = new design::LoadingView(u("正在归类…"), kCategoryTone);
  } else if (state_->diariesFailed) {
    body = new design::EmptyView(u("还没归类"), u("手记加载出来以后再归类"), QStringLiteral("default"),
                                 kCategoryTone);
  } else if (!state_->groups.isEmpty()) {
    QList<QWidget*> rows;
    for (const CatGroup& g : state_->groups) {
      rows << catRow(g);
      if (g.key == state_->openKey) {
        QList<QWidget*> inner;
        for (const DiaryRow& r : g.rows) inner << diaryRow(r, true);
        rows << rowsWithHairlines(inner);
      }
    }
    body = rowsWithHairlines(rows);
  } else {
    body = new design::EmptyView(u("还没归类"), u("手记写入后，AI 会给它一个生活类目"),
                                 QStringLiteral("default"), kCategoryTone);
  }
  design::EnvelopeCardOptions o;
  o.title = u("智能分类");
  o.summary = state_->categorySummary();
  o.tone = kCategoryTone;
  auto* card = new design::EnvelopeCard(body, o);
  card->setObjectName(QStringLiteral("categoryCard"));
  return card;
}

void FoldersPage::fillFolders() {
  QVBoxLayout* l = folderRows_;
  if (state_->foldersLoading) {
    l->addWidget(new design::LoadingView(u("打开秘库…"), kFolderTone));
  } else if (state_->foldersFailed) {
    l->addWidget(failureView(u("秘库没加载出来"), kFolderTone));
  } else if (!state_->folders.isEmpty()) {
    QList<QWidget*> rows;
    for (const Folder& f : state_->folders) rows << folderRow(f);
    l->addWidget(rowsWithHairlines(rows));
  } else {
    l->addWidget(plainText(u("还没有秘库。可以按主题建一个（比如「读书笔记」），把手记挪进去。"),
                           ts(QColor(), 12.5, 400, false, 0, 1.6), design::PaletteRole::InkSoft));
  }
}

QWidget* FoldersPage::diaryRow(const DiaryRow& row, bool indented) {
  const QString id = row.id;
  auto* w = new tipcase::Tappable([this, id] { state_->openDiary(id); });
  w->setObjectName(QStringLiteral("vaultDiaryRow"));
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(indented ? 14 : 0, 9, 0, 9);
  l->setSpacing(10);
  auto* date = plainText(row.date, ts(QColor(), 11), design::PaletteRole::InkFaint, false);
  date->setFixedWidth(38);
  l->addWidget(date);
  auto* title = plainText(row.title, ts(QColor(), 13.5, 500), design::PaletteRole::Ink, false);
  title->setMaxLines(1);
  QList<QWidget*> meta;
  if (row.aiCategory.isEmpty())
    meta << plainText(u("未分类"), ts(QColor(), 11), design::PaletteRole::InkFaint, false);
  else
    meta << tipcase::tonedText(row.aiCategory, ts(kDiaryTone, 11), false);
  if (!row.folderId.isEmpty()) meta << tipcase::tonedText(u(" · 已归库"), ts(kFolderTone, 11), false);
  meta << nullptr;
  l->addWidget(tipcase::vColumn({title, tipcase::hRow(meta, 0)}, 2), 1);
  l->addWidget(plainText(u("›"), ts(QColor(), 16), design::PaletteRole::InkFaint, false));
  return w;
}

QWidget* FoldersPage::catRow(const CatGroup& group) {
  const QString key = group.key;
  auto* w = new tipcase::Tappable([this, key] {
    design::lightHaptic();
    state_->tapCategory(key);
  });
  w->setObjectName(QStringLiteral("catRow"));
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 9, 0, 9);
  l->setSpacing(10);
  l->addWidget(new Badge(badgeLetter(group.name), kCategoryTone));
  auto* name = plainText(group.name, ts(QColor(), 13.5, 500), design::PaletteRole::Ink, false);
  name->setMaxLines(1);
  l->addWidget(name, 1);
  l->addWidget(plainText(QString::number(group.rows.size()) + u(" 篇"), ts(QColor(), 11.5),
                         design::PaletteRole::InkSoft, false));
  l->addWidget(new design::DisclosureMark(group.key == state_->openKey, 16), 0, Qt::AlignVCenter);
  return w;
}

QWidget* FoldersPage::folderRow(const Folder& folder) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("folderRow"));
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 9, 0, 9);
  l->setSpacing(10);
  l->addWidget(new Badge(badgeLetter(folder.name), kFolderTone));
  auto* name = plainText(folder.name, ts(QColor(), 13.5, 500), design::PaletteRole::Ink, false);
  name->setMaxLines(1);
  auto* count = plainText(u("包含 ") + QString::number(folder.count) + u(" 篇手记"), ts(QColor(), 11),
                          design::PaletteRole::InkSoft, false);
  l->addWidget(tipcase::vColumn({name, count}, 2), 1);
  auto* del = new tipcase::Tappable([this, folder] { state_->remove(folder); });
  del->setObjectName(QStringLiteral("folderDelete"));
  auto* dl = new QHBoxLayout(del);
  dl->setContentsMargins(6, 4, 0, 4);
  dl->addWidget(tipcase::tonedText(u("删除"), ts(kDeleteRed, 12.5, 500), false));
  l->addWidget(del);
  return w;
}

}  // namespace halvo::diary
