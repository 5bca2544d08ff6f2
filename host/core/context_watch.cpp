#include "host/core/context_watch.h"

#include "host/core/desktop_host.h"
#include "host/core/utf16_text.h"

namespace halvo::host {

using channel::Map;

namespace {
std::string asciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
}  // namespace

std::vector<std::string> NormaliseAllowList(const std::vector<std::string>& entries) {
  std::vector<std::string> list;
  for (const std::string& entry : entries) {
    std::string lower = asciiLower(entry);
    if (!lower.empty()) list.push_back(std::move(lower));
  }
  return list;
}

bool TitleAllowed(const std::string& app, const std::vector<std::string>& allowList) {
  std::string lowerApp = asciiLower(app);
  for (const std::string& entry : allowList) {
    if (lowerApp.find(entry) != std::string::npos) return true;
  }
  return false;
}

uint32_t IdleSeconds(uint32_t now, uint32_t lastInput) {
  return static_cast<uint32_t>(now - lastInput) / 1000;
}

// --- The host's side -------------------------------------------------------------------------

void DesktopHost::SetContextWatch(bool on, bool titleFlag, const std::vector<std::string>& allowList) {
  contextTitleOn_ = titleFlag;
  titleAllowList_ = NormaliseAllowList(allowList);
  if (!hasWindow()) {
    contextWatchOn_ = on;
    return;
  }
  if (on) {
    // A hook or timer that failed before is tried again.
    if (!foregroundHookOn_) foregroundHookOn_ = platform_->startContextWatch();
    if (!idleTimerOn_) {
      platform_->startHostTimer(TimerId::IdleReport, timing::kIdleReport);
      idleTimerOn_ = true;
    }
    contextWatchOn_ = true;
    ReportForeground();
  } else {
    if (foregroundHookOn_) platform_->stopContextWatch();
    foregroundHookOn_ = false;
    if (idleTimerOn_) platform_->stopHostTimer(TimerId::IdleReport);
    idleTimerOn_ = false;
    contextWatchOn_ = false;
    lastForegroundApp_.clear();
  }
}

void DesktopHost::OnForegroundChanged() { ReportForeground(); }

void DesktopHost::ReportForeground() {
  if (!contextWatchOn_ || !hasWindow()) return;
  std::optional<ForegroundWindow> foreground = platform_->foregroundApp();
  if (!foreground || foreground->app.empty()) return;
  std::string title;
  if (contextTitleOn_ || (!titleAllowList_.empty() && TitleAllowed(foreground->app, titleAllowList_))) {
    title = cutToUtf16(foreground->title, kWindowTitleLimit);
  }
  if (foreground->app != lastForegroundApp_ || !title.empty()) {
    lastForegroundApp_ = foreground->app;
    SendEventWithArgs("onForeground", Map{{"app", foreground->app}, {"title", title}});
  }
}

void DesktopHost::ReportIdle() {
  if (!contextWatchOn_ || !platform_) return;
  if (std::optional<InputTicks> ticks = platform_->inputTicks()) {
    SendEventWithArgs("onIdle",
                      Map{{"seconds", static_cast<double>(IdleSeconds(ticks->now, ticks->lastInput))}});
  }
}

}  // namespace halvo::host
