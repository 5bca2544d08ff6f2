// The one QApplication of the process and the folder of the running program.
#pragma once

#include <QString>
#include <filesystem>

class QApplication;

namespace halvo::engine {

// The application object, created on first use when the host made none. Null (with the reason
// in *error) when the process already has a Qt application that cannot show widgets.
QApplication* ensureApplication(QString* error = nullptr);

// The folder of the running program; relative project paths are taken against it.
std::filesystem::path programFolder();

// `path` when it is absolute, else taken against programFolder().
std::filesystem::path resolveAgainstProgram(const std::filesystem::path& path);

}  // namespace halvo::engine
