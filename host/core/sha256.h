// SHA-256 of a file, for the update package's digest check just before it is used.
#pragma once

#include <optional>
#include <string>

namespace halvo::host {

// Lower-case hex digest of a file's bytes; nullopt when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);
std::string Sha256Hex(const std::string& bytes);

}  // namespace halvo::host
