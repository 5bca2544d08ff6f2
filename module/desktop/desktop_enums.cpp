#include "desktop/desktop_enums.h"

#include <array>
#include <utility>

namespace halvo {

namespace {

template <typename E, std::size_t N>
QString nameIn(const std::array<std::pair<E, const char*>, N>& table, E value) {
  for (const auto& [v, name] : table) {
    if (v == value) return QString::fromLatin1(name);
  }
  return {};
}

template <typename E, std::size_t N>
std::optional<E> valueIn(const std::array<std::pair<E, const char*>, N>& table, const QString& name) {
  for (const auto& [v, n] : table) {
    if (name == QLatin1String(n)) return v;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<ShellMode, const char*>, 5> kModes{{
    {ShellMode::Ball, "ball"},
    {ShellMode::Note, "note"},
    {ShellMode::Full, "full"},
    {ShellMode::Capture, "capture"},
    {ShellMode::Quick, "quick"},
}};

constexpr std::array<std::pair<CaptureScope, const char*>, 3> kScopes{{
    {CaptureScope::Full, "full"},
    {CaptureScope::Window, "window"},
    {CaptureScope::Region, "region"},
}};

constexpr std::array<std::pair<CaptureKind, const char*>, 3> kKinds{{
    {CaptureKind::Diary, "diary"},
    {CaptureKind::Todo, "todo"},
    {CaptureKind::Ledger, "ledger"},
}};

}  // namespace

QString shellModeName(ShellMode mode) { return nameIn(kModes, mode); }
std::optional<ShellMode> shellModeFromName(const QString& name) { return valueIn(kModes, name); }

QString captureScopeName(CaptureScope scope) { return nameIn(kScopes, scope); }
std::optional<CaptureScope> captureScopeFromName(const QString& name) { return valueIn(kScopes, name); }

QString captureKindName(CaptureKind kind) { return nameIn(kKinds, kind); }
std::optional<CaptureKind> captureKindFromName(const QString& name) { return valueIn(kKinds, name); }

}  // namespace halvo
