// A page that a module of the full window shows at its root. When the desktop bus says its
// records changed elsewhere (a save in the note window, a capture recorded in the background),
// the page loads its data again in place: the widgets stay, and with them whatever the user is
// typing, the cursor and the scroll position.
#pragma once

namespace halvo {

class ReloadableModulePage {
public:
  virtual ~ReloadableModulePage() = default;
  virtual void reloadModule() = 0;
};

}  // namespace halvo
