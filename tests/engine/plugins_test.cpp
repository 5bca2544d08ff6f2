#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "engine_test_support.h"
#include "halvo_engine/plugins.h"

namespace halvo::engine::test {
namespace {

using channel::List;
using channel::Map;
using channel::MethodReply;
using channel::Value;

// The plug-ins registered as the host does, called from the module's end of the messenger.
class PluginFixture : public EngineFixture {
protected:
  std::optional<MethodReply> moduleCall(const char* channelName, const char* method, Value arguments = {}) {
    return callAndWait(*context->messenger, channelName, method, std::move(arguments));
  }
};

class UrlLauncherTest : public PluginFixture {
protected:
  void SetUp() override {
    PluginFixture::SetUp();
    UrlLauncherPluginRegisterWithOpener(engine->pluginRegistrar(kUrlLauncherPluginName),
                                        [this](const std::string& url) {
                                          opened.push_back(url);
                                          return true;
                                        });
  }
  std::vector<std::string> opened;
};

TEST_F(UrlLauncherTest, OpensOnlyWebAddresses) {
  struct Case {
    const char* url;
    bool launchable;
  };
  const Case cases[] = {
      {"https://example.com/letters?id=3", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/Path", true},
      {"file:///etc/passwd", false},
      {"FILE:///C:/Windows/System32/calc.exe", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/file", false},
      {"ms-settings:privacy", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"\\\\server\\share\\run.exe", false},
      {"//example.com/no-scheme", false},
      {"https://", false},
      {"https:///path-without-host", false},
      {" https://example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com/\x01", false},
      {"", false},
  };
  for (const Case& c : cases) {
    opened.clear();
    auto launch = moduleCall(kUrlLauncherChannel, "launch", Map{{"url", c.url}});
    ASSERT_TRUE(launch && launch->isSuccess()) << c.url;
    EXPECT_EQ(launch->value, Value(c.launchable)) << c.url;
    EXPECT_EQ(opened.size(), c.launchable ? 1u : 0u) << c.url;
    EXPECT_EQ(isLaunchableUrl(c.url), c.launchable) << c.url;
    auto can = moduleCall(kUrlLauncherChannel, "canLaunch", Map{{"url", c.url}});
    ASSERT_TRUE(can && can->isSuccess()) << c.url;
    EXPECT_EQ(can->value, Value(c.launchable)) << c.url;
  }
}

TEST_F(UrlLauncherTest, OddArgumentsOpenNothing) {
  for (const Value& arguments :
       {Value(), Value("https://example.com"), Value(Map{{"url", 5}}), Value(Map{})}) {
    auto reply = moduleCall(kUrlLauncherChannel, "launch", arguments);
    ASSERT_TRUE(reply) << debugString(arguments);
    EXPECT_EQ(*reply, MethodReply::success(false)) << debugString(arguments);
  }
  EXPECT_TRUE(opened.empty());
  auto unknown = moduleCall(kUrlLauncherChannel, "openInApp", Map{{"url", "https://example.com"}});
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown->isNotImplemented());
}

TEST_F(UrlLauncherTest, AFailedOpenIsReportedAsFalse) {
  PluginRegistrar* registrar = engine->pluginRegistrar("OtherLauncher");
  // The second registration replaces the handler on the same channel.
  UrlLauncherPluginRegisterWithOpener(registrar, [](const std::string&) { return false; });
  auto reply = moduleCall(kUrlLauncherChannel, "launch", Map{{"url", "https://example.com"}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, MethodReply::success(false));
}

TEST_F(PluginFixture, ShareCopiesTheTextToTheClipboard) {
  SharePluginRegisterWithRegistrar(engine->pluginRegistrar(kSharePluginName));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  auto reply = moduleCall(kShareChannel, "share", Map{{"text", "今天的笺：慢慢来"}, {"subject", "笺"}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, MethodReply::success("copied"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("今天的笺：慢慢来"));

  for (const Value& nothing : {Value(), Value(Map{{"text", ""}}), Value(Map{{"text", 3}})}) {
    auto refused = moduleCall(kShareChannel, "share", nothing);
    ASSERT_TRUE(refused && refused->isError()) << debugString(nothing);
    EXPECT_EQ(refused->error.code, "invalid_argument");
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("今天的笺：慢慢来"));
  EXPECT_TRUE(moduleCall(kShareChannel, "shareFiles")->isNotImplemented());
}

class FileSelectorTest : public PluginFixture {
protected:
  void SetUp() override {
    PluginFixture::SetUp();
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.png", "b.jpg", "c.txt"}) {
      QFile file(folder.filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    FileSelectorPluginRegisterWithRegistrar(engine->pluginRegistrar(kFileSelectorPluginName));
  }

  // Starts `method`; the reply lands in the returned slot when the dialog closes.
  std::shared_ptr<std::optional<MethodReply>> start(const char* method, Value arguments) {
    auto reply = std::make_shared<std::optional<MethodReply>>();
    channels.push_back(std::make_unique<channel::MethodChannel>(*context->messenger, kFileSelectorChannel));
    channels.back()->invokeMethod(method, std::move(arguments),
                                  [reply](const MethodReply& r) { *reply = r; });
    return reply;
  }

  static QFileDialog* openDialog() {
    QFileDialog* found = nullptr;
    waitUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog && dialog->isVisible()) found = dialog;
      }
      return found != nullptr;
    });
    return found;
  }

  // Types into the file-name field as a user would, then presses the accept button.
  static void choose(QFileDialog* dialog, const QString& typed) {
    if (!typed.isNull()) dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
    static_cast<QDialog*>(dialog)->accept();
  }

  QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

  QTemporaryDir folder;
  std::vector<std::unique_ptr<channel::MethodChannel>> channels;
};

TEST_F(FileSelectorTest, CancellingAnswersNothingChosen) {
  struct Case {
    const char* method;
    Value cancelled;
  };
  for (const Case& c : {Case{"openFile", Value()}, Case{"openFiles", Value(List{})},
                        Case{"getSavePath", Value()}, Case{"getDirectoryPath", Value()}}) {
    auto reply = start(c.method, Map{{"initialDirectory", folder.path().toStdString()}});
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr) << c.method;
    EXPECT_FALSE(reply->has_value()) << c.method << ": answered before the dialog closed";
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); })) << c.method;
    EXPECT_EQ(**reply, MethodReply::success(c.cancelled)) << c.method;
  }
}

TEST_F(FileSelectorTest, TheAppKeepsRunningWhileADialogIsOpen) {
  auto picked = start("openFile", Map{{"initialDirectory", folder.path().toStdString()}});
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  auto echo = callAndWait(engine->messenger(), "test/echo", "echo", Value("still here"));
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo, MethodReply::success("still here"));
  EXPECT_FALSE(picked->has_value());
  dialog->reject();
  EXPECT_TRUE(waitUntil([&] { return picked->has_value(); }));
}

TEST_F(FileSelectorTest, ChosenPathsAreAnswered) {
  const std::string dir = folder.path().toStdString();
  struct Case {
    const char* method;
    Map arguments;
    QString typed;  // null: accept what the dialog holds
    QFileDialog::FileMode mode;
    Value chosen;
  };
  const Case cases[] = {
      {"openFile", Map{{"initialDirectory", dir}}, path("a.png"), QFileDialog::ExistingFile,
       path("a.png").toStdString()},
      {"openFiles", Map{{"initialDirectory", dir}}, QStringLiteral("\"a.png\" \"b.jpg\""),
       QFileDialog::ExistingFiles, List{path("a.png").toStdString(), path("b.jpg").toStdString()}},
      {"getSavePath", Map{{"initialDirectory", dir}, {"suggestedName", "新.png"}}, QString(),
       QFileDialog::AnyFile, path("新.png").toStdString()},
      {"getDirectoryPath", Map{{"initialDirectory", dir}}, path("sub"), QFileDialog::Directory,
       path("sub").toStdString()},
  };
  for (const Case& c : cases) {
    auto reply = start(c.method, c.arguments);
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr) << c.method;
    EXPECT_EQ(dialog->fileMode(), c.mode) << c.method;
    choose(dialog, c.typed);
    ASSERT_TRUE(waitUntil([&] { return reply->has_value(); })) << c.method;
    EXPECT_EQ(**reply, MethodReply::success(c.chosen)) << c.method;
  }
}

TEST_F(FileSelectorTest, TypeGroupsBecomeFilters) {
  const Value groups = List{
      Map{{"label", "图片"}, {"extensions", List{"jpg", ".png", "*.gif", "p(ng", "a b", 7}}},
      Map{{"extensions", List{"txt"}}},
      Map{{"label", "nothing usable"}, {"extensions", List{"x)y"}}},
      Value("not a group"),
  };
  auto reply = start("openFile", Map{{"acceptedTypeGroups", groups}, {"confirmButtonText", "选这张"}});
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameFilters(),
            QStringList({QStringLiteral("图片 (*.jpg *.png *.gif)"), QStringLiteral("*.txt (*.txt)")}));
  EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("选这张"));
  dialog->reject();
  EXPECT_TRUE(waitUntil([&] { return reply->has_value(); }));
}

TEST_F(FileSelectorTest, ADialogOpenWhenTheEngineEndsGoesWithIt) {
  auto reply = start("openFile", Map{});
  QPointer<QFileDialog> dialog = openDialog();
  ASSERT_FALSE(dialog.isNull());
  channels.clear();
  controller.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_FALSE(reply->has_value()) << "nobody is left to answer";
}

TEST_F(PluginFixture, UnknownFileSelectorMethodIsNotImplemented) {
  FileSelectorPluginRegisterWithRegistrar(engine->pluginRegistrar(kFileSelectorPluginName));
  auto reply = moduleCall(kFileSelectorChannel, "pickImage");
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isNotImplemented());
}

}  // namespace
}  // namespace halvo::engine::test
