// The page of "/" in the mobile branch (and of names the table does not know there): the main
// shell when a user number is stored, else the welcome page once the session's start-up has
// finished, else a blank page with a spinner. It follows the session: every change of the
// AuthService is looked at again, and the shown page is rebuilt only when the choice changes.
// The store and the session are found up the view tree (Provider) when the gate is shown.
#pragma once

#include <QPointer>
#include <QWidget>

namespace halvo {

class AuthService;
class StorageService;

class RootGate : public QWidget {
  Q_OBJECT

public:
  enum class Shows { Nothing, Spinner, Welcome, MainShell };

  explicit RootGate(QWidget* parent = nullptr);

  Shows shows() const { return shows_; }
  QWidget* shownPage() const { return page_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void refresh();

  QPointer<StorageService> storage_;
  QPointer<AuthService> auth_;
  bool attached_ = false;
  Shows shows_ = Shows::Nothing;
  QPointer<QWidget> page_;
};

}  // namespace halvo
