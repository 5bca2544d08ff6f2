// The first screen for a user who has not accepted the privacy terms: what the program
// collects in four points, the policy links, and agree-and-continue or refuse-and-quit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/async/task.h"
#include "services/desktop_quit_handle.h"

namespace halvo::desktop {

class GateButton;

class DesktopConsentPage : public QWidget {
  Q_OBJECT
public:
  using AgreeAction = std::function<Task<>()>;
  static constexpr int kMaxWidth = 480;

  explicit DesktopConsentPage(AgreeAction onAgree, QWidget* parent = nullptr);

  bool busy() const { return busy_; }
  GateButton* agreeButton() const { return agree_; }
  GateButton* refuseButton() const { return refuse_; }
  GateButton* privacyLink() const { return privacy_; }
  GateButton* termsLink() const { return terms_; }

  static QString versionLine();

private:
  void setBusy(bool busy);
  static Task<> runAgree(QPointer<DesktopConsentPage> self);
  static Task<> runRefuse(QPointer<DesktopConsentPage> self);

  AgreeAction onAgree_;
  bool busy_ = false;
  GateButton* agree_;
  GateButton* refuse_;
  GateButton* privacy_;
  GateButton* terms_;
};

}  // namespace halvo::desktop
