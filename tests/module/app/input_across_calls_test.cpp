// What the user types stays theirs while the page talks to the service. A send takes out of its
// field only what it sent: the user may type on while it is on its way (every page that sends a
// field, against a loopback server that holds the send's reply until the typing is done). Every
// way back from a page with a save on its way (Esc, Alt+Left, the back control, pressed twice)
// goes through the page's own back step: the service gets the last text and the page leaves
// once. The diary editor, whose back control is hidden, saves (or asks) on Esc and Alt+Left.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/field_drafts.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "features/diary/diary_detail_page.h"
#include "features/todo/todo_detail_page.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"
#include "support/app_ui_support.h"
#include "support/page_world.h"

using namespace halvo;
using namespace halvo::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// ---- The field itself

// What a send takes out of a field that the user went on typing in: what it sent, where that
// stands now (found by the edits made since, never by searching the text), with the white space
// that joined it to the rest; an edit inside what was sent is the user's and stays whole.
TEST(SentTextTest, TakesOutOnlyWhatWasSentWhereItStands) {
  struct Case {
    const char* sent;
    std::vector<const char*> edits;  // the field's text after each edit while the send waits
    const char* left;
  } const cases[] = {
      {"write report", {}, ""},                                         // nothing typed since
      {"write report", {"write reportbuy milk"}, "buy milk"},           // typed on at the end
      {"write report", {"write report ", "write report buy milk"}, "buy milk"},
      {"write report", {"write report\nwindy"}, "windy"},               // on a new line
      {"write report", {"also: write report"}, "also:"},                // typed before it
      {"write report", {"write rep"}, "write rep"},                     // the user changed what was sent
      {"write report", {""}, ""},                                       // emptied meanwhile
      {"一件事", {"一件事 和另一件"}, "和另一件"},
      // Rewritten while the send waited: the sent words stand inside new text, which stays.
      {"买菜", {"明天买菜和做饭"}, "明天买菜和做饭"},
      {"买菜", {"", "明天买菜和做饭"}, "明天买菜和做饭"},
      // The same words typed again after it: the sent ones go, the new ones stay.
      {"买菜", {"买菜 买菜和做饭"}, "买菜和做饭"},
      // Typed around it, one side after the other: it is still the sent text, where it stands.
      {"买菜", {"明天买菜", "明天买菜和做饭"}, "明天和做饭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edits.empty() ? c.sent : c.edits.back());
    design::TextController field(u(c.sent));
    design::SentText sent(&field);
    for (const char* edit : c.edits) field.setText(u(edit));
    EXPECT_EQ(field.unsentText(), u(c.left));  // the draft while it waits
    sent.removeFromField();
    EXPECT_EQ(field.text(), u(c.left));
  }
  EXPECT_EQ(design::TextController::withoutSent(u("明天买菜和做饭"), 2, 2), u("明天和做饭"));
  EXPECT_EQ(design::TextController::withoutSent(u("买菜 明天"), 0, 2), u("明天"));
}

// Nothing was sent: the field is left alone.
TEST(SentTextTest, AnEmptySendTakesNothing) {
  design::TextController field;
  design::SentText sent(&field);
  field.setText(QStringLiteral("buy milk"));
  EXPECT_EQ(field.unsentText(), QStringLiteral("buy milk"));
  sent.removeFromField();
  EXPECT_EQ(field.text(), QStringLiteral("buy milk"));
}

// While a send is on its way its text is not the field's draft; once it failed, it is again.
TEST(SentTextTest, ASentTextIsNoDraftWhileItIsOnItsWay) {
  design::TextController field(QStringLiteral("write report"));
  {
    design::SentText sent(&field);
    EXPECT_EQ(sent.trimmed(), QStringLiteral("write report"));
    EXPECT_EQ(field.unsentText(), QString());
    field.setText(QStringLiteral("write report buy milk"));
    EXPECT_EQ(field.unsentText(), QStringLiteral("buy milk"));
  }
  // The send failed (removeFromField never came): everything in the field is the user's again.
  EXPECT_EQ(field.unsentText(), QStringLiteral("write report buy milk"));
  design::SentText sent(&field);
  sent.removeFromField();
  EXPECT_EQ(field.text(), QString());
  EXPECT_EQ(field.unsentText(), QString());
}

// The editor keeps the cursor on the character it was on when a send takes its text out, in the
// one-line field and in the multi-line one.
TEST(SentTextTest, TheCursorStaysOnItsCharacter) {
  for (const int maxLines : {1, 4}) {
    SCOPED_TRACE(maxLines);
    design::TextController controller;
    design::PaperFieldOptions o;
    o.maxLines = maxLines;
    design::PaperField field(&controller, o);
    field.show();
    QTest::keyClicks(field.editor(), QStringLiteral("write report"));
    design::SentText sent(&controller);
    QTest::keyClicks(field.editor(), QStringLiteral(" buy milk"));
    // Back to just after "buy".
    for (int i = 0; i < 5; ++i) QTest::keyClick(field.editor(), Qt::Key_Left);
    sent.removeFromField();
    const QString shown = field.lineEdit() ? field.lineEdit()->text() : field.textEdit()->toPlainText();
    const int cursor =
        field.lineEdit() ? field.lineEdit()->cursorPosition() : field.textEdit()->textCursor().position();
    EXPECT_EQ(shown, QStringLiteral("buy milk"));
    EXPECT_EQ(controller.text(), QStringLiteral("buy milk"));
    EXPECT_EQ(cursor, 3);
  }
}

// ---- Pages against a loopback server

class InputAcrossCallsTest : public ApiFixture {
protected:
  InputAcrossCallsTest() : appearance(&storage) {
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    world.open({QSize(900, 860), QColor(0xD9, 0xA4, 0x41), true}, [this](QWidget* r) {
      PageWorld::provide(r, &session, &storage, &inbox);
      appearance.provideTo(r);
    });
    nav->push(new QWidget);  // the module's own page, never left
  }

  // Until no request is on its way, then a few turns more.
  void settle() { settleRequests(client); }
  std::vector<RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : server.requests())
      if (r.path == path) found.push_back(r);
    return found;
  }
  // Answers every request with `body`; those to `held` wait for the gate first (the first `holds`
  // of them, every one when -1).
  void answer(const std::set<std::string>& held, std::shared_ptr<ReplyGate> gate,
              std::function<std::string(const RecordedRequest&)> body, int holds = -1) {
    auto counter = std::make_shared<std::atomic<int>>(0);
    server.setHandler([held, wait = gate->waiter(), body, holds, counter](const RecordedRequest& r) {
      if (held.count(r.path) && (holds < 0 || counter->fetch_add(1) < holds)) wait();
      return CannedResponse{200, body(r)};
    });
  }

  // The field shown, else one that is kept hidden (a form that moved on to its next step).
  static design::PaperField* fieldIn(QWidget* page, const QString& key) {
    design::PaperField* hidden = nullptr;
    for (design::PaperField* f : page->findChildren<design::PaperField*>()) {
      if (f->objectName() != key && f->hint() != key) continue;
      if (f->isVisible()) return f;
      hidden = f;
    }
    return hidden;
  }
  static void typeAtEnd(design::PaperField* field, const QString& text) {
    field->editor()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field->editor(), Qt::Key_End, field->multiLine() ? Qt::ControlModifier : Qt::NoModifier);
    QTest::keyClicks(field->editor(), text);
  }
  static QWidget* controlIn(QWidget* page, const QString& key) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      if (w->objectName() == key) return w;
      if (auto* b = qobject_cast<design::GlowButton*>(w); b && b->label() == key) return b;
    }
    return nullptr;
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }

  ScreenDiaryInbox inbox;
  AppearanceService appearance;
  PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

// Typing on while the page's send is on its way: the reply takes out only what was sent, and
// what was typed meanwhile stays in the field for the next send.
TEST_F(InputAcrossCallsTest, ASendTakesOutOfItsFieldOnlyWhatItSent) {
  struct Row {
    const char* route;
    const char* field;            // object name or hint
    const char* send;             // "Enter", or a control's object name or label
    std::set<std::string> paths;  // where the send goes
    const char* first;
    const char* more;              // typed while it is on its way
    const char* before = nullptr;  // a control to open the form with, first
    const char* reply = R"({"code":0,"data":{}})";
  };
  const std::vector<Row> rows = {
      {"/pages/todo/todo", "想做点什么？", "Enter", {"/user/todo/add"}, "write report", " buy milk"},
      {"/pages/diary/diary",
       "此刻在想什么？",
       "存进日记",
       {"/diary_v2/submit"},
       "Walked home by the river",
       " windy"},
      {"/pages/folders/folders",
       "新秘库名字，比如：读书笔记",
       "Enter",
       {"/diary_v2/folders"},
       "Trips",
       " Books"},
      {"/pkgFeature/pages/context/context-parse",
       "input",
       "parse",
       {"/context/parse"},
       "https://example.com/first",
       " https://example.com/second"},
      {"/pages/tipcase/tipcase",
       "questionField",
       "askButton",
       {"/life_system/tipcase/ask"},
       "Should I take the job closer to home",
       " and what about the garden",
       "问一封",
       R"({"code":0,"data":{"request_id":"r1","questions":[{"question":"Which one pays more?"}]}})"},
      {"/pkgMember/pages/m2/m2",
       "content",
       "send",
       {"/submit_diary_feedback", "/submit_co_create_feedback"},
       "The list froze after a save",
       " and the badge stayed"},
      {"/pkgMember/pages/m3/m3",
       "description",
       "submit",
       {"/create_report"},
       "Someone copies my letters into their posts",
       " every day"},
      {"/pkgFeature/pages/f1/f1",
       "textField",
       "submitButton",
       {"/send_harbor_message"},
       "I have had a hard week at work and cannot sleep",
       " and the rain does not help"},
      {"/pkgFeature/pages/f1_1/f1_1",
       "textField",
       "submitButton",
       {"/submit_volunteer"},
       "I can listen on weekend evenings for two hours",
       " and on holidays"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.route);
    resetRecords();
    auto gate = std::make_shared<ReplyGate>();
    const std::string reply = row.reply;
    answer(row.paths, gate, [reply, paths = row.paths](const RecordedRequest& r) {
      return paths.count(r.path) ? reply : std::string(R"({"code":0,"data":{}})");
    });
    nav->pushNamed(QString::fromUtf8(row.route));
    QPointer<QWidget> page = nav->currentPage();
    ASSERT_TRUE(page);
    settle();
    if (row.before) {
      QWidget* opener = controlIn(page, u(row.before));
      for (auto* pill : page->findChildren<design::ActionPill*>())
        if (!opener && pill->isVisible() && pill->text() == u(row.before)) opener = pill;
      click(opener);
      settle();
    }
    design::PaperField* field = fieldIn(page, u(row.field));
    ASSERT_TRUE(field);
    typeAtEnd(field, u(row.first));
    const auto sent = [&] {
      size_t n = 0;
      for (const std::string& p : row.paths) n += requestsTo(p).size();
      return n;
    };
    if (QString::fromUtf8(row.send) == QLatin1String("Enter")) {
      QTest::keyClick(field->editor(), Qt::Key_Return);
    } else {
      click(controlIn(page, u(row.send)));
    }
    ASSERT_TRUE(spinUntil([&] { return sent() == 1; }, 10000)) << "nothing was sent";
    // Typed while the send is on its way (the field may have been drawn again meanwhile).
    field = fieldIn(page, u(row.field));
    ASSERT_TRUE(field);
    typeAtEnd(field, u(row.more));
    const QString typed = u(row.first) + u(row.more);
    ASSERT_EQ(field->text(), typed);
    gate->release();
    // Until the reply has changed the field's text (which its controller holds, wherever the
    // page shows the field by then: the letters page moves on to its questions).
    QPointer<design::TextController> text = field->controller();
    ASSERT_TRUE(text);
    spinUntil([&] { return !text || text->text() != typed; }, 10000);
    settle();
    ASSERT_TRUE(page && text);
    EXPECT_EQ(text->text(), u(row.more).trimmed()) << "the reply took what was typed after the send";
    // The service got the first text alone.
    std::vector<RecordedRequest> all;
    for (const std::string& p : row.paths)
      for (const RecordedRequest& r : requestsTo(p)) all.push_back(r);
    ASSERT_EQ(all.size(), 1u);
    const QString body = QString::fromStdString(all[0].body);
    EXPECT_TRUE(body.contains(u(row.first))) << all[0].body;
    EXPECT_FALSE(body.contains(u(row.more).trimmed())) << all[0].body;
    nav->pop(QVariant());
    settle();
  }
}

// ---- Ways back during a save

enum class WayBack { Esc, AltLeft, BackControl, EscTwice, BackControlTwice };

const char* nameOf(WayBack w) {
  switch (w) {
    case WayBack::Esc:
      return "Esc";
    case WayBack::AltLeft:
      return "Alt+Left";
    case WayBack::BackControl:
      return "the back control";
    case WayBack::EscTwice:
      return "Esc twice";
    case WayBack::BackControlTwice:
      return "the back control twice";
  }
  return "";
}

// The way back as the user takes it: keys where the keyboard focus is.
void goBack(QWidget* page, WayBack way) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !page->isAncestorOf(focus)) focus = page;
  auto* back = page->findChild<design::BackButton*>();
  switch (way) {
    case WayBack::Esc:
      QTest::keyClick(focus, Qt::Key_Escape);
      break;
    case WayBack::AltLeft:
      QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
      break;
    case WayBack::BackControl:
      ASSERT_TRUE(back);
      QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
      break;
    case WayBack::EscTwice:
      QTest::keyClick(focus, Qt::Key_Escape);
      QCoreApplication::processEvents();
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
      break;
    case WayBack::BackControlTwice:
      ASSERT_TRUE(back);
      QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
      QCoreApplication::processEvents();
      QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
      break;
  }
}

// The to-do detail with a save on its way and the detail typed after it: however the user goes
// back, the page waits for that save, saves the rest, answers true and leaves once.
TEST_F(InputAcrossCallsTest, EveryWayBackFromTheToDoWaitsForTheSaveAndLeavesOnce) {
  for (const WayBack way :
       {WayBack::Esc, WayBack::AltLeft, WayBack::BackControl, WayBack::EscTwice, WayBack::BackControlTwice}) {
    SCOPED_TRACE(nameOf(way));
    resetRecords();
    auto gate = std::make_shared<ReplyGate>();
    // The first save waits until the typing after it is done; later ones answer at once.
    answer(
        {"/user/todo/update_detail"}, gate, [](const RecordedRequest&) { return R"({"code":0,"data":{}})"; },
        1);
    nav->push(new QWidget);  // the list the detail was opened from
    ASSERT_EQ(nav->depth(), 2);
    TodoItem item;
    item.todoId = QStringLiteral("7");
    item.title = QStringLiteral("Read the book");
    auto* page = new todo::TodoDetailPage(item);
    std::optional<QVariant> result;
    [](Task<QVariant> route, std::optional<QVariant>* out) -> Task<> { *out = co_await std::move(route); }(
                                                               nav->push(page), &result);
    QPointer<todo::TodoDetailPage> detail(page);
    settle();

    typeAtEnd(detail->titleField(), QStringLiteral(", chapter two"));
    click(detail->floatingSave());
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/user/todo/update_detail").size() == 1; }, 10000));
    typeAtEnd(detail->detailField(), QStringLiteral("chapter three"));
    goBack(detail, way);
    QCoreApplication::processEvents();
    gate->release();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 10000)) << "the page did not leave";
    settle();
    EXPECT_EQ(nav->depth(), 2) << "left more than once";
    EXPECT_TRUE(result->toBool()) << "the list under it would not read the saved to-do again";
    const std::vector<RecordedRequest> saves = requestsTo("/user/todo/update_detail");
    ASSERT_FALSE(saves.empty());
    const QJsonObject last = jsonOf(saves.back().body);
    EXPECT_EQ(last.value(QStringLiteral("title")).toString(), QStringLiteral("Read the book, chapter two"))
        << saves.back().body;
    EXPECT_EQ(last.value(QStringLiteral("detail")).toString(), QStringLiteral("chapter three"))
        << saves.back().body;
    nav->pop(QVariant());
    settle();
  }
}

// The diary editor hides its back control: Esc and Alt+Left are the way out of it, and they save
// the edited body (the page answers true), or, for an emptied body, ask before giving it up.
TEST_F(InputAcrossCallsTest, TheDiaryEditorSavesOnEveryWayBack) {
  struct Row {
    WayBack way;
    bool empty;   // the body emptied instead of edited
    bool giveUp;  // the answer to the question
  } const rows[] = {
      {WayBack::Esc, false, false}, {WayBack::AltLeft, false, false}, {WayBack::EscTwice, false, false},
      {WayBack::Esc, true, false},  {WayBack::Esc, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(nameOf(row.way)) + (row.empty ? ", emptied" : ", edited") +
                 (row.giveUp ? ", given up" : ""));
    resetRecords();
    auto gate = std::make_shared<ReplyGate>();
    gate->release();
    answer({}, gate, [](const RecordedRequest& r) {
      if (r.path == "/diary_v2/detail")
        return std::string(
            R"({"code":0,"data":{"diary_id":"d1","content":"Walked by the river","mood":"平静"}})");
      return std::string(R"({"code":0,"data":{}})");
    });
    nav->push(new QWidget);
    auto* page = new diary::DiaryDetailPage(QStringLiteral("d1"));
    std::optional<QVariant> result;
    [](Task<QVariant> route, std::optional<QVariant>* out) -> Task<> { *out = co_await std::move(route); }(
                                                               nav->push(page), &result);
    QPointer<diary::DiaryDetailPage> detail(page);
    ASSERT_TRUE(spinUntil([&] { return detail->bodyName() == QLatin1String("reading"); }, 10000));
    design::ActionPill* edit = detail->scaffold()->header()->actionPill();
    ASSERT_TRUE(edit);
    click(edit);
    settle();
    ASSERT_EQ(detail->bodyName(), QStringLiteral("editing"));
    auto* field = detail->scaffold()->findChild<design::PaperField*>();
    ASSERT_TRUE(field);
    if (row.empty) {
      field->editor()->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field->editor(), Qt::Key_Delete);
    } else {
      typeAtEnd(field, QStringLiteral(" at dusk"));
    }
    goBack(detail, row.way);
    if (row.empty) {
      ASSERT_TRUE(spinUntil([&] { return AppUi::confirmDialog() != nullptr; }, 5000))
          << "leaving did not ask";
      settleWidgets();
      auto* button = AppUi::confirmDialog()->findChild<QPushButton*>(row.giveUp ? QStringLiteral("ok")
                                                                                : QStringLiteral("cancel"));
      ASSERT_TRUE(button);
      button->click();
      settle();
      if (!row.giveUp) {
        EXPECT_TRUE(detail) << "the edit was thrown away";
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(detail->bodyName(), QStringLiteral("editing"));
        nav->pop(QVariant());
        settle();
        nav->pop(QVariant());
        settle();
        EXPECT_TRUE(requestsTo("/diary_v2/submit").empty());
        continue;
      }
      ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 10000));
      EXPECT_TRUE(requestsTo("/diary_v2/submit").empty());
    } else {
      ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 10000)) << "the page did not leave";
      const std::vector<RecordedRequest> saves = requestsTo("/diary_v2/submit");
      ASSERT_EQ(saves.size(), 1u) << "the edit was not saved";
      EXPECT_EQ(jsonOf(saves[0].body).value(QStringLiteral("content")).toString(),
                QStringLiteral("Walked by the river at dusk"));
      EXPECT_TRUE(result->toBool()) << "the list under it would not read the entry again";
    }
    settle();
    EXPECT_EQ(nav->depth(), 2) << "left more than once";
    nav->pop(QVariant());
    settle();
  }
}

// Words typed into the diary editor while its save is on its way are not lost: the editor stays
// open with them once the save is back (the service got the text as it was at "保存"), and a way
// back saves them; Esc pressed while the save is still on its way waits for it and saves them too.
TEST_F(InputAcrossCallsTest, TheDiaryEditorKeepsWordsTypedWhileItSaves) {
  for (const bool escDuringTheSave : {false, true}) {
    SCOPED_TRACE(escDuringTheSave ? "Esc during the save" : "Esc after it");
    resetRecords();
    auto gate = std::make_shared<ReplyGate>();
    answer(
        {"/diary_v2/submit"}, gate,
        [](const RecordedRequest& r) {
          if (r.path == "/diary_v2/detail")
            return std::string(R"({"code":0,"data":{"diary_id":"d1","content":"Walked by the river"}})");
          return std::string(R"({"code":0,"data":{}})");
        },
        1);
    nav->push(new QWidget);
    auto* page = new diary::DiaryDetailPage(QStringLiteral("d1"));
    std::optional<QVariant> result;
    [](Task<QVariant> route, std::optional<QVariant>* out) -> Task<> { *out = co_await std::move(route); }(
                                                               nav->push(page), &result);
    QPointer<diary::DiaryDetailPage> detail(page);
    ASSERT_TRUE(spinUntil([&] { return detail->bodyName() == QLatin1String("reading"); }, 10000));
    click(detail->scaffold()->header()->actionPill());
    settle();
    auto* field = detail->scaffold()->findChild<design::PaperField*>();
    ASSERT_TRUE(field);
    typeAtEnd(field, QStringLiteral(" at dusk"));
    click(detail->scaffold()->header()->actionPill());  // 保存
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/diary_v2/submit").size() == 1; }, 10000));
    typeAtEnd(field, QStringLiteral(", then rain"));
    if (escDuringTheSave) goBack(detail, WayBack::Esc);
    gate->release();
    if (!escDuringTheSave) {
      ASSERT_TRUE(spinUntil([&] { return !detail->state()->saving; }, 10000));
      settle();
      ASSERT_EQ(detail->bodyName(), QStringLiteral("editing")) << "the editor closed over unsaved words";
      field = detail->scaffold()->findChild<design::PaperField*>();
      ASSERT_TRUE(field);
      EXPECT_EQ(field->text(), QStringLiteral("Walked by the river at dusk, then rain"));
      goBack(detail, WayBack::Esc);
    }
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 10000)) << "the page did not leave";
    const std::vector<RecordedRequest> saves = requestsTo("/diary_v2/submit");
    ASSERT_EQ(saves.size(), 2u) << "the words typed during the save were not saved";
    EXPECT_EQ(jsonOf(saves[0].body).value(QStringLiteral("content")).toString(),
              QStringLiteral("Walked by the river at dusk"));
    EXPECT_EQ(jsonOf(saves[1].body).value(QStringLiteral("content")).toString(),
              QStringLiteral("Walked by the river at dusk, then rain"));
    settle();
    EXPECT_EQ(nav->depth(), 2) << "left more than once";
    nav->pop(QVariant());
    settle();
  }
}

}  // namespace
