#include "core/provider.h"

#include "core/storage/storage_service.h"
#include "services/screen_diary_inbox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using halvo::Provider;
using halvo::ScreenDiaryInbox;
using halvo::StorageService;

namespace {

TEST(ProviderTest, NearestRegistrationWinsAndMissingIsNull) {
  QTemporaryDir dir;
  StorageService storage(dir.filePath(QStringLiteral("p.json")));
  ScreenDiaryInbox rootInbox;
  ScreenDiaryInbox innerInbox;
  QWidget root;
  auto* middle = new QWidget(&root);
  auto* leaf = new QWidget(middle);
  Provider::on(&root)->provide(&storage);
  Provider::on(&root)->provide(&rootInbox);
  EXPECT_EQ(Provider::on(&root), Provider::on(&root)) << "one container per host";

  EXPECT_EQ(Provider::of<StorageService>(leaf), &storage);
  EXPECT_EQ(Provider::of<ScreenDiaryInbox>(leaf), &rootInbox);
  Provider::on(middle)->provide(&innerInbox);
  EXPECT_EQ(Provider::of<ScreenDiaryInbox>(leaf), &innerInbox);
  EXPECT_EQ(Provider::of<StorageService>(leaf), &storage) << "inner containers fall through";
  EXPECT_EQ(Provider::of<ScreenDiaryInbox>(&root), &rootInbox);

  QWidget stranger;
  EXPECT_EQ(Provider::of<StorageService>(&stranger), nullptr);
}

TEST(ProviderTest, AServiceThatIsGoneIsNotHandedOut) {
  QWidget root;
  auto* inbox = new ScreenDiaryInbox;
  Provider::on(&root)->provide(inbox);
  delete inbox;
  EXPECT_EQ(Provider::of<ScreenDiaryInbox>(&root), nullptr);
}

}  // namespace
