// Wax seal letters and the light markdown reader of the letter pages: which letter a
// category or a title gets, the colour and blob shape of a letter's wax, the user's own wax
// colours, and plain runs and one-line briefs of a letter's text. Texts are indexed by UTF-16
// code units.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace halvo::design {

QColor waxColorOf(const QString& letter);
int waxShapeOf(const QString& letter);
QString letterLabelOf(const QString& letter);
QString sealLetterOf(const QString& category);
QString initialOf(const QString& title);
QString pickCategoryOf(const QJsonObject& record);

// The user's wax colours (process-wide, empty at start).
void loadWaxColors(const QJsonObject& stored);
void setWaxColor(const QString& letter, const std::optional<QColor>& colour);
// Letter -> "#RRGGBB", in the order the letters were set.
QList<std::pair<QString, QString>> exportWaxColors();
QJsonObject exportWaxColorsJson();

struct MdRun {
  QString text;
  friend bool operator==(const MdRun&, const MdRun&) = default;
};

QList<MdRun> mdRuns(const QString& text);
QString plainOf(const QString& text);
QString briefOf(const QString& text);

}  // namespace halvo::design
