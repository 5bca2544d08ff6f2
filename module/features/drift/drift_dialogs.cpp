#include "features/drift/drift_dialogs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "features/drift/drift_views.h"
#include "widgets/bottom_sheet.h"
#include "widgets/common_views.h"

namespace halvo::drift {

using design::ts;
using tipcase::plainText;

namespace {


// The sheet's face: the card colour with rounded top corners.
class SheetFace : public QWidget {
public:
  explicit SheetFace(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::DQ::of(this).card);
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0, 0, 0, 20), 20, 20);
    p.drawPath(path);
  }
};

// The option's text in a full-width box tinted with the theme colour.
class TintBox : public QWidget {
public:
  explicit TintBox(QWidget* child) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(14, 12, 14, 12);
    l->addWidget(child);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QColor c = ThemeScope::of(this).primary;
    c.setAlphaF(0.1f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
  }
};

}  // namespace

Task<std::optional<QString>> showVoteSheet(QWidget* context, DriftOption option) {
  // The field's text lives only for this one vote.
  auto* opinion = new design::TextController(QString());
  BottomSheet::Builder builder = [option, opinion](BottomSheet* sheet) -> QWidget* {
    auto* face = new SheetFace;
    face->setObjectName(QString::fromLatin1("voteSheet"));
    opinion->setParent(face);
    auto* col = new QVBoxLayout(face);
    col->setContentsMargins(20, 22, 20, 24);
    col->setSpacing(14);
    col->addWidget(plainText(u("投出你的一票"), ts(QColor(), 17, 700)));
    col->addWidget(new TintBox(plainText(option.text, ts(QColor(), 14, 500))));
    design::PaperFieldOptions fo;
    fo.hint = u("说说你的看法（可选）");
    fo.maxLines = 3;
    fo.height = 84;
    col->addWidget(new design::PaperField(opinion, fo));
    QPointer<BottomSheet> s(sheet);
    auto* confirm = new PrimaryButton(
        u("确认投票"),
        [s, opinion] {
          if (s) s->close(QVariant(opinion->text()));
        },
        QIcon(), true, 46);
    confirm->setObjectName(QString::fromLatin1("confirmVote"));
    col->addWidget(confirm);
    return face;
  };
  const std::optional<QVariant> result = co_await showBottomSheet(context, builder);
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}

Task<std::optional<QString>> showMenuSheet(QWidget* context, QList<MenuEntry> entries) {
  BottomSheet::Builder builder = [entries](BottomSheet* sheet) -> QWidget* {
    auto* face = new SheetFace;
    face->setObjectName(QString::fromLatin1("menuSheet"));
    auto* col = new QVBoxLayout(face);
    col->setContentsMargins(12, 14, 12, 18);
    col->setSpacing(2);
    QPointer<BottomSheet> s(sheet);
    for (const MenuEntry& e : entries) {
      const QString value = e.value;
      auto* row = new tipcase::Tappable([s, value] {
        if (s) s->close(QVariant(value));
      });
      row->setObjectName(QString::fromLatin1("menu_") + value);
      row->setCursor(Qt::PointingHandCursor);
      auto* l = new QHBoxLayout(row);
      l->setContentsMargins(12, 12, 12, 12);
      l->addWidget(e.danger ? tipcase::tonedText(e.label, ts(kRed, 15), false)
                            : plainText(e.label, ts(QColor(), 15), design::PaletteRole::Ink, false));
      col->addWidget(row);
    }
    return face;
  };
  const std::optional<QVariant> result = co_await showBottomSheet(context, builder);
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}

Task<> showTextDialog(QWidget* context, QString title, QString body) {
  design::GlassDialog::Builder builder = [title, body](design::GlassDialog* dialog) -> QWidget* {
    auto* inner = new QWidget;
    inner->setObjectName(QString::fromLatin1("summaryDialog"));
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(plainText(title, ts(QColor(), 17, 700)));
    auto* text = plainText(body, ts(QColor(), 14, 400, false, 0, 1.6));
    auto* scroll = tipcase::clearScrollArea(text);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(120);
    scroll->setMaximumHeight(360);
    col->addWidget(scroll, 1);
    QPointer<design::GlassDialog> d(dialog);
    auto* ok = new PrimaryButton(
        u("知道了"),
        [d] {
          if (d) d->close(QVariant(true));
        },
        QIcon(), true, 42);
    col->addWidget(ok);
    return inner;
  };
  co_await design::showGlassDialog(context, builder, 440);
}

}  // namespace halvo::drift
