// SHA-256 of the update package and the installer copy, checked just before they are used.
// The platform computes it: BCrypt on Windows, OpenSSL's libcrypto elsewhere (opened with the
// first digest, so the program's start does not load it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvo::host {

// Lower-case hex digest of a file's bytes; nullopt when it cannot be read or hashed.
std::optional<std::string> Sha256OfFile(const std::string& path);
// Lower-case hex digest; empty (matching no digest) when the platform cannot hash.
std::string Sha256Hex(const uint8_t* data, size_t size);
std::string Sha256Hex(const std::string& bytes);

}  // namespace halvo::host
