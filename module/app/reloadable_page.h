// A page that a module of the full window shows at its root. When the desktop bus says its
// records changed elsewhere (a save in the note window, a capture recorded in the background),
// the page loads its data again in place: the widgets stay, and with them whatever the user is
// typing, the cursor and the scroll position. It also hears when the user comes back to it.
#pragma once

namespace halvo {

class ReloadableModulePage {
public:
  virtual ~ReloadableModulePage() = default;
  virtual void reloadModule() = 0;
  // The user came back to the module from another one (not its first showing, nor the window
  // coming back): a page that shows figures that change elsewhere may read them again.
  virtual void moduleReturned() {}
};

}  // namespace halvo
