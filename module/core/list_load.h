#pragma once

namespace halvo {

// How a page's list goes through its loads: the first load, the reloads that follow (a save here
// or elsewhere, a revision on the desktop bus, the user coming back) and a retry.
//
// Only a load with nothing shown yet puts the loading view in place of the list, and only such a
// load, when it fails, shows the failure view with its way to try again. A reload that fails
// keeps what is shown: the rows, how many of them the reader opened and the scroll place stay,
// and the page says so in a toast. A page asks this one object instead of keeping a flag of its
// own that a failure could reset (a reset flag turned the next reload of a failed one into a
// loading view, and the failure itself into the failure view: either lost the reader's place).
class ListLoad {
public:
  // A load starts: whether it shows the loading view.
  bool showsLoading() const { return !shown_; }
  // It answered: its list is shown from now on.
  void answered() { shown_ = true; }
  // It failed: whether the failure view shows (nothing was shown before); otherwise what is
  // shown stays and the failure is only told.
  bool showsFailure() const { return !shown_; }
  bool shown() const { return shown_; }

private:
  bool shown_ = false;
};

}  // namespace halvo
