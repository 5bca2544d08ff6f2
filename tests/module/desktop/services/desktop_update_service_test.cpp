#include "desktop/services/desktop_update_service.h"

#include "../desktop_fixture.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "support/loopback_http_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <mutex>

using halvo::DesktopUpdateService;
using halvo::ManualClock;
using halvo::UpdateInfo;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

std::string package(size_t bytes, char first = 'P') {
  std::string body(bytes, 'x');
  for (size_t i = 0; i < bytes; ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
  if (bytes > 0) body[0] = first;
  return body;
}

QString digestOf(const std::string& bytes) {
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex());
}

QJsonObject jsonOf(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

std::optional<UpdateInfo> infoOf(const char* reply, const QString& skipped = {}) {
  return DesktopUpdateService::infoFrom(jsonOf(reply), skipped, QStringLiteral("1.8.0"),
                                        QUrl(QStringLiteral("https://api.halvo.space/v1/")));
}

TEST(UpdateRulesTest, VersionsCompareAsThreeNumbers) {
  const std::pair<const char*, bool> cases[] = {
      {"1.8.1", true},   {"2.0", true},         {"1.10.0", true},   {"1.8", false},
      {"1.8.0", false},  {"1.8.0-beta", false}, {"1.8.0+5", false}, {"1.8.0.7", false},
      {"v2.0.0", false}, {"1.7.99", false},     {" 1 . 9 ", true},  {"", false},
  };
  for (const auto& [version, newer] : cases)
    EXPECT_EQ(DesktopUpdateService::newer(version, QStringLiteral("1.8.0")), newer) << version;
}

TEST(UpdateRulesTest, RelativeAddressesGetTheServiceOrigin) {
  const QUrl base(QStringLiteral("https://api.halvo.space:8443/v1/"));
  const std::pair<const char*, const char*> cases[] = {
      {"/files/x.zip", "https://api.halvo.space:8443/files/x.zip"},
      {"files/x.zip", "https://api.halvo.space:8443/files/x.zip"},
      {" https://cdn.example/x.zip ", "https://cdn.example/x.zip"},
      {"http://cdn.example/x.zip", "http://cdn.example/x.zip"},
      {"  ", ""},
  };
  for (const auto& [url, absolute] : cases)
    EXPECT_EQ(DesktopUpdateService::absolute(url, base), absolute) << url;
}

TEST(UpdateRulesTest, ReleaseFieldsAndTheirStandIns) {
  struct Case {
    const char* reply;
    const char* skipped;
    const char* url;  // nullptr: no update
    bool mandatory;
    qint64 size;
  };
  const Case cases[] = {
      {R"({"data":{"latest":{"version":"1.8.0","url":"https://a/x.zip"}}})", "", nullptr, false, 0},
      {R"({"data":{"latest":{"version":"1.9","download_url":"https://a/d.zip","url":"https://a/u.zip"}}})",
       "", "https://a/d.zip", false, 0},
      {R"({"data":{"latest":{"version":"1.9","download_url":null,"url":"https://a/u.zip","size":"12"}}})", "",
       "https://a/u.zip", false, 12},
      {R"({"data":{"latest":{"version":"1.9","download_url":"","url":"https://a/u.zip"}}})", "", nullptr,
       false, 0},
      {R"({"data":{"latest":{"version":"1.9"}}})", "", nullptr, false, 0},
      {R"({"data":[],"latest":{"version":"1.9","url":"/f/x.zip","file_size":99.9,"size":5}})", "",
       "https://api.halvo.space/f/x.zip", false, 99},
      {R"({"data":{"latest":{"version":"1.9","url":"https://a/u.zip"}}})", "1.9", nullptr, false, 0},
      {R"({"data":{"latest":{"version":"1.9","url":"https://a/u.zip","force":true}}})", "1.9",
       "https://a/u.zip", true, 0},
      {R"({"data":{"latest":{"version":"1.9","url":"https://a/u.zip","mandatory":1,"force":"true"}}})", "",
       "https://a/u.zip", false, 0},
      {R"({"data":{"latest":{"version":"1.9","url":"https://a/u.zip","mandatory":false,"force":true}}})", "",
       "https://a/u.zip", true, 0},
      {R"({"data":{"latest":"1.9"}})", "", nullptr, false, 0},
      {R"({"data":{"latest":{"version":"1.9","url":"https://a/u.zip","file_size":"abc"}}})", "",
       "https://a/u.zip", false, 0},
  };
  for (const Case& c : cases) {
    const auto info = infoOf(c.reply, QString::fromUtf8(c.skipped));
    ASSERT_EQ(info.has_value(), c.url != nullptr) << c.reply;
    if (!info) continue;
    EXPECT_EQ(info->url, c.url) << c.reply;
    EXPECT_EQ(info->mandatory, c.mandatory) << c.reply;
    EXPECT_EQ(info->size, c.size) << c.reply;
  }
  const auto full = infoOf(
      R"({"data":{"latest":{"version":" 2.0.1 ","url":"https://a/u","changelog":" 修了 ","notes":"x","sha256":" AB ","file_name":" s.exe "}}})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->version, "2.0.1");
  EXPECT_EQ(full->notes, "修了");
  EXPECT_EQ(full->sha256, "AB");
  EXPECT_TRUE(full->isInstaller());
}

TEST(UpdateRulesTest, PackageNamesArePlain) {
  struct Case {
    const char* fileName;
    const char* url;
    const char* version;
    const char* name;
  };
  const Case cases[] = {
      {"HalvoSetup-2.0.exe", "https://a/x", "2.0", "HalvoSetup-2.0.exe"},
      {"..\\..\\evil.exe", "https://a/x", "2.0", "evil.exe"},
      {"dir/sub/update_2.zip", "https://a/x", "2.0", "update_2.zip"},
      {"", "https://a/setup.EXE?x=1", "2.0", "halvo-2.0.exe"},
      {"", "https://a/pkg", "2.0", "halvo-2.0.zip"},
      {"Halvo Setup.exe", "https://a/x", "2.0", "halvo-2.0.exe"},
      {"a%TEMP%.zip", "https://a/x", "2.0", "halvo-2.0.zip"},
      {"..", "https://a/x", "2.0", "halvo-2.0.zip"},
      {".hidden.zip", "https://a/x", "2.0", "halvo-2.0.zip"},
      {"", "https://a/x", "2.0/../..", "halvo-update.zip"},
  };
  for (const Case& c : cases) {
    UpdateInfo info;
    info.fileName = QString::fromUtf8(c.fileName);
    info.url = QString::fromUtf8(c.url);
    info.version = QString::fromUtf8(c.version);
    EXPECT_EQ(DesktopUpdateService::packageFileName(info), c.name) << c.fileName;
  }
}

TEST(UpdateRulesTest, OnlyDigestedHttpsReleasesAreOffered) {
  const QString digest(64, QLatin1Char('a'));
  struct Case {
    const char* url;
    QString sha256;
    bool offered;
  };
  const Case cases[] = {
      {"https://cdn.example/x.zip", digest, true},   {"https://cdn.example/x.zip", digest.toUpper(), true},
      {"https://cdn.example/x.zip", "", false},      {"https://cdn.example/x.zip", digest.left(63), false},
      {"http://cdn.example/x.zip", digest, false},   {"ftp://cdn.example/x.zip", digest, false},
      {"http://127.0.0.1:8080/x.zip", digest, true},  // the local stand-in service
  };
  for (const Case& c : cases) {
    UpdateInfo info;
    info.url = QString::fromUtf8(c.url);
    info.sha256 = c.sha256;
    EXPECT_EQ(DesktopUpdateService::refusalOf(info).isEmpty(), c.offered) << c.url;
  }
}

class UpdateServiceTest : public ::testing::Test {
protected:
  UpdateServiceTest()
      : storage(dir.filePath(QStringLiteral("prefs.json"))),
        credentials(dir.path(), halvo::CredentialStore::Backend::File),
        client(&storage, &credentials),
        api(&client) {
    storage.initSync();
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    client.onToast = [this](const QString& t) { toasts << t; };
    QObject::connect(&client, &halvo::ApiClient::requestStarted,
                     [this](const QString&, const QString&, int ms) { timeouts << ms; });
    rig.init();
  }
  void reply(int status, const std::string& body) { server.setResponse({status, body}); }

  DesktopUpdateService& service() {
    if (!service_)
      service_ = std::make_unique<DesktopUpdateService>(&api, &rig.bridge, &clock, folder.path());
    return *service_;
  }
  // A release of `bytes` served at /pkg/<name>, announced with its digest.
  void release(const std::string& bytes, const std::string& name, qint64 size = 0, QString sha256 = {}) {
    if (sha256.isEmpty()) sha256 = digestOf(bytes);
    const std::string latest = R"({"code":0,"data":{"latest":{"version":"99.0","url":"/pkg/)" + name +
                               R"(","file_name":")" + name + R"(","file_size":)" + std::to_string(size) +
                               R"(,"sha256":")" + sha256.toStdString() + R"("}}})";
    server.setHandler([latest, bytes](const RecordedRequest& r) {
      if (r.path == "/desktop/latest") return CannedResponse{200, latest};
      return CannedResponse{200, bytes, "application/octet-stream"};
    });
    ASSERT_TRUE(halvo::waitFor(service().check(QString())));
  }
  bool download() {
    return halvo::waitFor(service().download([this](double p) { reported << p; }));
  }

  QTemporaryDir dir;
  LoopbackHttpServer server;
  halvo::StorageService storage;
  halvo::CredentialStore credentials;
  halvo::ApiClient client;
  halvo::Api api;
  QStringList toasts;
  QList<int> timeouts;
  QTemporaryDir folder;
  ManualClock clock;
  BridgeRig rig;
  std::unique_ptr<DesktopUpdateService> service_;
  QList<double> reported;
};

TEST_F(UpdateServiceTest, CheckAsksQuietlyAndKeepsTheFind) {
  int notified = 0;
  QObject::connect(&service(), &DesktopUpdateService::changed, [&] { ++notified; });
  release(package(70000), "x.zip");
  const auto r = server.requests().front();
  EXPECT_EQ(r.path, "/desktop/latest");
  EXPECT_EQ(r.params.find("platform")->second, "windows");
  EXPECT_EQ(r.params.find("channel")->second, "stable");
  EXPECT_EQ(timeouts.front(), 10000);
  ASSERT_TRUE(service().latest());
  EXPECT_EQ(service().latest()->url, QString::fromStdString(server.baseUrl()) + "/pkg/x.zip");
  EXPECT_EQ(notified, 1);

  // Nothing newer, a failure, or an unsafe release: no update, no toast.
  const std::pair<std::string, QString> cases[] = {
      {R"({"code":0,"data":{"latest":{"version":")" + DesktopUpdateService::currentVersion().toStdString() +
           R"(","url":"https://a/x"}}})",
       ""},
      {R"({"code":9,"msg":"维护中"})", ""},
      {R"({"code":0,"data":{"latest":{"version":"99.0","url":"https://a/x"}}})",
       "这个版本缺少校验信息，暂时不能更新"},
      {R"({"code":0,"data":{"latest":{"version":"99.0","url":"http://cdn.example/x","sha256":")" +
           std::string(64, 'a') + R"("}}})",
       "这个版本的下载地址不安全，暂时不能更新"},
  };
  for (const auto& [body, error] : cases) {
    reply(200, body);
    EXPECT_FALSE(halvo::waitFor(service().check(QString()))) << body;
    EXPECT_FALSE(service().latest());
    EXPECT_EQ(service().error(), error);
  }
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_EQ(notified, 1);
}

TEST_F(UpdateServiceTest, DownloadSavesAVerifiedPackage) {
  halvo::waitFor(credentials.setToken(QStringLiteral("secret-token")));
  const std::string bytes = package(200000);
  release(bytes, "HalvoSetup-99.zip", static_cast<qint64>(bytes.size()));
  ASSERT_TRUE(download()) << service().error().toStdString();

  const QString path = service().downloadedPath();
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
  EXPECT_EQ(QFileInfo(path).fileName(), "HalvoSetup-99.zip");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), bytes);
  EXPECT_DOUBLE_EQ(service().progress(), 1.0);
  ASSERT_FALSE(reported.isEmpty());
  EXPECT_DOUBLE_EQ(reported.back(), 1.0);

  const auto get = server.requests().back();
  EXPECT_EQ(get.path, "/pkg/HalvoSetup-99.zip");
  EXPECT_EQ(get.header("User-Agent"), "HalvoSpace/" + DesktopUpdateService::currentVersion().toStdString());
  EXPECT_EQ(get.header("Authorization"), "");
  EXPECT_EQ(get.header("source"), "");
}

TEST_F(UpdateServiceTest, SizeAndDigestEdges) {
  struct Case {
    size_t bytes;
    qint64 announced;
    bool wrongDigest;
    const char* error;  // "" when accepted
  };
  const Case cases[] = {
      {65536, 0, false, "下载到的文件不正常"},
      {65537, 0, false, ""},
      {101000, 100000, false, ""},  // exactly 1 % over
      {99000, 100000, false, ""},   // exactly 1 % under
      {101001, 100000, false, "包体大小和服务器说的不一致，已放弃"},
      {98999, 100000, false, "包体大小和服务器说的不一致，已放弃"},
      {70000, 0, true, "下载到的文件不正常"},
  };
  for (const Case& c : cases) {
    const std::string bytes = package(c.bytes);
    release(bytes, "p.zip", c.announced, c.wrongDigest ? QString(64, QLatin1Char('0')) : QString());
    const QString before = service().downloadedPath();
    EXPECT_EQ(download(), *c.error == '\0') << c.bytes;
    EXPECT_EQ(service().error(), QString::fromUtf8(c.error)) << c.bytes;
    if (*c.error) {
      EXPECT_EQ(service().downloadedPath(), before);  // a refused package cannot be applied
    }
  }
}

// A server that never stops sending: the download ends once the bytes pass the announced size
// and its 1 %, or the limit for a package of unknown size, and says so; the file never grows
// past that, and the server sees the connection go.
TEST_F(UpdateServiceTest, EndlessPackagesStopAtTheirLimit) {
  service().setMaxPackageBytes(3 * 1024 * 1024);
  struct Case {
    qint64 announced;
    const char* error;
  };
  const Case cases[] = {{100000, "包体大小和服务器说的不一致，已放弃"}, {0, "安装包大得不正常，已放弃"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    release(package(70000), "endless.zip", c.announced);
    // Twice the limit at most: an update without its limit takes it all and fails below at once.
    server.setHandler([upTo = 2 * size_t(service().byteLimit(c.announced))](const RecordedRequest&) {
      return CannedResponse{.contentType = "application/octet-stream", .endless = true, .endlessUpTo = upTo};
    });
    EXPECT_FALSE(download());
    EXPECT_EQ(service().error(), QString::fromUtf8(c.error));
    EXPECT_TRUE(service().downloadedPath().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return server.openStreams() == 0; }, 10000));
    service().waitForFiles();
    EXPECT_LE(QFileInfo(QDir(folder.path()).filePath("endless.zip")).size(),
              service().byteLimit(c.announced));
  }
}

TEST_F(UpdateServiceTest, TransferFailuresSayWhy) {
  release(package(70000), "p.zip");
  const std::string elsewhere = server.baseUrl() + "/pkg/moved.zip";
  struct Case {
    CannedResponse answer;
    const char* error;
  };
  const Case cases[] = {
      {{404, "gone", "text/plain"}, "下载失败：服务器返回 404"},
      {{.status = 302, .body = "", .headers = {{"Location", "http://cdn.example.invalid/p.zip"}}},
       "下载失败：跳转到了不安全的地址"},
  };
  for (const Case& c : cases) {
    server.setHandler([&](const RecordedRequest&) { return c.answer; });
    server.clearRequests();
    EXPECT_FALSE(download());
    EXPECT_EQ(service().error(), QString::fromUtf8(c.error));
    EXPECT_EQ(server.requestCount(), 1u);  // nothing followed the insecure redirect
  }
  // A redirect that stays on a safe address is followed.
  const std::string bytes = package(70000);
  release(bytes, "p.zip");
  server.setHandler([&](const RecordedRequest& r) {
    if (r.path == "/pkg/p.zip")
      return CannedResponse{.status = 302, .body = "", .headers = {{"Location", elsewhere}}};
    return CannedResponse{200, bytes, "application/octet-stream"};
  });
  EXPECT_TRUE(download()) << service().error().toStdString();
}

TEST_F(UpdateServiceTest, SilentServerTimesOutOnTheModuleClock) {
  release(package(70000), "p.zip");
  server.setHandler([](const RecordedRequest&) { return CannedResponse{200, "late", "text/plain", 1500ms}; });
  server.clearRequests();
  auto task = service().download();
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 1; }));
  drainEvents();
  clock.advance(DesktopUpdateService::kReceiveTimeout);
  EXPECT_FALSE(halvo::waitFor(task));
  EXPECT_EQ(service().error(), "下载失败：网络超时");
}

TEST_F(UpdateServiceTest, OldPackagesGoAtStartAndNothingIsOfferedWithoutAFind) {
  QFile old(folder.filePath(QStringLiteral("halvo-1.0.zip")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  service().waitForFiles();
  EXPECT_FALSE(old.exists());
  EXPECT_FALSE(download());
  EXPECT_EQ(service().error(), "没拿到下载地址");
  EXPECT_FALSE(halvo::waitFor(service().apply()));
}

TEST_F(UpdateServiceTest, ApplyHandsThePackageAndItsDigestToTheHost) {
  using halvo::channel::Map;
  struct Case {
    std::string name;
    char first;
    const char* host;  // the method that must be called
  };
  const Case cases[] = {
      {"update.zip", 'M', "runInstaller"},  // "MZ": an executable whatever its name
      {"HalvoSetup.EXE", 'P', "runInstaller"},
      {"update.zip", 'P', "applyUpdate"},
  };
  rig.host.reply("getAppDir", Map{{"dir", "C:/Program Files/Halvo"}, {"exe", "halvo.exe"}});
  rig.host.reply("runInstaller", true);
  rig.host.reply("applyUpdate", true);
  for (const Case& c : cases) {
    std::string bytes = package(70000, c.first);
    if (c.first == 'M') bytes[1] = 'Z';
    release(bytes, c.name);
    ASSERT_TRUE(download());
    rig.host.calls.clear();
    EXPECT_TRUE(halvo::waitFor(service().apply())) << c.name;
    const auto* call = rig.host.last(c.host);
    ASSERT_NE(call, nullptr) << c.name;
    const Map& args = *call->argumentsMap();
    EXPECT_EQ(args.find("sha256")->asString(), digestOf(bytes).toStdString());
    const std::string path = service().downloadedPath().toStdString();
    EXPECT_EQ(args.find(std::string(c.host) == "runInstaller" ? "exe" : "zip")->asString(), path);
    if (std::string(c.host) == "applyUpdate") {
      EXPECT_EQ(args.find("dir")->asString(), "C:/Program Files/Halvo");
      EXPECT_EQ(args.find("exe")->asString(), "halvo.exe");
    }
  }
}

TEST_F(UpdateServiceTest, ApplyFailuresAndATamperedPackage) {
  using halvo::channel::Map;
  release(package(70000), "update.zip");
  ASSERT_TRUE(download());
  struct Case {
    Map appDir;
    bool applied;
    const char* error;
  };
  const Case cases[] = {
      {Map{{"dir", ""}, {"exe", "halvo.exe"}}, true, "定位不到安装目录"},
      {Map{{"dir", "/opt/halvo"}, {"exe", "halvo"}}, false, "解压或启动更新程序失败"},
  };
  for (const Case& c : cases) {
    rig.host.reply("getAppDir", c.appDir);
    rig.host.reply("applyUpdate", c.applied);
    EXPECT_FALSE(halvo::waitFor(service().apply()));
    EXPECT_EQ(service().error(), QString::fromUtf8(c.error));
  }

  QFile file(service().downloadedPath());
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("!");
  file.close();
  rig.host.calls.clear();
  rig.host.reply("applyUpdate", true);
  EXPECT_FALSE(halvo::waitFor(service().apply()));
  EXPECT_EQ(service().error(), "下载到的文件不正常");
  EXPECT_TRUE(rig.host.calls.empty());
}

}  // namespace
