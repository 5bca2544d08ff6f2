// The first screen for a user who has not accepted the privacy terms: what the program
// collects in four points, the policy links, and agree-and-continue or refuse-and-quit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/async/task.h"

namespace halvo::desktop {

class GateButton;

// How pages below the root reach the program's quit action; provided on the root.
class DesktopQuitHandle : public QObject {
  Q_OBJECT
public:
  explicit DesktopQuitHandle(std::function<Task<>()> quit, QObject* parent = nullptr)
      : QObject(parent), quit_(std::move(quit)) {}
  Task<> quit();

private:
  std::function<Task<>()> quit_;
};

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
