#include "features/diary/screen_diary_page.h"

#include <QFile>
#include <QHBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/network/api.h"
#include "core/provider.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/overlay_popups.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "features/diary/diary_records.h"
#include "features/diary/diary_views.h"
#include "services/screen_diary_inbox.h"
#include "widgets/capture_sheet.h"
#include "widgets/records_support.h"
#include "widgets/screen_shots.h"

namespace halvo::diary {

using design::ts;
using tipcase::plainText;

ScreenDiaryPage::ScreenDiaryPage(QString imagePath, QWidget* parent)
    : LetterPage(parent), imagePath_(std::move(imagePath)) {
  setObjectName(QStringLiteral("ScreenDiaryPage"));
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
}

feature::ScreenCaptureSheet* ScreenDiaryPage::openSheet() const { return sheet_; }

ScreenDiaryInbox* ScreenDiaryPage::inbox() const { return Provider::of<ScreenDiaryInbox>(this); }

void ScreenDiaryPage::firstShown() {
  if (!imagePath_.isEmpty()) openConfirm(imagePath_);
}

void ScreenDiaryPage::refresh() {
  ScreenDiaryInbox* box = inbox();
  if (box && watched_ != box) {
    watched_ = box;
    connect(box, &ScreenDiaryInbox::changed, this, &ScreenDiaryPage::refresh);
  }
  const QStringList queue = box ? box->queue() : QStringList();
  const design::DPalette pal = design::DQ::read(this);

  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(plainText(u("截图和随手复制的东西都在后台认好了，你只要看一眼。点一行可以改两句；不管它，过"
                             "一会儿会自动记进日记。"),
                           ts(QColor(), 12, 400, false, 0, 1.5), design::PaletteRole::InkSoft));
  auto* pick = new tipcase::Pill(
      u("从相册选一张记"), design::withAlpha(pal.accent, QStringLiteral("14")), pal.accent,
      [this] { pickFromGallery(); }, 46);
  pick->setObjectName(QStringLiteral("pickButton"));
  col->addWidget(pick);
  if (queue.isEmpty()) {
    col->addWidget(new design::EmptyView(u("没有待确认的截图"), u("闪控球点一下，截图就自动在这儿了"),
                                         QStringLiteral("default"), kDiaryTone));
  } else {
    col->addWidget(new design::Kicker(u("待确认 ") + QString::number(queue.size()) + u(" 张"), kDiaryTone));
    auto* cards = new QWidget;
    auto* cl = new QVBoxLayout(cards);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    for (const QString& path : queue) cl->addWidget(entryCard(path));
    col->addWidget(cards);
  }
  col->addWidget(plainText(u("截图会加密上传到禾沃空间服务器用于生成日记，请确认画面里没有你不想上传的内容"),
                           ts(QColor(), 10.5, 400, false, 0, 1.5), design::PaletteRole::InkFaint));
  if (!queue.isEmpty()) {
    auto* clear = new tipcase::Pill(
        u("全不要了"), QColor(Qt::transparent), kDeleteRed, [this] { clearAll(); }, 34);
    clear->setObjectName(QStringLiteral("dropAll"));
    col->addWidget(clear, 0, Qt::AlignHCenter);
  }
  col->addStretch(1);

  design::PaperScaffoldOptions o;
  o.title = u("截屏记日记");
  o.subtitle = u("双击闪控球截屏，认出来就收在这儿，你只看一眼");
  o.auraColour = kDiaryTone;
  if (!queue.isEmpty()) {
    o.actionText = u("清空");
    o.onAction = [this] { clearAll(); };
  }
  auto* next = new design::PaperScaffold(body, o);
  if (scaffold_) {
    root_->removeWidget(scaffold_);
    scaffold_->hide();
    scaffold_->deleteLater();
  }
  scaffold_ = next;
  root_->addWidget(scaffold_);
}

QWidget* ScreenDiaryPage::entryCard(const QString& path) {
  ScreenDiaryInbox* box = inbox();
  const bool autoMode = box && box->mode() == QLatin1String("auto");
  const design::DPalette pal = design::DQ::read(this);
  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  auto* state = plainText(autoMode ? u("直接存档：认完自动入库") : u("还没认出来"), ts(QColor(), 11),
                          design::PaletteRole::InkSoft);
  state->setMaxLines(2);
  auto* tag =
      new tipcase::Pill(u("待确认"), design::withAlpha(pal.accent, QStringLiteral("14")), pal.accent, {}, 20);
  auto* texts = tipcase::vColumn(
      {plainText(u("新截图"), ts(QColor(), 13, 500), design::PaletteRole::Ink, false), state}, 4);
  tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* top = tipcase::hRow({new ShotThumb(thumbnailOf(path, QSize(56, 56)), 56, 10), texts, tag}, 10);
  static_cast<QHBoxLayout*>(top->layout())->setStretch(1, 1);
  static_cast<QHBoxLayout*>(top->layout())->setAlignment(tag, Qt::AlignTop);
  l->addWidget(top);
  auto* drop = new tipcase::Pill(
      u("不要了"), QColor(Qt::transparent), kDeleteRed, [this, path] { dropOne(path); }, 34);
  drop->setObjectName(QStringLiteral("dropOne"));
  auto* confirm = new tipcase::Pill(
      u("改两句存上"), pal.accent, Qt::white, [this, path] { openConfirm(path); }, 34);
  confirm->setObjectName(QStringLiteral("confirmOne"));
  auto* buttons = tipcase::hRow({drop, confirm}, 10);
  static_cast<QHBoxLayout*>(buttons->layout())->setStretch(0, 1);
  static_cast<QHBoxLayout*>(buttons->layout())->setStretch(1, 1);
  l->addWidget(buttons);
  design::EnvelopeCardOptions eo;
  eo.tone = kDiaryTone;
  eo.holes = true;
  eo.topMargin = 4;
  auto* card = new design::EnvelopeCard(inner, eo);
  card->setObjectName(QStringLiteral("shotCard"));
  return card;
}

void ScreenDiaryPage::openConfirm(const QString& path) {
  Navigator* nav = Navigator::rootOf(this);
  if (!nav) return;
  QPointer<ScreenDiaryInbox> box = inbox();
  QPointer<Navigator> navRef(nav);
  auto sheetRef = std::make_shared<QPointer<feature::ScreenCaptureSheet>>();
  // Done: the path leaves the queue (nothing happens for a picked file) and the sheet closes.
  auto* sheet = new feature::ScreenCaptureSheet(
      path,
      [box, path, sheetRef, navRef] {
        if (box) box->dropAt(path);
        if (navRef && *sheetRef) navRef->removeRoute(sheetRef->data(), QVariant());
      },
      false, false);
  *sheetRef = sheet;
  sheet_ = sheet;
  nav->push(sheet, RouteStyle::Overlay);
}

void ScreenDiaryPage::dropOne(const QString& path) {
  design::lightHaptic();
  if (ScreenDiaryInbox* box = inbox()) box->dropAt(path);
}

Task<> ScreenDiaryPage::clearAll() {
  QPointer<ScreenDiaryPage> self(this);
  const bool ok = co_await AppUi::confirm(this, u("清空待确认"), u("这些截图都不存了吗？清空后不可恢复。"));
  if (!self || !ok) co_return;
  if (ScreenDiaryInbox* box = inbox()) box->clearAll();
  AppUi::toast(u("已清空"));
}

Task<> ScreenDiaryPage::pickFromGallery() {
  QPointer<ScreenDiaryPage> self(this);
  QString path;
  if (pickHook) {
    path = pickHook();
  } else {
    path = co_await design::chooseFile(this, u("选一张图"), imageFilter());
  }
  if (!self || path.isEmpty()) co_return;
  if (!isImageFile(path)) {
    AppUi::toast(u("选图失败，再试一次"));
    co_return;
  }
  openConfirm(path);
}

}  // namespace halvo::diary
