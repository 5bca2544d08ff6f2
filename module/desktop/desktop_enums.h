// The named values of the desktop program: window modes, capture scopes and capture kinds.
// Their names are what goes over the desktop channel and into the preferences store, so the
// name tables below are the one place that spells them.
#pragma once

#include <QString>

#include <optional>

namespace halvo {

// Index order matters: it is the order the modes are listed and compared in.
enum class ShellMode { Ball, Note, Full, Capture, Quick };

// What a screen-diary capture grabs: the whole screen, a picked window, a dragged region.
enum class CaptureScope { Full, Window, Region };

// The default target of the quick-capture panel.
enum class CaptureKind { Diary, Todo, Ledger };

QString shellModeName(ShellMode mode);
// The mode of that exact (lower-case) name; none for any other text.
std::optional<ShellMode> shellModeFromName(const QString& name);

QString captureScopeName(CaptureScope scope);
std::optional<CaptureScope> captureScopeFromName(const QString& name);

QString captureKindName(CaptureKind kind);
std::optional<CaptureKind> captureKindFromName(const QString& name);

}  // namespace halvo
