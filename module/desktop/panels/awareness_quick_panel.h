// The quick window's whole content: the five background observations switched on or off, the
// topic dialog, and the way on to the full awareness settings. It keeps only whether the note on
// the collection boundary is open; every switch reads the settings and writes through the
// controller (or the settings), so the tray and the other panels follow at once.
#pragma once

#include <QPointer>

#include "desktop/panels/panel_kit.h"

namespace halvo::desktop {

class AwarenessQuickPanel : public PanelCard {
  Q_OBJECT
public:
  struct Row {
    QString name;  // object name of the switch
    QString title;
    QString hint;
    bool on = false;
    bool enabled = true;  // false: no handler, drawn at 45 %
  };
  // The five rows for the stored settings, in their order.
  static QList<Row> rowsFor(bool watch, bool title, bool pace, bool clipboard, bool autoParse,
                            bool silentSettle = false);

  explicit AwarenessQuickPanel(PanelServices services, QWidget* parent = nullptr);

  bool expanded() const { return expanded_; }
  void toggleExpanded();
  void refresh();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void flip(int index, bool value);

  PanelServices s_;
  PanelLook look_;
  bool expanded_ = false;
  QList<PanelSwitch*> switches_;
  QList<QLabel*> titles_;
  QList<QLabel*> hints_;
  QList<QWidget*> rows_;
  QLabel* title_ = nullptr;
  QLabel* note_ = nullptr;
  GlyphButton* boundary_ = nullptr;
  PanelButton* boundaryLabel_ = nullptr;
  PanelButton* topic_ = nullptr;
  PanelButton* more_ = nullptr;
  GlyphButton* close_ = nullptr;
  GlyphMark* drag_ = nullptr;
  FillBox* footerLine_ = nullptr;
};

}  // namespace halvo::desktop
