// A layer over the window (a dialog, a sheet, a confirmation, the loading veil) takes the
// keyboard while it is up. When it goes, the keyboard goes back to the view that had it before,
// so typing and the window's key bindings (Esc, Ctrl+K) go on working without a click.
#pragma once

#include <QPointer>
#include <QWidget>

namespace halvo::design {

class FocusReturn {
public:
  // Notes the view that has the keyboard now; the layer calls it before it takes the keyboard.
  void remember();
  // When `layer` or a view inside it has the keyboard (nothing else took it meanwhile), hands
  // it back to the remembered view if that is still shown and usable, else to the layer's
  // parent. Called as the layer starts to go (before it hides, or as its fade-out starts).
  void giveBack(QWidget* layer);

private:
  QPointer<QWidget> before_;
};

}  // namespace halvo::design
