#include "host/linux/linux_host_program.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "host/core/desktop_host.h"
#include "host/core/engine_options.h"
#include "host/linux/linux_host_window.h"
#include "host/linux/program_icon.h"
#include "host/linux/session_end_signals.h"
#include "host/linux/single_instance.h"

namespace halvo::host {

int runHostProgram(int argc, char** argv, const EngineHooks& hooks) {
  // Before anything else: a second copy only wakes the first and ends, without a display.
  SingleInstance::Refusal refusal = SingleInstance::Refusal::None;
  std::unique_ptr<SingleInstance> instance = SingleInstance::acquire(SingleInstance::defaultFolder(), &refusal);
  if (!instance && refusal == SingleInstance::Refusal::NoLock) {
    std::fprintf(stderr,
                 "halvo_desk: cannot make sure only one copy runs (no folder of this user's alone for "
                 "the lock, or the lock file cannot be opened); not starting. Check XDG_RUNTIME_DIR "
                 "and the folder ~/.cache/HalvoSpace/run.\n");
    return 1;
  }
  if (!instance) return 0;

  engine::EngineProject project = hooks.projectFor("data");
  project.options[3] = altRendererOption(std::getenv(kAltRendererVariable));
  for (int i = 1; i < argc; ++i) project.entryArguments.emplace_back(argv[i]);

  QApplication app(argc, argv);
  instance->listen();

  LinuxHostWindow window;
  const double scale = window.windowScale();
  std::unique_ptr<engine::ViewController> controller =
      hooks.createViewController(qRound(window.width() * scale), qRound(window.height() * scale), project);
  if (!controller || !controller->view()) return 1;
  engine::Engine& engine = *controller->engine();
  if (hooks.registerPlugins) hooks.registerPlugins(engine);

  // Embedded into our window the view becomes a plain child widget drawn through the window's,
  // with no native window of its own (asked for its native window first, it would make one only
  // to drop it): the view's widget is the child the embedding added.
  engine::View& view = *controller->view();
  const QList<QWidget*> before = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // The window's X window is made here, with the program's icon, which every later window of the
  // program takes from the application (makeProgramWindow: so the icon is sent once).
  view.embedInto(static_cast<engine::NativeWindow>(makeProgramWindow(window)));
  QWidget* content = nullptr;
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!before.contains(child)) content = child;
  window.setContent(content);
  window.holdPaintsUntilFirstPage();

  DesktopHost host;
  window.setHost(&host);
  // The hotkeys' grabs and the keyboard map they read wait for the first page: nothing on it
  // needs them. A start that shows no page (asked to stay hidden) takes them after the wait
  // the window gives the page.
  host.Attach(window, engine.messenger(), DesktopHost::HotkeyTiming::AfterFirstPage);
  QObject::connect(&window, &LinuxHostWindow::firstPagePainted, &window,
                   [&host] { host.OnFirstPageShown(); });
  QTimer::singleShot(LinuxHostWindow::kFirstPageWaitMs, &window, [&host] { host.OnFirstPageShown(); });
  if (hooks.started) hooks.started(host);
  QObject::connect(instance.get(), &SingleInstance::secondInstance, &window,
                   [&host] { host.OnSecondInstance(); });
  // A log-out or `kill` ends the program the way its own quit does: what is waiting is saved
  // first, within the host's limit.
  SessionEndSignals endSignals;
  QObject::connect(&endSignals, &SessionEndSignals::received, &window, [&host](int signal) {
    qInfo("host: signal %d, the session is ending", signal);
    host.OnSessionEnding();
  });
  QObject::connect(&window, &LinuxHostWindow::windowDestroyed, &app, [&] {
    // The host lets go of its watches and channel before the view and engine end.
    host.Detach();
    window.setHost(nullptr);
    QCoreApplication::exit(0);
  });

  // Shown by the first frame, unless the app's first mode switch came earlier or it asked
  // for the window to stay hidden.
  engine.setNextFrameCallback([&window, &host] {
    if (window.hasWindow() && !window.isVisible() && !host.hidden()) window.show();
  });
  engine.forceRedraw();

  int code = QApplication::exec();
  host.Detach();
  window.setHost(nullptr);
  window.setContent(nullptr);
  controller.reset();
  return code;
}

}  // namespace halvo::host
