// The home quick modules: decoding and encoding the stored list, the defaults and their
// write-back, adding and removing, and the card with its add panel driven by clicks.
#include "features/home/home_quick_modules.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "core/storage/storage_service.h"
#include "design/dq.h"

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::home;
using design::QuickModules;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
const QString kKey = QString::fromLatin1(QuickModules::kStoreKey);

class HomeQuickTest : public ::testing::Test {
protected:
  HomeQuickTest() : storage(dir.filePath(QStringLiteral("prefs.json"))), model(&storage) {
    storage.initSync();
  }
  QStringList shown() const {
    QStringList ids;
    for (const auto& m : model.quick()) ids << m.id;
    return ids;
  }
  static const design::QuickModule& module(const char* id) {
    return *QuickModules::enabledById(QString::fromLatin1(id));
  }

  QTemporaryDir dir;
  StorageService storage;
  HomeQuickModules model;
};

TEST(HomeQuickCodec, DecodeAndEncode) {
  const std::pair<const char*, QStringList> cases[] = {
      {R"(["diary","ledger"])", {u("diary"), u("ledger")}},
      {R"([ "a" , "", "b"])", {u("a"), u("b")}},
      {"[]", {}},
      {"damaged", {}},
      {R"(["a\"b"])", {u("a\\")}},  // nothing is unescaped
  };
  for (const auto& [text, ids] : cases) EXPECT_EQ(HomeQuickModules::decode(u(text)), ids) << text;
  EXPECT_EQ(HomeQuickModules::encode({u("diary"), u("todo")}), u(R"(["diary","todo"])"));
  EXPECT_EQ(HomeQuickModules::encode({}), u("[]"));
}

TEST_F(HomeQuickTest, FirstRunShowsAndStoresTheDefaults) {
  model.loadQuick();
  EXPECT_EQ(shown(), (QStringList{u("diary"), u("ledger"), u("todo"), u("growth")}));
  EXPECT_EQ(storage.getString(kKey), u(R"(["diary","ledger","todo","growth"])"));
  QStringList titles;
  for (const auto& m : model.quick()) titles << m.title;
  EXPECT_EQ(titles, (QStringList{u("手记"), u("记账"), u("待办"), u("成长")}));
}

TEST_F(HomeQuickTest, EmptyListShowsTheDefaultsButKeepsTheStore) {
  storage.setString(kKey, u(R"(["diary"])"));
  model.loadQuick();
  model.removeQuick(module("diary"));
  EXPECT_EQ(storage.getString(kKey), u("[]"));
  EXPECT_EQ(shown().size(), 4);
  EXPECT_EQ(storage.getString(kKey), u("[]"));
}

TEST_F(HomeQuickTest, UnknownDisabledAndDoubleIds) {
  storage.setString(kKey, u(R"(["screen_diary","nope","todo","todo","growth"])"));
  model.loadQuick();
  EXPECT_EQ(shown(), (QStringList{u("todo"), u("todo"), u("growth")}));
  model.addQuick(module("todo"));  // already there: nothing stored
  EXPECT_EQ(storage.getString(kKey), u(R"(["screen_diary","nope","todo","todo","growth"])"));
  model.removeQuick(module("todo"));
  EXPECT_EQ(storage.getString(kKey), u(R"(["growth"])"));
  model.addQuick(module("timer"));
  EXPECT_EQ(storage.getString(kKey), u(R"(["growth","timer"])"));
  // A list the module index page wrote as a JSON array reads the same.
  storage.setString(kKey, u(R"([ "about", "review" ])"));
  model.loadQuick();
  EXPECT_EQ(shown(), (QStringList{u("about"), u("review")}));
}

TEST_F(HomeQuickTest, AvailableModules) {
  model.loadQuick();
  EXPECT_EQ(model.availableModules().size(), 15);
  EXPECT_EQ(model.availableModules().first().id, u("review"));
  QStringList all;
  for (const auto& m : QuickModules::enabledList()) all << m.id;
  storage.setString(kKey, HomeQuickModules::encode(all));
  model.loadQuick();
  EXPECT_TRUE(model.availableModules().isEmpty());
}

TEST_F(HomeQuickTest, CardEditAddAndRemoveByClicks) {
  QWidget page;
  page.resize(480, 720);
  new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &page);
  model.loadQuick();
  QStringList opened;
  auto* card = new HomeQuickCard(
      &model, [&](const design::QuickModule& m) { opened << m.route; }, &page, &page);
  auto* l = new QVBoxLayout(&page);
  l->addWidget(card);
  l->addStretch(1);
  page.show();
  QCoreApplication::processEvents();
  auto visible = [&](const char* name) {
    for (QWidget* w : page.findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisibleTo(&page)) return w;
    return static_cast<QWidget*>(nullptr);
  };
  auto click = [&](QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 3, w->height() / 2 + 2));
    QCoreApplication::processEvents();
  };
  click(visible("quickChip"));
  EXPECT_EQ(opened, QStringList{u("/pages/diary/diary")});
  click(visible("editLink"));
  EXPECT_TRUE(model.editingQuick);
  click(visible("addChip"));
  ASSERT_TRUE(model.addSheetOpen);
  QWidget* row = visible("addRow");
  ASSERT_TRUE(row);
  const QString added = row->property("moduleId").toString();
  click(row);
  EXPECT_TRUE(model.addSheetOpen);  // the panel stays open
  EXPECT_EQ(shown().last(), added);
  EXPECT_NE(visible("addRow")->property("moduleId").toString(), added);
  click(visible("closeSheet"));
  EXPECT_FALSE(model.addSheetOpen);
  EXPECT_TRUE(model.editingQuick);
  click(visible("quickChip"));  // in edit mode a tap removes
  EXPECT_EQ(shown().size(), 4);
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
