// Changing the avatar from the full window: one of four preset pictures or a picture uploaded
// from the computer, sent to the service and applied to the cached profile.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/task.h"

namespace halvo {
class Api;
class AuthService;
}  // namespace halvo

namespace halvo::desktop {

struct AvatarPreset {
  QString picture;  // "/images/p1.jpg"; shown from "assets" + picture
  int number;
  QString label;
};
const QList<AvatarPreset>& avatarPresets();

// The largest picture that is uploaded.
inline constexpr qint64 kMaxAvatarBytes = 2 * 1024 * 1024;

// The computer's picture chooser: the content of one picked image, none when the user
// cancelled; throws when the chooser cannot be opened. Replaceable for tests.
using ImagePicker = std::function<std::optional<QByteArray>(QWidget* context)>;
void setImagePicker(ImagePicker picker);  // empty: the system's open dialog

// Shows the picker over the window of `context` and applies the choice; completes when done.
Task<> showDesktopAvatarPicker(QWidget* context);
Task<> uploadCustomAvatar(QWidget* context, Api* api, AuthService* auth, QString moruId);

}  // namespace halvo::desktop
