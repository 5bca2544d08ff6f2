#include "core/storage/credential_store.h"

#include <QFile>
#include <QTemporaryDir>

#include "core/async/task.h"
#include "core/storage/secret_store.h"

#include <gtest/gtest.h>

using halvo::CredentialStore;

namespace {

TEST(CredentialStoreTest, FileFallbackIsOwnerOnlyAndRemovable) {
  QTemporaryDir dir;
  {
    CredentialStore store(dir.path(), CredentialStore::Backend::File);
    halvo::waitFor(store.load());
    EXPECT_EQ(store.token(), QString());
    EXPECT_TRUE(halvo::waitFor(store.setToken(QStringLiteral("tok-1"))));
    EXPECT_EQ(store.token(), QStringLiteral("tok-1"));
    const auto perms = QFile::permissions(store.fallbackFilePath());
    EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
              QFileDevice::Permissions());
  }
  CredentialStore again(dir.path(), CredentialStore::Backend::File);
  halvo::waitFor(again.load());
  EXPECT_EQ(again.token(), QStringLiteral("tok-1"));
  EXPECT_TRUE(halvo::waitFor(again.removeToken()));
  EXPECT_FALSE(QFile::exists(again.fallbackFilePath()));
  EXPECT_EQ(again.token(), QString());
}

TEST(CredentialStoreTest, WithoutACredentialServiceTheFileIsUsed) {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "a session bus runs here; the real keychain is left alone";
  QTemporaryDir dir;
  CredentialStore store(dir.path(), CredentialStore::Backend::Keychain);
  halvo::waitFor(store.load());
  EXPECT_TRUE(halvo::waitFor(store.setToken(QStringLiteral("tok-2"))));
  EXPECT_TRUE(store.usesFileFallback());
  EXPECT_TRUE(QFile::exists(store.fallbackFilePath()));
  CredentialStore again(dir.path(), CredentialStore::Backend::Keychain);
  halvo::waitFor(again.load());
  EXPECT_EQ(again.token(), QStringLiteral("tok-2"));
}

TEST(CredentialStoreTest, KeychainWritesRunOnlyTheOperationAsked) {
  // Sign-out and every 401 remove the token through the keychain before anything was loaded.
  // Only the removal may run: a write of an empty value beside it would leave an entry behind.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "a session bus runs here; the real keychain is left alone";
  QTemporaryDir dir;
  {
    CredentialStore store(dir.path(), CredentialStore::Backend::Keychain);
    EXPECT_TRUE(halvo::waitFor(store.setToken(QStringLiteral("tok-3"))));
    EXPECT_EQ(store.token(), QStringLiteral("tok-3"));
  }
  CredentialStore store(dir.path(), CredentialStore::Backend::Keychain);
  EXPECT_TRUE(halvo::waitFor(store.removeToken()));
  EXPECT_EQ(store.token(), QString());
  EXPECT_FALSE(QFile::exists(store.fallbackFilePath()));
  const auto left = halvo::waitFor(
      halvo::secrets::read(QStringLiteral("HalvoSpace"), QLatin1String(CredentialStore::kTokenKey)));
  EXPECT_NE(left.status, halvo::secrets::Status::Ok) << "an entry remains: " << left.value.toStdString();
}

TEST(CredentialStoreTest, AStoreGoneWithAKeychainCallPendingIsNotTouchedWhenTheCallEnds) {
  // The module's shutdown frees the store while its start-up read (or a sign-out's removal) is
  // still with the keychain; the call's end must not reach the freed store.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "a session bus runs here; the real keychain is left alone";
  using Start = halvo::Task<> (*)(CredentialStore&);
  const struct {
    const char* name;
    Start start;
  } cases[] = {
      {"load", [](CredentialStore& s) -> halvo::Task<> { co_await s.load(); }},
      {"setToken", [](CredentialStore& s) -> halvo::Task<> { co_await s.setToken(QStringLiteral("tok-4")); }},
      {"removeToken", [](CredentialStore& s) -> halvo::Task<> { co_await s.removeToken(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    auto* holder = new QObject;
    auto* store = new CredentialStore(dir.path(), CredentialStore::Backend::Keychain, holder);
    halvo::Task<> pending = c.start(*store);
    ASSERT_FALSE(pending.isReady()) << "the keychain answered before the shutdown";
    delete holder;
    // The keychain runs its calls one after another: once a later one ends, the pending one has.
    halvo::waitFor(
        halvo::secrets::read(QStringLiteral("HalvoSpace"), QLatin1String(CredentialStore::kTokenKey)));
  }
}

}  // namespace
