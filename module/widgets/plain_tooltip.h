// Tool tips that carry text from outside (the service, another program): Qt shows a tool tip as
// rich text whenever it looks like HTML, so such text is handed over escaped, as a paragraph
// that shows exactly the characters given.
#pragma once

#include <QString>
#include <QTextDocument>

namespace halvo {

inline QString plainToolTip(const QString& text) {
  return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace halvo
