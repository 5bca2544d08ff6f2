// A write made in one module of the full window reaches the other modules that show the same
// records: against the real stand-in service, a module the user opened before reads its records
// again after the write and shows them, while the module that wrote keeps its page as it is.
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "design/glow_button.h"
#include "design/paper_field.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "features/diary/diary_page.h"
#include "features/diary/folders_page.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "features/tipcase/tipcase_page.h"
#include "features/todo/todo_page.h"
#include "shell_fixture.h"
#include "support/standin_thread.h"

namespace halvo::test {
namespace {

using desktop::JianxiaHomePage;
using desktop::ModuleHost;

// A service call's reply, or none with the refusal's text.
struct Outcome {
  std::optional<QJsonObject> reply;
  QString error;
};
Outcome outcomeOf(Task<QJsonObject> call) {
  auto wrapped = [](Task<QJsonObject> t) -> Task<Outcome> {
    Outcome out;
    try {
      out.reply = co_await t;
    } catch (const ApiException& e) {
      out.error = e.message().isEmpty() ? QStringLiteral("refused") : e.message();
    }
    co_return out;
  };
  return waitFor(wrapped(std::move(call)));
}

class ModuleWritesTest : public ShellFixture {
protected:
  ModuleWritesTest() {
    client.setBaseUrl(QUrl(standin.service().baseUrl()));
    user = QString::number(standin.service().demoMoruId());
    storage.setString(QStringLiteral("moru_id"), user);
    Provider::on(root.get())->provide<AuthService>(&auth);
  }

  // A letter asked, its questions answered and written at the stand-in; its request id.
  QString writtenLetter() {
    const Outcome asked = outcomeOf(api.askTipcase(user, QStringLiteral("How do I start the garden plan")));
    EXPECT_TRUE(asked.error.isEmpty()) << asked.error.toStdString();
    if (!asked.reply) return QString();
    const QJsonObject data = asked.reply->value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("request_id")).toString();
    QJsonArray answers;
    for (const QJsonValue& q : data.value(QStringLiteral("questions")).toArray())
      answers.append(QJsonObject{{QStringLiteral("question"), q.toObject().value(QStringLiteral("question"))},
                                 {QStringLiteral("answer"), QStringLiteral("A small one")}});
    if (!answers.isEmpty()) EXPECT_TRUE(outcomeOf(api.answerTipcase(user, id, answers)).error.isEmpty());
    EXPECT_TRUE(outcomeOf(client.post(QStringLiteral("/_standin/tipcase/advance"),
                                      QJsonObject{{QStringLiteral("request_id"), id}}))
                    .error.isEmpty());
    EXPECT_TRUE(outcomeOf(api.getTipcaseDetail(user, id)).error.isEmpty());  // written at this read
    return id;
  }

  ModuleHost* open(const char* module) {
    shell->openModuleById(QString::fromLatin1(module));
    settle();
    return shell->hostAt(shell->state().selected());
  }

  QTemporaryDir standinDir;
  StandinThread standin{standinDir.path()};
  QString user;
};

// What a module shows of the records another one writes.
QString todoCount(QWidget* page) {
  auto* todo = qobject_cast<todo::TodoPage*>(page);
  return todo ? QString::number(todo->state()->todos.size()) : QStringLiteral("?");
}
QString vaultCount(QWidget* page) {
  auto* vault = qobject_cast<diary::FoldersPage*>(page);
  return vault && !vault->state()->diariesLoading ? vault->state()->diaryCountText() : QStringLiteral("?");
}
QString homeLetters(QWidget* page) {
  auto* home = qobject_cast<JianxiaHomePage*>(page);
  return home && !home->state()->loading ? QString::number(home->state()->bags.size()) : QStringLiteral("?");
}

void tap(QWidget* w) {
  ASSERT_TRUE(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

TEST_F(ModuleWritesTest, AWriteReloadsTheOtherModulesThatShowItsRecords) {
  struct Case {
    const char* write;
    const char* writer;   // the module the user writes in
    const char* watcher;  // a module opened before, which shows those records
    QString (*shows)(QWidget* page);
    std::function<void(ModuleHost* host)> act;
  };
  const Case cases[] = {
      {"the letter page's add to the to-dos", "tipcase", "todo", todoCount,
       [this](ModuleHost* host) {
         const QString id = writtenLetter();
         ASSERT_FALSE(id.isEmpty());
         auto* letter = new tipcase::TipcaseDetailPage(id, QString(), QString());
         host->navigator()->push(letter);
         ASSERT_TRUE(spinUntil([&] { return letter->bodyName() == QLatin1String("letter"); }, 10000));
         tap(letter->todoButton());
         ASSERT_TRUE(spinUntil([&] { return openDialog() != nullptr; }));
         // The solving layer's steps are offered; the first two are added.
         openDialog()->close(QVariant(QVariantList{0, 1}));
         ASSERT_TRUE(spinUntil([&] { return !letter->state()->todoRunning; }, 10000));
       }},
      {"a question asked and answered in the letters module", "tipcase", "home", homeLetters,
       [](ModuleHost* host) {
         auto* page = qobject_cast<tipcase::TipcasePage*>(host->rootPage());
         ASSERT_TRUE(page);
         ASSERT_TRUE(spinUntil([&] { return !page->state()->loading; }, 10000));
         page->state()->questionField->setText(QStringLiteral("Should I repaint the kitchen this spring"));
         page->state()->ask();
         ASSERT_TRUE(spinUntil([&] { return !page->state()->busy; }, 10000));
         // The service's clarifying questions, answered one by one; then the letter is written.
         for (int i = 0; i < 8 && page->state()->askMode == QLatin1String("questions"); ++i) {
           page->state()->answerField->setText(QStringLiteral("About a week"));
           page->state()->answerNext(false);
           ASSERT_TRUE(spinUntil([&] { return !page->state()->busy; }, 10000));
         }
         EXPECT_TRUE(page->state()->pending.has_value());
       }},
      {"a diary entry saved in the diary module", "diary", "folders", vaultCount,
       [](ModuleHost* host) {
         auto* page = qobject_cast<diary::DiaryPage*>(host->rootPage());
         ASSERT_TRUE(page);
         ASSERT_TRUE(spinUntil([&] { return !page->state()->loading; }, 10000));
         page->noteField()->editor()->setFocus();
         QTest::keyClicks(page->noteField()->editor(), QStringLiteral("Planted the beans by the fence"));
         tap(page->saveButton());
         ASSERT_TRUE(spinUntil([&] { return !page->state()->submitting; }, 10000));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    makeShell();
    ModuleHost* watcher = open(c.watcher);
    ASSERT_TRUE(watcher);
    QPointer<QWidget> watched = watcher->rootPage();
    // What it shows once its records are in.
    QString before;
    ASSERT_TRUE(spinUntil(
        [&] {
          before = c.shows(watched);
          return !before.contains(QLatin1Char('?')) && client.requestsInFlight() == 0;
        },
        10000));
    settle();
    before = c.shows(watched);

    ModuleHost* writer = open(c.writer);
    ASSERT_TRUE(writer);
    QPointer<QWidget> writerRoot = writer->rootPage();
    c.act(writer);
    if (HasFatalFailure()) return;

    EXPECT_TRUE(spinUntil([&] { return watched && c.shows(watched) != before; }, 10000))
        << c.watcher << " still shows " << before.toStdString();
    // The writer's own module keeps its page (it shows its write itself).
    EXPECT_EQ(writer->rootPage(), writerRoot);
    EXPECT_EQ(writer->rootBuilds(), 1);
    EXPECT_EQ(watcher->rootPage(), watched);

    delete shell;
    shell = nullptr;
    settle();
  }
}

}  // namespace
}  // namespace halvo::test
