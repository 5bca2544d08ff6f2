// The records pages' world for view tests: a window with the palette, the session, the
// preferences store and the screenshot inbox provided, a navigator without transitions, the
// loopback server of the letter tests; and small input helpers.
#pragma once

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/dq.h"
#include "module/features/tipcase/tipcase_fixture.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"
#include "support/page_world.h"

namespace halvo::test {

inline void click(QWidget* w) {
  ASSERT_TRUE(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Types text the way an input method commits it (the test keyboard knows only ASCII).
inline void typeText(QWidget* w, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QCoreApplication::sendEvent(w, &e);
}

// The views of a type and name that would show with `root`.
template <class T>
QList<T*> visibleNamed(QWidget* root, const char* name) {
  QList<T*> out;
  for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
    if (w->isVisibleTo(root)) out << w;
  return out;
}

// What of `area` the user would see or click under `cover`, a view floating over the page:
// every innermost view of the scrolled content, cut to the part the viewport shows, and the
// scroll bar; each as a line naming it and the rows it takes. Empty when nothing lies under it.
inline QStringList shownUnder(QWidget* page, QScrollArea* area, const QRect& over) {
  const auto onPage = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
  const QRect shown = onPage(area->viewport());
  QStringList out;
  for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || !w->findChildren<QWidget*>().isEmpty()) continue;
    const QRect at = onPage(w) & shown;
    if (at.intersects(over))
      out << QStringLiteral("%1 '%2' at %3..%4 under %5..%6")
                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                 .arg(at.y())
                 .arg(at.bottom())
                 .arg(over.y())
                 .arg(over.bottom());
  }
  QScrollBar* bar = area->verticalScrollBar();
  if (bar->isVisibleTo(page) && onPage(bar).intersects(over)) out << QStringLiteral("the scroll bar");
  return out;
}
inline QStringList shownUnder(QWidget* page, QScrollArea* area, QWidget* cover) {
  return shownUnder(page, area, QRect(cover->mapTo(page, QPoint(0, 0)), cover->size()));
}

class RecordsViewsFixture : public TipcaseFixture {
protected:
  RecordsViewsFixture() : auth(&storage, &api, &credentials, &clock) {
    world.open({QSize(520, 900), QColor(0x7A, 0x99, 0x88)},
               [this](QWidget* r) { PageWorld::provide(r, &auth, &storage, &inbox); });
  }
  ~RecordsViewsFixture() override { world.close(); }

  ScreenDiaryInbox inbox;
  AuthService auth;
  PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

}  // namespace halvo::test
