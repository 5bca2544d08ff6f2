#include "features/feature/ball_guide/ball_guide_page.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/provider.h"
#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/route_host.h"
#include "features/feature/points/tone_views.h"
#include "services/floating_ball_service.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using reflection::column;
using reflection::toneCard;
using tipcase::hRow;
using tipcase::plainText;

namespace {


const QColor kGuideGold{0xC9, 0xA0, 0x63};
const QColor kGuideTeal{0x45, 0xB5, 0xA3};
const QColor kGuideSlate{0x7C, 0x93, 0xA8};

}  // namespace

BallGuidePage::BallGuidePage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("BallGuidePage"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 12, 0, 0);  // the header keeps its own side margins
  root->setSpacing(6);
  // The kicker takes the palette's soft ink, so refresh() makes it again in this slot.
  kickerSlot_ = new QVBoxLayout;
  kickerSlot_->setContentsMargins(20, 0, 20, 0);
  root->addLayout(kickerSlot_);
  root->addWidget(
      new design::PageTitle(u("闪控球怎么用"), u("在别的 App 里看到值得记的东西，双击球就行——不用切回来。")));
  auto* scroll = tipcase::clearScrollArea();
  scroll->setParent(this);
  content_ = new QWidget;
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(20, 8, 20, 30);
  column_->setSpacing(14);
  scroll->setWidget(content_);
  root->addWidget(scroll, 1);
  pushStyle();
}

void BallGuidePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

QString BallGuidePage::statusText() const { return checking_ ? u("检测中…") : u("当前平台不支持"); }

void BallGuidePage::pushStyle() {
  AppearanceSettings settings;
  if (auto* appearance = Provider::of<AppearanceService>(this)) settings = appearance->settings();
  FloatingBallService::syncStyle(design::colorToHex(settings.primary()), settings.darkMode);
}

Task<> BallGuidePage::sync() {
  QPointer<BallGuidePage> self(this);
  co_await FloatingBallService::isServiceEnabled();
  if (!self) co_return;
  checking_ = false;
  refresh();
}

void BallGuidePage::firstShown() { sync(); }

QWidget* BallGuidePage::step(const QString& text, const QString& title, const QString& note,
                             const QColor& colour) {
  auto* card = toneCard(column({new design::Kicker(title, colour),
                                plainText(text, ts(QColor(), 14, 400, false, 0, 1.6), PaletteRole::InkStrong),
                                plainText(note, ts(QColor(), 12, 400, false, 0, 1.6), PaletteRole::InkSoft)},
                               8),
                        colour);
  card->setObjectName(QStringLiteral("stepCard"));
  return card;
}

void BallGuidePage::refresh() {
  while (QLayoutItem* item = kickerSlot_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  kickerSlot_->addWidget(new design::Kicker(u("一个球，双击就记"), design::DQ::read(this).inkSoft));
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const QColor accent = design::DQ::read(this).accent;
  column_->addWidget(step(u("在「我的 → 闪控球」里打开「双击截屏」。系统会跳到无障碍设置，找到「禾沃空间 · "
                            "闪控球」打开即可。"),
                          u("第 1 步 · 打开它"),
                          u("这一步只能你自己点：Android 不允许 App 替用户开无障碍，也不允许用悬浮窗绕过。"),
                          accent));
  column_->addWidget(step(u("切到任意 App（微信、浏览器、备忘录都行），找到那颗写着「笺匣」的小胶囊，双击。"),
                          u("第 2 步 · 双击它"),
                          u("双击 = 截屏并识别；单击 = "
                            "回到禾沃空间。胶囊按住就能拖到屏幕任意位置，拖到贴近左右边缘松手会自己贴边，"
                            "放在中间也不会被拽走。"),
                          kGuideGold));
  column_->addWidget(
      step(u("识别完会自动跳回来，让你看一眼认出来的标题和正文，改两句就能存进手记。"), u("第 3 步 · 确认它"),
           u("不想每次都确认？后续可以在设置里改成「攒几条一起确认」或「直接存」。"), kGuideTeal));
  auto* privacy = toneCard(
      column(
          {new design::Kicker(u("关于隐私"), kGuideSlate),
           plainText(u("截屏只在你双击的那一刻发生，不会后台持续截。本服务不读取任何应用的内容，不监听按键，"
                       "不读取输入法文字。"),
                     ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft),
           plainText(
               u("图片上传到我们自己的服务器只用于识别文字，识别完即弃，不做长期保存。随时可以在这里关闭，"
                 "关闭后不会再有任何截屏行为。"),
               ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft)},
          8),
      kGuideSlate);
  privacy->setObjectName(QStringLiteral("privacyCard"));
  column_->addWidget(privacy);
  auto* status = checking_ ? plainText(statusText(), ts(QColor(), 13), PaletteRole::InkFaint, false)
                           : plainText(statusText(), ts(QColor(), 13, 500), PaletteRole::InkSoft, false);
  status->setObjectName(QStringLiteral("status"));
  auto* statusCard =
      toneCard(hRow({new design::Kicker(u("当前状态"), kGuideSlate), nullptr, status}), kGuideSlate);
  statusCard->setObjectName(QStringLiteral("statusCard"));
  column_->addWidget(statusCard);
  auto* done = new design::GlowButton(u("知道了"), accent, 46, [this] {
    design::lightHaptic();
    design::popNearestRoute(this);
  });
  done->setObjectName(QStringLiteral("doneButton"));
  column_->addWidget(done);
  column_->addStretch(1);
}

}  // namespace halvo::feature
