// The start-up benchmark's baseline: a plain Qt program, linking Qt alone (not the host, the
// engine or the app module), that shows one window of the program's initial size and says
// "first-frame" and "idle" once its first paint went out (startup_frame.h). Empty, or with
// `gate` / `home` drawing the texts of that page's first frame in the same fonts, sizes and
// weights (startup_texts.h): the fonts' loading and the texts' shaping and drawing are the
// platform's cost, paid by any program that shows them.
#include <QApplication>

#include <string>
#include <vector>

#include "bench/desktop/startup_frame.h"
#include "bench/desktop/startup_texts.h"

int main(int argc, char** argv) {
  using namespace halvo::bench;
  const std::string page = argc > 1 ? argv[1] : "";
  const std::vector<StartupText>* texts = page == "gate"   ? &gateTexts()
                                          : page == "home" ? &homeTexts()
                                                           : nullptr;
  QApplication app(argc, argv);
  Timeline lines;
  if (timeline()) app.installEventFilter(&lines);
  FirstPaintOf probe("QWidget", [] {
    say("first-frame");
    say("idle");
  });
  app.installEventFilter(&probe);
  TextsWindow window(texts);
  window.resize(1280, 840);
  window.show();
  return QApplication::exec();
}
