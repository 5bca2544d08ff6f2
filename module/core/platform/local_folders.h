// The product's folder under the user's local (not roaming) application-data folder: logs, caches
// and data that stay on this machine. "<LOCALAPPDATA>/HalvoSpace" on Windows (the folder that also
// holds the host's captures and updates), "~/.local/share/HalvoSpace" elsewhere.
#pragma once

#include <QString>

namespace halvo {

// The folder's path; it is not created here.
QString localProductFolder();

}  // namespace halvo
