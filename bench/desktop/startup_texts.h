// The texts of the first frames the start-up benchmark times, with the fonts the program asks
// for them: the sign-in gate (consent given, nobody signed in) and the signed-in window on the
// letters home (fresh preferences, the stand-in's demo account). The bare baseline draws these
// in these fonts, so the fonts' loading and the texts' shaping and drawing, which any program
// showing them pays, count on both sides. `StartupTexts` in desktop_startup_test keeps the
// lists in step with what the pages draw (the texts that come from the service's data are
// listed by their font, with a stand-in text of the same length).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace halvo::bench {

struct StartupText {
  const char* text;      // UTF-8
  const char* families;  // as asked, joined with ","
  double pixelSize;
  int weight;
  bool italic;

  QFont font() const {
    QFont f;
    f.setFamilies(QString::fromUtf8(families).split(QLatin1Char(',')));
    f.setPixelSize(static_cast<int>(pixelSize + 0.5));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    return f;
  }
};

// clang-format off
inline const std::vector<StartupText>& gateTexts() {
  static const std::vector<StartupText> texts = {
// GATE TEXTS
  };
  return texts;
}

inline const std::vector<StartupText>& homeTexts() {
  static const std::vector<StartupText> texts = {
// HOME TEXTS
  };
  return texts;
}
// clang-format on

}  // namespace halvo::bench
