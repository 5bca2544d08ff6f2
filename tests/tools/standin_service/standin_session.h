// A test signed in to the stand-in started as its own process: the app's own store, client,
// service and session against it, signed in as the demo account before each test.
#pragma once

#include "standin_process.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvo::test {

class StandinSession : public ::testing::Test {
protected:
  StandinSession()
      : standin(QStringLiteral(HALVO_STANDIN_BINARY), dir.path()),
        storage(dir.filePath(QStringLiteral("prefs.json"))),
        credentials(dir.path(), CredentialStore::Backend::File),
        client(&storage, &credentials),
        api(&client),
        auth(&storage, &api, &credentials, &clock) {
    storage.initSync();
    client.onToast = [this](const QString& t) { toasts << t; };
  }

  void SetUp() override {
    ASSERT_TRUE(standin.start()) << "the stand-in did not start";
    client.setBaseUrl(QUrl(standin.baseUrl()));
    waitFor(auth.login(standin.demoEmail(), standin.demoPassword()));
    ASSERT_FALSE(auth.moruId().isEmpty());
  }

  QString moruId() { return auth.moruId(); }

  QTemporaryDir dir;
  StandinProcess standin;
  StorageService storage;
  CredentialStore credentials;
  ApiClient client;
  Api api;
  ManualClock clock{QDateTime::currentDateTime()};
  AuthService auth;
  QStringList toasts;
};

}  // namespace halvo::test
