// Text drawn in the theme colour stays readable in both appearances with every theme colour a
// user can pick: the six of the appearance page and the twelve of the first start. Each row is a
// pair of colours a view draws, the text and the ground under it, measured as the web's
// accessibility guidelines measure contrast (at least 4.5:1 for text of body size).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "design/ambient_background.h"
#include "design/appearance_page.h"
#include "design/appearance_service.h"
#include "design/count_badge.h"
#include "design/dq.h"
#include "design/liquid_hover.h"
#include "design/paper_field.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/seg_switch.h"
#include "desktop/panels/display_settings.h"
#include "desktop/panels/panel_kit.h"
#include "desktop/panels/screen_diary_panel.h"
#include "desktop/panels/topic_panel.h"
#include "desktop/panels/update_dialog.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/pages/appearance_picker.h"
#include "desktop/widgets/pages/page_kit.h"
#include "design/paper_text.h"
#include "features/diary/diary_records.h"
#include "features/diary/diary_views.h"
#include "features/feature/community/community_pages.h"
#include "features/feature/harbour/letter_form_pages.h"
#include "features/feature/index/all_modules_page.h"
#include "features/feature/info/info_pages.h"
#include "features/home/home_page.h"
#include "features/me/me_page.h"
#include "features/member/member_pages.h"
#include "features/member/profile_edit_page.h"
#include "features/reflection/context_pages.h"
#include "features/todo/todo_records.h"
#include "features/todo/todo_views.h"
#include "widgets/account_views.h"
#include "widgets/common_views.h"
#include "widgets/rich_html.h"
#include "widgets/tipcase_views.h"

#include <functional>

namespace {

using halvo::design::contrastRatio;
using halvo::design::DPalette;
using halvo::design::over;

constexpr double kBodyText = 4.5;
constexpr double kIcon = 3;

QColor alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

QList<QColor> themeColours() {
  QList<QColor> out;
  for (const halvo::design::ThemePreset& preset : halvo::design::AppearancePage::presets())
    out << halvo::design::hexColor(preset.hex);
  // The first start's swatches.
  for (const char* hex : {"#D9A441", "#E8820C", "#C94C3B", "#E05D4A", "#E8C46B", "#D4386F", "#45B5A3",
                          "#3D6FA8", "#8E7CC3", "#6B9A6B", "#8B6F52", "#3B4048"})
    out << halvo::design::hexColor(QString::fromLatin1(hex));
  return out;
}

struct Pair {
  const char* what;
  QColor text;
  QColor ground;
  double needed = kBodyText;  // an icon's bound is kIcon
};

// The pairs the views draw for one theme colour in one appearance.
QList<Pair> pairsOf(const QColor& theme, bool dark) {
  const DPalette pal(dark, theme);
  QList<Pair> pairs;
  // The kit's accent text: the page title's action pill ("问一封"), a confirmation's answer.
  pairs << Pair{"action pill", pal.accentText, pal.accentSoft};
  pairs << Pair{"confirmation answer", pal.accentText, pal.card};
  for (const QColor& ground : halvo::design::accentTextGrounds(pal))
    pairs << Pair{"accent text on a kit ground", pal.accentText, ground};
  // The full window's side navigation: the selected row, the edit toggle, the awareness card.
  halvo::AppearanceSettings look;
  look.themeColor = halvo::design::colorToHex(theme);
  const halvo::desktop::Palette shell = halvo::desktop::Palette::of(look, dark);
  pairs << Pair{"selected side-navigation row", shell.themeText(), over(shell.activeBg(), shell.bg)};
  pairs << Pair{"side-navigation text in the theme colour", shell.themeText(), shell.bg};
  pairs << Pair{"awareness card switched on", shell.themeText(), over(alpha(shell.theme, 0.12), shell.bg)};
  pairs << Pair{"side-navigation row", shell.text, shell.bg};
  // The column's muted text (the quick-jump field, the awareness card's line, the version) on the
  // column, the selected row's tint and the awareness card's.
  pairs << Pair{"side-navigation muted text", shell.mutedText(), shell.bg};
  pairs << Pair{"side-navigation muted text on the selected tint", shell.mutedText(),
                over(shell.activeBg(), shell.bg)};
  pairs << Pair{"side-navigation muted text on the awareness card", shell.mutedText(),
                over(alpha(shell.theme, 0.18), shell.bg)};
  // The letters home's selected segment ("求笺匣"), on its white wash over the card.
  const QColor title = halvo::desktop::JianxiaHomePage::segmentTitleColour(pal, theme);
  pairs << Pair{"selected segment title", title, over(alpha(Qt::white, dark ? 0.1 : 0.8), pal.card)};
  pairs << Pair{"selected segment title on frosted glass", title,
                halvo::desktop::JianxiaHomePage::segmentLightestGround(pal)};
  // The segments' lines under their titles ("写下问题，等一封回信"), on the strip's shade under an
  // unselected segment and on a selected one's wash, in a page of its own and in the full window,
  // whose pages are see-through (their palette's page is transparent: a ground of transparent
  // black moved the line toward white, 3.96:1).
  halvo::design::DPalette seeThrough = pal;
  seeThrough.page = Qt::transparent;
  const QColor glow = over(alpha(theme, dark ? 0.27 : 0.18), pal.page);
  for (const DPalette& p : {pal, seeThrough}) {
    const QColor line = halvo::desktop::JianxiaHomePage::segmentSubtitleColour(p);
    const QColor strip = alpha(dark ? Qt::white : Qt::black, dark ? 0.05 : 0.04);
    pairs << Pair{"segment line on the strip", line, over(strip, pal.page)};
    pairs << Pair{"segment line on the strip over the glow", line, over(strip, glow)};
    pairs << Pair{"segment line on the strip over the card", line, over(strip, pal.card)};
    pairs << Pair{"segment line on a selected segment", line, over(alpha(Qt::white, dark ? 0.1 : 0.8), pal.card)};
    pairs << Pair{"segment line on the frosted glass", line,
                  halvo::desktop::JianxiaHomePage::segmentLightestGround(p)};
  }
  // The more and all-features pages' hints on the window's backdrop: its page and its glow.
  for (const QColor& hint : {QColor(0x80, 0x7A, 0x70), QColor(0x9C, 0x96, 0x8C)}) {
    const QColor text = halvo::desktop::backdropText(seeThrough, hint, pal.card);
    pairs << Pair{"page hint on the backdrop", text, pal.page};
    pairs << Pair{"page hint on the backdrop's glow", text, glow};
  }
  // The display settings' selected chips.
  const halvo::desktop::PanelLook panel = halvo::desktop::PanelLook::of(dark, theme);
  pairs << Pair{"selected display-settings chip", halvo::desktop::DisplaySettings::selectedChipText(panel),
                over(alpha(theme, dark ? 0.28 : 0.14), panel.fill)};
  pairs << Pair{"display-settings chip", panel.text, panel.fill};
  // The selected chip's tint lies over its own accent shadow, on the dialog's card.
  for (const QColor& card : {panel.fill, pal.card})
    pairs << Pair{"selected display-settings chip over its shadow",
                  halvo::desktop::DisplaySettings::selectedChipText(panel),
                  over(alpha(theme, dark ? 0.28 : 0.14), over(alpha(theme, 0.26), card))};
  // The panels' hint and subtitle text: on the panel and on a theme-tinted row.
  pairs << Pair{"panel hint text", panel.muted, panel.fill};
  pairs << Pair{"panel hint text on a tinted row", panel.muted, over(alpha(theme, 0.08), panel.fill)};
  // A text field's placeholder as Qt draws it (the field's palette once its style sheet is
  // applied), beside its typed text: the panels' fields on their tinted fill, the kit's paper field
  // on the grounds it lies on. A style sheet's `color` drew the placeholder at half the text's (the
  // panel's ink at half: 2.5:1; the kit's faint ink: 2.2:1).
  const QColor fieldFill = over(alpha(theme, dark ? 0.08 : 0.04), panel.fill);
  QLineEdit line;
  QPlainTextEdit box;
  for (QWidget* field : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&box)}) {
    halvo::desktop::styleField(field, panel);
    field->ensurePolished();
    const QPalette qp = field->palette();
    pairs << Pair{"panel field placeholder", over(qp.color(QPalette::PlaceholderText), fieldFill), fieldFill};
    pairs << Pair{"panel field text", over(qp.color(QPalette::Text), fieldFill), fieldFill};
  }
  // The paper field is first styled in the other appearance, then turned to this one (applying a
  // style sheet put back the palette it was first styled with: the light ink on the dark card).
  QWidget host;
  auto* dq = new halvo::design::DQ(DPalette(!dark, theme), &host);
  halvo::design::TextController said;
  QList<halvo::design::PaperField*> papers;
  for (const int lines : {1, 3}) {
    halvo::design::PaperFieldOptions options;
    options.hint = QStringLiteral("hint");
    options.maxLines = lines;
    papers << new halvo::design::PaperField(&said, options, &host);
    papers.last()->editor()->ensurePolished();
  }
  dq->setPalette(pal);
  for (halvo::design::PaperField* paper : papers) {
    const QPalette qp = paper->editor()->palette();
    for (const QColor& ground : halvo::design::textGrounds(pal)) {
      pairs << Pair{"paper field placeholder", over(qp.color(QPalette::PlaceholderText), ground), ground};
      pairs << Pair{"paper field text", over(qp.color(QPalette::Text), ground), ground};
    }
  }
  // The panels' outlined and text buttons ("重新识别", "取消") on the panel, in the theme colour
  // and in the hint ink; the topic's keyword tags on their tint.
  for (const QColor& ink : {theme, panel.muted})
    pairs << Pair{"panel button label", halvo::desktop::PanelButton::textOnPanel(ink, dark), panel.fill};
  pairs << Pair{"topic keyword tag", halvo::desktop::TopicPanel::tagInk(panel),
                over(halvo::desktop::TopicPanel::tagTint(panel), panel.fill)};
  // The update dialog's filled chips: the new version on the theme colour, 必须更新 on red.
  for (const QColor& fill : {theme, halvo::desktop::kErrorRed})
    pairs << Pair{"update dialog filled chip", halvo::desktop::UpdateDialog::chipLabel(fill), fill};
  // The update dialog's title and glyphs on its header band, at both ends of the band.
  const halvo::desktop::InkOnGradient band = halvo::desktop::UpdateDialog::headerBand(theme);
  for (const QColor& end : {band.from, band.to}) pairs << Pair{"update dialog header", band.ink, end};
  // The to-do's selected chips (a space's colour, a kit colour) on their tint.
  for (const QColor& colour : {theme, halvo::design::kit::violet, halvo::design::kit::teal})
    for (const QColor& ground : {pal.card, pal.page})
      pairs << Pair{"selected to-do chip", halvo::todo::ChoiceChip::selectedLabel(colour, pal),
                    over(halvo::todo::ChoiceChip::tint(colour), ground)};
  pairs << Pair{"selected diary mood", halvo::diary::MoodChip::selectedInk(), halvo::diary::kDiaryTone};
  // A chosen capsule on the theme colour (the me page's help, the report page's kinds).
  pairs << Pair{"chosen capsule", halvo::me::ChoiceChip::chosenLabel(theme), theme};
  // Fixed colours as text (toneText): the kit's teal, violet, gold and red, the ledger's income red,
  // expense green and tone, the captions' grey, and the theme colour itself, on the palette's
  // grounds and on a chip's or badge's tint of the same colour over them.
  for (const QColor& tone : {halvo::design::kit::teal, halvo::design::kit::violet, halvo::design::kit::gold,
                             halvo::design::kit::red, QColor(0xE5, 0x73, 0x73), QColor(0x4C, 0xAF, 0x50),
                             QColor(0xC4, 0x6B, 0x84), QColor(0x9E, 0x9E, 0x9E), theme}) {
    for (const double tint : {0.0, 0.10, 0.14, 0.24}) {
      const QColor ink = halvo::design::toneText(pal, tone, tint);
      for (const QColor& ground : halvo::design::textGrounds(pal))
        pairs << Pair{"a fixed colour as text on its tint", ink, tint > 0 ? over(alpha(tone, tint), ground) : ground};
    }
  }
  // The segment switch's labels on its track, and the selected one on the thumb.
  for (const bool selected : {false, true})
    for (const QColor& ground : halvo::design::SegSwitch::labelGrounds(pal, selected))
      pairs << Pair{"segment switch label", halvo::design::SegSwitch::labelInk(pal, selected), ground};
  // A letter's selected tab ("解决问题") and its layer's number badge, white on the theme colour.
  pairs << Pair{"selected letter tab", halvo::tipcase::TabChip::selectedLabel(theme), theme};
  // The count badge's white number on its red.
  pairs << Pair{"count badge", Qt::white, halvo::design::CountBadge::fill()};
  // Pills' labels (保存, 删除 and ✕ of a to-do, 回顾, 删除这篇手记, 从相册选一张记, 改两句存上): outlined in a
  // kit colour or a faint ink, on a tint of their own colour, filled with the theme colour.
  const struct {
    QColor fill, ink;
  } pills[] = {{Qt::transparent, halvo::todo::kTodoTone},
               {Qt::transparent, halvo::todo::kRedAccent},
               {Qt::transparent, pal.inkFaint},
               {Qt::transparent, pal.inkSoft},
               {alpha(halvo::diary::kDeleteRed, 0x14 / 255.0), halvo::diary::kDeleteRed},
               {alpha(halvo::diary::kDiaryTone, 0x1F / 255.0), halvo::diary::kDiaryTone},
               {alpha(theme, 0x14 / 255.0), theme},
               {theme, Qt::white}};
  for (const auto& pill : pills)
    for (const QColor& ground : halvo::design::textGrounds(pal))
      pairs << Pair{"pill label", halvo::tipcase::Pill::labelInk(pal, pill.fill, pill.ink), over(pill.fill, ground)};
  // The full window's pages are see-through: what lies under their text is the window's backdrop, the
  // page colour under its glow (a transparent page read as black moved the ledger's 本月结余 and its
  // amounts toward white, 3.9:1 on the card).
  const QColor backdrop[] = {pal.page, over(alpha(theme, halvo::design::AmbientPainter::strongestAlpha(dark)), pal.page)};
  for (const QColor& tone : {QColor(0xC4, 0x6B, 0x84), QColor(0xE5, 0x73, 0x73), QColor(0x4C, 0xAF, 0x50)})
    for (const QColor& ground : {backdrop[0], backdrop[1], pal.card})
      pairs << Pair{"a fixed colour as text on a see-through page", halvo::design::toneText(seeThrough, tone), ground};
  // The screenshot's 看大图 on its shade over the picture, the lightest and the darkest.
  for (const QColor& picture : {QColor(Qt::white), QColor(Qt::black)})
    pairs << Pair{"看大图 on a screenshot", Qt::white, over(halvo::desktop::ScreenDiaryPanel::pictureChipFill(), picture)};
  // The appearance page's chosen mode ("跟随系统") on the theme colour, and the first start's
  // "就它了" on the colour picked.
  pairs << Pair{"chosen appearance mode", halvo::design::AppearancePage::modeChipInk(pal, true), pal.accent};
  pairs << Pair{"appearance mode", halvo::design::AppearancePage::modeChipInk(pal, false), pal.sunken};
  pairs << Pair{"first start's 就它了", halvo::desktop::AppearancePickerView::confirmLabel(theme), theme};
  // A confirmation's answer on its card, and under the focus wash it opens with.
  for (const bool deletion : {false, true})
    for (const QColor& ground : {pal.card, over(alpha(pal.ink, 0x0D / 255.0), pal.card)})
      pairs << Pair{"confirmation's answer", halvo::AppUi::answerColour(pal, deletion), ground};
  // The home's quick card: its 编辑 link on the card, 「＋ 添加」 on the theme colour.
  pairs << Pair{"quick card's edit link", halvo::home::HomeQuickCard::editInk(pal), pal.card};
  pairs << Pair{"quick card's add chip", halvo::home::HomeQuickCard::addLabel(pal), pal.accent};
  // A section title's badge on its tint, where the title lies and, in a tappable card, under the
  // card's hover glow at its strongest (it read only on the page and the card: 3.18:1 in dark).
  const QColor badge = halvo::AppSectionTitle::badgeInk(pal, theme);
  for (const QColor& ground : halvo::design::textGrounds(pal)) {
    const QColor tinted = over(alpha(theme, 0.12), ground);
    pairs << Pair{"section title badge", badge, tinted};
    pairs << Pair{"section title badge under a card's hover glow", badge,
                  over(halvo::design::GlowPainter::strongest(dark, theme), tinted)};
  }
  // A starred module's ★ on its cell and on the page.
  for (const QColor& ground : {pal.sunken, pal.page})
    pairs << Pair{"starred module", halvo::feature::AllModulesPage::starInk(pal), ground, kIcon};
  return pairs;
}

TEST(ReadableText, EveryThemeColourInBothAppearancesKeepsTextReadable) {
  int rows = 0;
  for (const QColor& theme : themeColours()) {
    for (const bool dark : {false, true}) {
      for (const Pair& p : pairsOf(theme, dark)) {
        ++rows;
        EXPECT_GE(contrastRatio(p.text, p.ground), p.needed)
            << p.what << ", theme " << halvo::design::colorToHex(theme).toStdString()
            << (dark ? " dark" : " light") << ": " << halvo::design::colorToHex(p.text).toStdString()
            << " on " << halvo::design::colorToHex(p.ground).toStdString();
      }
    }
  }
  EXPECT_GT(rows, 18 * 2 * 8);
}

// The theme colour itself is kept wherever it reads: only the colours that need it are moved, and
// no further than needed.
TEST(ReadableText, TheThemeColourIsMovedOnlyWhereItDoesNotRead) {
  struct Case {
    const char* theme;
    bool dark;
    bool kept;
  } cases[] = {
      {"#3E5C86", true, false},  // 靛蓝 on the dark palette: 1.2 to 2.5 before
      {"#4A4A48", true, false},  // 墨灰 on the dark palette
      {"#3E5C86", false, true},  // 靛蓝 on the light palette reads as it is
      {"#B0392E", false, true},  // 朱砂 on the light palette
  };
  for (const Case& c : cases) {
    const QColor theme = halvo::design::hexColor(QString::fromLatin1(c.theme));
    const DPalette pal(c.dark, theme);
    EXPECT_EQ(pal.accentText == theme, c.kept) << c.theme << (c.dark ? " dark" : " light");
    if (!c.kept) EXPECT_LT(contrastRatio(theme, pal.card), kBodyText) << c.theme;
    // Just readable, not white: the hue is still there.
    EXPECT_LT(contrastRatio(pal.accentText, pal.card), 9.0) << c.theme;
  }
  // The measure itself: black on white is 21, a colour on itself 1.
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0x3E, 0x5C, 0x86), QColor(0x3E, 0x5C, 0x86)), 1.0, 1e-9);
}

// A fixed colour as text keeps its hue: itself where it reads, else moved only as far as it must (its
// worst ground then reads just at the bound, not far above it).
TEST(ReadableText, AFixedColourAsTextIsMovedOnlyAsFarAsItMust) {
  const QColor gold = halvo::design::hexColor(QStringLiteral("#D9A441"));
  struct Case {
    const char* what;
    QColor tone;
    bool dark;
    bool kept;
  } cases[] = {
      {"teal, light", halvo::design::kit::teal, false, false},  // 2.5:1 on white
      {"teal, dark", halvo::design::kit::teal, true, true},
      {"caption grey, light", QColor(0x9E, 0x9E, 0x9E), false, false},  // 2.5:1 on the page
      {"caption grey, dark", QColor(0x9E, 0x9E, 0x9E), true, true},
      {"expense green, light", QColor(0x4C, 0xAF, 0x50), false, false},
      {"income red, dark", QColor(0xE5, 0x73, 0x73), true, false},  // 4.3:1 under the gold aura glow
  };
  for (const Case& c : cases) {
    const DPalette pal(c.dark, gold);
    const QColor ink = halvo::design::toneText(pal, c.tone);
    EXPECT_EQ(ink == c.tone, c.kept) << c.what;
    double worst = 21;
    for (const QColor& ground : halvo::design::textGrounds(pal)) worst = std::min(worst, contrastRatio(ink, ground));
    EXPECT_GE(worst, kBodyText) << c.what;
    if (!c.kept) EXPECT_LT(worst, kBodyText + 0.2) << c.what;
  }
}

// White on a gradient of the theme colour (the side column's 江湖笺匣 card, the dock's pill, the
// display settings' 完成) reads on both of its ends wherever white or black can; where neither
// can (a dark colour running into a light one), it reads no worse than the better of the two.
TEST(ReadableText, TextOnAThemeGradientReadsOnBothEnds) {
  const QColor secondary = halvo::design::hexColor(QStringLiteral("#C8A063"));
  const auto worst = [](const QColor& text, const QList<QColor>& grounds) {
    double least = 21;
    for (const QColor& g : grounds) least = std::min(least, contrastRatio(text, g));
    return least;
  };
  // The gallery's and the appearance's default (朱砂) runs from a dark red into the light gold.
  QList<QColor> themes = themeColours();
  themes << halvo::design::hexColor(QStringLiteral("#B0392E"));
  for (const QColor& theme : themes) {
    const QList<QColor> ends{theme, halvo::design::mixColor(theme, secondary, 0.85)};
    const QColor ink = halvo::design::readableOnAll(Qt::white, ends);
    const double reachable = std::max(worst(Qt::white, ends), worst(Qt::black, ends));
    EXPECT_GE(worst(ink, ends) + 1e-9, std::min(kBodyText, reachable))
        << "theme " << halvo::design::colorToHex(theme).toStdString() << ": "
        << halvo::design::colorToHex(ink).toStdString();
    // White is kept where it reads.
    if (worst(Qt::white, ends) >= kBodyText) EXPECT_EQ(ink, QColor(Qt::white));
    // As the side column's card and the dock's pill draw it: where no ink reads on both ends, the
    // far end gives way (toward the theme's side) until the ink that reads on the theme colour
    // does; the theme colour's end stays, and a gradient that reads is kept as it is.
    const auto on = halvo::desktop::InkOnGradient::of(ends[0], ends[1]);
    const std::string name = halvo::design::colorToHex(theme).toStdString();
    EXPECT_EQ(on.from, ends[0]) << name;
    EXPECT_GE(worst(on.ink, {on.from, on.to}) + 1e-9, kBodyText) << name;
    if (reachable >= kBodyText) EXPECT_EQ(on.to, ends[1]) << name;
    // The side column's mark runs all the way to the secondary colour.
    const auto mark = halvo::desktop::InkOnGradient::of(theme, secondary);
    EXPECT_GE(worst(mark.ink, {mark.from, mark.to}) + 1e-9, kBodyText) << name;
  }
  // The default gold: white read at 1.9:1 there.
  const QColor gold = halvo::design::hexColor(QStringLiteral("#D9A441"));
  EXPECT_LT(contrastRatio(Qt::white, gold), 2.5);
  EXPECT_GE(contrastRatio(halvo::design::readableOnAll(
                              Qt::white, {gold, halvo::design::mixColor(gold, secondary, 0.85)}),
                          gold),
            kBodyText);
}

// Texts the pages draw in a colour of their own, found on the built page by their words and read
// in the colour they resolve to when painting, on the grounds they lie on: the theme colour as text
// ("展开", "换绑", "编辑"; the raw theme colour read 2:1 in dark with 靛蓝), a fixed colour on its
// wash ("退出登录"), a post's own colour, and white on a fixed fill (the teal bubble of the user's
// question, 2.4:1). The poster's tags, drawn by the page, are read through the page's ink for them.
TEST(ReadableText, PagesTextsInColoursOfTheirOwnReadOnTheirGrounds) {
  using halvo::design::PaperText;
  using Grounds = std::function<QList<QColor>(const DPalette&)>;
  const auto accentGrounds = [](double tint) -> Grounds {
    return [tint](const DPalette& pal) {
      QList<QColor> grounds = halvo::design::accentTextGrounds(pal);
      if (tint > 0) grounds << over(alpha(pal.accent, tint), pal.card) << over(alpha(pal.accent, tint), pal.page);
      return grounds;
    };
  };
  const auto washOf = [](const QColor& tone, double tint) -> Grounds {
    return [tone, tint](const DPalette& pal) {
      QList<QColor> grounds;
      for (const QColor& g : halvo::design::textGrounds(pal)) grounds << over(alpha(tone, tint), g);
      return grounds;
    };
  };
  struct Case {
    const char* text;
    std::function<QWidget*(QWidget*)> build;
    Grounds grounds;
  };
  const auto u = [](const char* t) { return QString::fromUtf8(t); };
  const QList<Case> cases{
      {"展开",
       [&](QWidget* host) {
         auto* page = new halvo::feature::CommunityPage(host);
         page->state()->posts = {{QStringLiteral("1"), u("一"), u("一"), u("正文"), {}, false},
                                 {QStringLiteral("2"), u("二"), u("二"), u("正文"), {}, false}};
         page->state()->expandedId = QStringLiteral("1");
         page->state()->loading = false;
         return page;
       },
       accentGrounds(0)},
      {"换绑",
       [&](QWidget* host) {
         auto* page = new halvo::member::ProfileEditPage(host);
         page->state()->loading = false;
         page->state()->boundEmail = u("a@example.com");
         return page;
       },
       accentGrounds(0)},
      {"编辑", [](QWidget* host) { return new halvo::me::MePage(host); }, accentGrounds(0x1F / 255.0)},
      {"退出登录", [](QWidget* host) { return new halvo::me::MePage(host); },
       washOf(halvo::design::kit::red, 0x14 / 255.0)},
      {"查看用户协议与社区规范", [](QWidget* host) { return new halvo::member::ReportPage(host); },
       accentGrounds(0)},
      {"共建反馈",
       [&](QWidget* host) {
         auto* page = new halvo::member::FeedbackPage(host);
         page->state()->choose(u("co"));
         return page;
       },
       accentGrounds(0.12)},
      {"第一步具体怎么做？",
       [&](QWidget* host) {
         auto* page = new halvo::reflection::ContextDetailPage(QStringLiteral("c1"), host);
         page->state()->loading = false;
         page->state()->title = u("分析");
         page->state()->messages = {{QStringLiteral("user"), u("第一步具体怎么做？")}};
         return page;
       },
       [](const DPalette&) { return QList<QColor>{halvo::reflection::kContextTeal}; }},
      {"写信的人定的颜色",
       [&](QWidget* host) {
         return new halvo::design::RichHtmlView(u("<p style=\"color:#3A7F9A\">写信的人定的颜色</p>"),
                                                std::nullopt, host);
       },
       [](const DPalette& pal) { return halvo::design::textGrounds(pal); }},
  };
  for (const QColor& theme : {QColor(0xD9, 0xA4, 0x41), QColor(0x3E, 0x5C, 0x86), QColor(0x45, 0xB5, 0xA3)}) {
    for (const bool dark : {false, true}) {
      const DPalette pal(dark, theme);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ", theme " + halvo::design::colorToHex(theme).toStdString() +
                     (dark ? " dark" : " light"));
        QWidget host;
        new halvo::design::DQ(pal, &host);
        QWidget* view = c.build(&host);
        if (auto* page = qobject_cast<halvo::tipcase::LetterPage*>(view)) page->refresh();
        const PaperText* text = nullptr;
        for (const PaperText* t : view->findChildren<PaperText*>())
          if (t->text() == QString::fromUtf8(c.text)) text = t;
        ASSERT_NE(text, nullptr) << "not on the page";
        const QColor ink = text->currentColour();
        for (const QColor& ground : c.grounds(pal))
          EXPECT_GE(contrastRatio(ink, ground), halvo::design::textRatio(text->style().font()))
              << halvo::design::colorToHex(ink).toStdString() << " on "
              << halvo::design::colorToHex(ground).toStdString();
      }
      for (const QColor& ground : halvo::design::textGrounds(pal))
        EXPECT_GE(contrastRatio(halvo::feature::PosterPage::tagInk(pal), ground), kBodyText) << "poster tag";
    }
  }
}

// Labels painted on a pill (the platform chosen on the teal, 重新读取 on the theme colour, 复制 on
// its tint), read on the pill as drawn: the pixel standing out most from the pill's own fill is
// the label's core.
TEST(ReadableText, PillLabelsReadOnThePillAsDrawn) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> build;
  };
  const auto u = [](const char* t) { return QString::fromUtf8(t); };
  const QList<Case> cases{
      {"chipOn",
       [&](QWidget* host) {
         auto* page = new halvo::reflection::ContextParsePage(host);
         page->state()->platform = u("小红书");
         return page;
       }},
      {"retryLoad",
       [](QWidget* host) {
         auto* page = new halvo::member::ProfileEditPage(host);
         page->state()->loading = false;
         page->state()->loadFailed = true;
         return page;
       }},
      {"copyPill", [](QWidget* host) { return new halvo::feature::HarborPage(host); }},
  };
  for (const QColor& theme : {QColor(0xD9, 0xA4, 0x41), QColor(0x3E, 0x5C, 0x86)}) {
    for (const bool dark : {false, true}) {
      const DPalette pal(dark, theme);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", theme " + halvo::design::colorToHex(theme).toStdString() +
                     (dark ? " dark" : " light"));
        QWidget host;
        new halvo::design::DQ(pal, &host);
        auto* page = qobject_cast<halvo::tipcase::LetterPage*>(c.build(&host));
        ASSERT_NE(page, nullptr);
        (new QVBoxLayout(&host))->addWidget(page);
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.resize(480, 1200);
        host.show();
        QCoreApplication::processEvents();
        QWidget* pill = page->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(pill, nullptr);
        QImage drawn(pill->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(pal.card);
        pill->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor fill = drawn.pixelColor(drawn.width() / 2, 3);
        double best = 1;
        for (int y = 0; y < drawn.height(); ++y)
          for (int x = 0; x < drawn.width(); ++x) best = std::max(best, contrastRatio(drawn.pixelColor(x, y), fill));
        EXPECT_GE(best + 0.15, kBodyText) << "on " << halvo::design::colorToHex(fill).toStdString();
      }
    }
  }
}

// A tone's readable form is kept per palette, and a see-through page's palette (the full window's
// pages) is not an opaque page's: worked out first for one, it was handed to the other, so a page
// read the full window's form of its tone (the ledger's 本月结余 at 3.95:1) whenever the full window's
// ledger had been drawn before it in the same run.
TEST(ReadableText, AToneIsReadForItsOwnPageWhateverWasReadBefore) {
  for (const bool dark : {false, true}) {
    for (const QColor& theme : {QColor(0xD9, 0xA4, 0x41), QColor(0x3E, 0x5C, 0x86)}) {
      const DPalette opaque(dark, theme);
      DPalette seeThrough = opaque;
      seeThrough.page = Qt::transparent;
      const QColor tone(0xC4, 0x6B, 0x85);  // a tone no other test asks for first
      const DPalette* const order[] = {&seeThrough, &opaque};
      for (const DPalette* first : order) {
        const DPalette& second = first == &opaque ? seeThrough : opaque;
        halvo::design::toneText(*first, tone);
        const QColor ink = halvo::design::toneText(second, tone);
        QColor expected = tone;
        for (const QColor& ground : halvo::design::textGrounds(second))
          expected = halvo::design::readableOn(expected, ground);
        EXPECT_EQ(ink, expected) << (first == &opaque ? "see-through after opaque" : "opaque after see-through")
                                 << (dark ? ", dark " : ", light ") << halvo::design::colorToHex(theme).toStdString();
      }
    }
  }
}

// The segment switch on a see-through page (the ledger's 全部 / 支出 / 收入 in the full window) lies on
// the window's backdrop: its labels read on the track and the thumb over the page and over the
// backdrop's glow where it is strongest, as well as any ink can there (a light theme colour's glow
// in dark leaves the thumb a mid tone on which neither white nor black reaches 4.5:1). Moved one
// ground at a time, the selected label was turned black on the glow, where white read (4.1:1).
TEST(ReadableText, SegmentLabelsOnASeeThroughPageReadOnTheBackdrop) {
  const auto worst = [](const QColor& text, const QList<QColor>& grounds) {
    double least = 21;
    for (const QColor& g : grounds) least = std::min(least, contrastRatio(text, g));
    return least;
  };
  for (const QColor& theme : themeColours()) {
    for (const bool dark : {false, true}) {
      DPalette seeThrough(dark, theme);
      const QColor page = seeThrough.page;
      seeThrough.page = Qt::transparent;
      const QColor glow = over(alpha(theme, halvo::design::AmbientPainter::strongestAlpha(dark)), page);
      const QColor track = dark ? alpha(Qt::white, 0x24 / 255.0) : alpha(Qt::black, 0x09 / 255.0);
      const QColor thumb = dark ? alpha(Qt::white, 0x2B / 255.0) : alpha(Qt::white, 0xCC / 255.0);
      for (const bool selected : {false, true}) {
        QList<QColor> grounds;
        for (const QColor& backdrop : {page, glow})
          grounds << (selected ? over(thumb, over(track, backdrop)) : over(track, backdrop));
        const QColor ink = halvo::design::SegSwitch::labelInk(seeThrough, selected);
        const double reachable = std::max(worst(Qt::white, grounds), worst(Qt::black, grounds));
        EXPECT_GE(worst(ink, grounds) + 1e-9, std::min(kBodyText, reachable))
            << (selected ? "selected " : "") << "label, theme " << halvo::design::colorToHex(theme).toStdString()
            << (dark ? " dark" : " light") << ": " << halvo::design::colorToHex(ink).toStdString();
      }
    }
  }
}

// The home's links in a fixed colour (the newest letter's date and "打开这封 ›" in the card's gold on
// its tinted foot, "去待办 ›" in the to-do card's violet) read on the card and the page they lie on,
// with every theme colour in both appearances (the raw gold was 2.0:1 on the light card); so does
// the quick card's 编辑 in the page's own palette.
TEST(ReadableText, TheHomesLinksInTheirCardsColoursRead) {
  using halvo::design::PaperText;
  for (const QColor& theme : themeColours()) {
    for (const bool dark : {false, true}) {
      const DPalette pal(dark, theme);
      QWidget host;
      new halvo::design::DQ(pal, &host);
      auto* page = new halvo::home::HomePage(&host);
      halvo::home::HomePageState* s = page->state();
      s->loading = false;
      halvo::home::VelinRecent letter;
      letter.title = QStringLiteral("a letter");
      letter.createdAt = QStringLiteral("2025-03-14");
      s->recent = {letter};
      s->todos = {{QStringLiteral("a to-do")}};
      s->todoCount = 1;
      // Shown in its window (off screen), as the home is: the quick card, made before it joins the
      // page, takes the window's palette then (it kept the light default's green in every look).
      host.setAttribute(Qt::WA_DontShowOnScreen);
      host.resize(420, 900);
      page->resize(420, 900);
      host.show();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the builds replaced
      auto* edit = page->findChild<halvo::tipcase::Pill*>(QStringLiteral("editLink"));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->ink(), halvo::home::HomeQuickCard::editInk(pal))
          << "edit link, theme " << halvo::design::colorToHex(theme).toStdString() << (dark ? " dark" : " light")
          << ": " << halvo::design::colorToHex(edit->ink()).toStdString();
      const QColor heroFoot = over(alpha(QColor(0xC9, 0xA0, 0x63), 0x0F / 255.0), pal.card);
      for (const auto& [name, onHero] : {std::pair{"stamp", true}, {"openLetterLink", true}, {"toTodoLink", false}}) {
        auto* text = page->findChild<PaperText*>(QString::fromLatin1(name));
        ASSERT_NE(text, nullptr) << name;
        QList<QColor> grounds{pal.card, pal.page};
        if (onHero) grounds << heroFoot;
        for (const QColor& ground : grounds)
          EXPECT_GE(contrastRatio(text->currentColour(), ground), kBodyText)
              << name << ", theme " << halvo::design::colorToHex(theme).toStdString()
              << (dark ? " dark" : " light") << ": " << halvo::design::colorToHex(text->currentColour()).toStdString()
              << " on " << halvo::design::colorToHex(ground).toStdString();
      }
    }
  }
}

}  // namespace
