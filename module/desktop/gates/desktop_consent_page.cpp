#include "desktop/gates/desktop_consent_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/constants/app_version.h"
#include "core/provider.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "desktop/gates/gate_kit.h"

namespace halvo::desktop {

using design::PaletteRole;
using design::PaperText;
using design::ts;

namespace {

// A point of the list: a small round bullet in the accent, then the wrapped text.
class ConsentPoint : public QWidget {
public:
  ConsentPoint(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addSpacing(14);
    auto* label = new PaperText(text, ts(QColor(), 13.5, 400, false, 0, 1.6), this);
    label->setRole(PaletteRole::InkSoft).setWrap(true);
    row->addWidget(label, 1);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::DQ::of(this).accent);
    p.drawEllipse(QPointF(4, 11), 3, 3);
  }
};

}  // namespace

QString DesktopConsentPage::versionLine() {
#ifdef Q_OS_WIN
  const QString platform = QStringLiteral("Windows");
#else
  const QString platform = QStringLiteral("Linux");
#endif
  return QStringLiteral("v%1 · %2 · 桌面版").arg(appVersionNumber(), platform);
}

DesktopConsentPage::DesktopConsentPage(AgreeAction onAgree, QWidget* parent)
    : QWidget(parent), onAgree_(std::move(onAgree)) {
  setObjectName(QStringLiteral("desktopConsentPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new GatePage(kMaxWidth, this);
  outer->addWidget(page);
  QWidget* host = page->columnHost();
  QVBoxLayout* col = page->column();

  auto* logo = new design::BrandMark(76, 20, host);
  col->addWidget(logo, 0, Qt::AlignHCenter);
  col->addSpacing(16);
  auto* title = new PaperText(QStringLiteral("禾沃笺匣"), ts(QColor(), 24, 800), host);
  title->setRole(PaletteRole::InkStrong).setAlignment(Qt::AlignCenter);
  col->addWidget(title);
  col->addSpacing(6);
  auto* version = new PaperText(versionLine(), ts(QColor(), 12), host);
  version->setObjectName(QStringLiteral("versionLine"));
  version->setRole(PaletteRole::InkFaint).setAlignment(Qt::AlignCenter);
  col->addWidget(version);
  col->addSpacing(26);
  auto* lead =
      new PaperText(QStringLiteral("开始使用前，只需要你知道这四件事："), ts(QColor(), 15, 600), host);
  lead->setRole(PaletteRole::Ink).setWrap(true);
  col->addWidget(lead);
  col->addSpacing(14);
  const QString points[] = {
      QStringLiteral("只收集账号信息，以及你在应用内主动记录的内容"),
      QStringLiteral("电脑端会记录「你在用什么软件」与停留时长（用来给日记当背景），窗口标题默认不采；"
                     "开关在首页，关掉即真的不采"),
      QStringLiteral("数据存在中国境内服务器，账号可随时注销删除"),
      QStringLiteral(
          "不申请任何系统权限；剪贴板监听默认关闭；不记录按键、不读输入法、不读取其他软件里的文字"),
  };
  for (const QString& point : points) {
    col->addWidget(new ConsentPoint(point, host));
    col->addSpacing(10);
  }
  col->addSpacing(12);

  auto* links = new QHBoxLayout();
  links->setSpacing(18);
  links->addStretch();
  privacy_ = new GateButton(QStringLiteral("《隐私政策》"), GateButton::Look::Link, {}, host);
  privacy_->setFontSize(13);
  terms_ = new GateButton(QStringLiteral("《用户协议》"), GateButton::Look::Link, {}, host);
  terms_->setFontSize(13);
  connect(privacy_, &QPushButton::clicked, this, [] { openSiteLink(QStringLiteral("/privacy"), true); });
  connect(terms_, &QPushButton::clicked, this, [] { openSiteLink(QStringLiteral("/terms"), true); });
  links->addWidget(privacy_);
  links->addWidget(terms_);
  links->addStretch();
  col->addLayout(links);
  col->addSpacing(24);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  refuse_ = new GateButton(
      QStringLiteral("不同意，退出"), GateButton::Look::Outlined,
      [](const QWidget* w) { return design::DQ::read(w).inkSoft; }, host);
  agree_ = new GateButton(QStringLiteral("同意并继续"), GateButton::Look::Filled, {}, host);
  for (GateButton* b : {refuse_, agree_}) b->setFixedHeight(46);
  buttons->addWidget(refuse_, 1);
  buttons->addWidget(agree_, 2);
  col->addLayout(buttons);

  connect(agree_, &QPushButton::clicked, this, [this] {
    if (!busy_) runAgree(this);
  });
  connect(refuse_, &QPushButton::clicked, this, [this] {
    if (!busy_) runRefuse(this);
  });
}

void DesktopConsentPage::setBusy(bool busy) {
  busy_ = busy;
  agree_->setEnabled(!busy);
  refuse_->setEnabled(!busy);
  agree_->setBusy(busy);
}

Task<> DesktopConsentPage::runAgree(QPointer<DesktopConsentPage> self) {
  self->setBusy(true);
  AgreeAction action = self->onAgree_;
  try {
    if (action) co_await action();
  } catch (...) {
    // The agree action only stores a flag and starts the session; should it fail anyway the
    // page becomes usable again so the user can retry.
    if (self) AppUi::toast(QStringLiteral("出了点问题，请重试"));
  }
  if (self) self->setBusy(false);
}

Task<> DesktopConsentPage::runRefuse(QPointer<DesktopConsentPage> self) {
  const bool confirmed =
      co_await AppUi::confirm(self, QStringLiteral("确认退出？"),
                              QStringLiteral("不同意隐私政策将无法使用本软件。"), QStringLiteral("退出"));
  if (!confirmed || !self) co_return;
  DesktopQuitHandle* quit = Provider::of<DesktopQuitHandle>(self);
  if (quit) co_await quit->quit();
}

}  // namespace halvo::desktop
