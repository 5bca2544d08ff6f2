// The tray, hotkey and watch rows of the Win32 platform.
#include "host/core/capture_log.h"
#include "host/core/clipboard_watch.h"
#include "host/win32/local_app_data.h"
#include "host/win32/text_conversion.h"
#include "host/win32/wic_image_file.h"
#include "host/win32/win32_clipboard.h"
#include "host/win32/win32_context_watch.h"
#include "host/win32/win32_host_platform.h"
#include "host/win32/win32_tray.h"

#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace halvo::host {

bool Win32HostPlatform::addTrayIcon(const std::string& tip) {
  return hwnd_ && AddTrayIcon(hwnd_, ToUtf16(tip));
}

void Win32HostPlatform::removeTrayIcon() {
  if (hwnd_) RemoveTrayIcon(hwnd_);
}

void Win32HostPlatform::setTrayTip(const std::string& tip) {
  if (hwnd_) SetTrayIconTip(hwnd_, ToUtf16(tip));
}

void Win32HostPlatform::showBalloon(const std::string& title, const std::string& body) {
  if (hwnd_) ShowTrayBalloon(hwnd_, ToUtf16(title), ToUtf16(body));
}

bool Win32HostPlatform::showTrayMenu(const std::vector<TrayMenuEntry>& menu) {
  if (!hwnd_) return false;
  // The system's menu runs its own loop to the end; the host and this platform live in the
  // program's entry, beyond any message that loop delivers.
  const std::optional<uint32_t> chosen = RunTrayMenu(hwnd_, menu);
  host_.OnTrayMenuClosed(chosen);
  return true;
}

HotkeyAttempt Win32HostPlatform::registerHotkey(int id, char key) {
  if (!hwnd_) return {};
  SetLastError(0);
  if (RegisterHotKey(hwnd_, id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, static_cast<UINT>(key)))
    return {true, 0};
  return {false, static_cast<uint32_t>(GetLastError())};
}

void Win32HostPlatform::unregisterHotkey(int id) {
  if (hwnd_) UnregisterHotKey(hwnd_, id);
}

void Win32HostPlatform::appendCaptureLog(const std::string& message) {
  CaptureLog(EnsureCapturesFolder(ToUtf8(LocalAppDataFolder()))).Append(message);
}

bool Win32HostPlatform::setClipboardListener(bool on) {
  if (!hwnd_) return false;
  if (on) return AddClipboardFormatListener(hwnd_) != FALSE;
  RemoveClipboardFormatListener(hwnd_);
  return false;
}

ClipboardText Win32HostPlatform::readClipboardText() { return ReadClipboardText(hwnd_); }

bool Win32HostPlatform::writeClipboardText(const std::string& text) {
  return WriteClipboardText(hwnd_, ToUtf16(text));
}

bool Win32HostPlatform::startContextWatch() { return hwnd_ && StartForegroundHook(hwnd_); }

void Win32HostPlatform::stopContextWatch() { StopForegroundHook(); }

std::string Win32HostPlatform::saveClipboardImage() {
  if (!hwnd_) return {};
  std::string folder = EnsureCapturesFolder(ToUtf8(LocalAppDataFolder()));
  return SaveClipboardPicture(hwnd_, [&](HBITMAP bitmap) {
    return SaveClipboardCapture(folder, [&](const std::string& temp, bool jpeg) {
      return SaveBitmapImageAs(bitmap, ToUtf16(temp), jpeg);
    });
  });
}

// The pictures being encoded on threads of their own, and what they gave.
struct PictureJobs {
  std::mutex lock;
  std::map<int, std::thread> threads;
  std::vector<std::pair<int, std::string>> done;  // job, path
  int next = 0;
  Win32HostPlatform::ClipboardWork work;
};

bool Win32HostPlatform::startClipboardImageSave() {
  if (!hwnd_) return false;
  std::string folder = EnsureCapturesFolder(ToUtf8(LocalAppDataFolder()));
  // Only the copy out of the clipboard runs here (the clipboard is the window's while open); the
  // scaling and the encoding, a large part of a second for a big picture, do not.
  std::optional<ClipboardPictureCopy> copy = CopyClipboardPicture(hwnd_);
  if (!copy || folder.empty()) return false;
  if (!pictureJobs_) pictureJobs_ = std::make_shared<PictureJobs>();
  std::shared_ptr<PictureJobs> jobs = pictureJobs_;
  const DWORD windowThread = GetCurrentThreadId();
  std::lock_guard guard(jobs->lock);
  const int id = jobs->next++;
  ++jobs->work.started;
  jobs->threads[id] = std::thread([jobs, id, window = hwnd_, folder, windowThread, copy = std::move(*copy)] {
    std::string path;
    try {
      path = SaveClipboardCapture(folder, [&](const std::string& temp, bool jpeg) {
        return SavePictureCopy(copy, ToUtf16(temp), jpeg);
      });
    } catch (...) {
      path.clear();
    }
    {
      std::lock_guard inner(jobs->lock);
      jobs->done.emplace_back(id, path);
      if (!path.empty()) {
        ++jobs->work.saved;
        jobs->work.onWindowThread += GetCurrentThreadId() == windowThread;
      }
    }
    PostMessageW(window, WM_HOST_CLIPBOARD_IMAGE, 0, 0);
  });
  return true;
}

void Win32HostPlatform::TakeSavedPictures() {
  if (!pictureJobs_) return;
  std::vector<std::pair<int, std::string>> done;
  std::vector<std::thread> finished;
  {
    std::lock_guard guard(pictureJobs_->lock);
    done.swap(pictureJobs_->done);
    for (const auto& [id, path] : done) {
      auto it = pictureJobs_->threads.find(id);
      if (it == pictureJobs_->threads.end()) continue;
      finished.push_back(std::move(it->second));
      pictureJobs_->threads.erase(it);
    }
  }
  for (std::thread& t : finished) t.join();
  for (const auto& [id, path] : done) host_.OnClipboardImageSaved(path);
}

Win32HostPlatform::ClipboardWork Win32HostPlatform::clipboardWork() const {
  if (!pictureJobs_) return {};
  std::lock_guard guard(pictureJobs_->lock);
  return pictureJobs_->work;
}

Win32HostPlatform::~Win32HostPlatform() {
  if (!pictureJobs_) return;
  std::map<int, std::thread> threads;
  {
    std::lock_guard guard(pictureJobs_->lock);
    threads.swap(pictureJobs_->threads);
  }
  for (auto& [id, t] : threads) t.join();
}

std::optional<ForegroundWindow> Win32HostPlatform::foregroundApp() {
  if (!hwnd_) return std::nullopt;
  return ForegroundOtherThan(hwnd_);
}

std::optional<InputTicks> Win32HostPlatform::inputTicks() { return ReadInputTicks(); }

}  // namespace halvo::host
