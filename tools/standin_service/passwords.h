// Passwords are kept as salted PBKDF2-SHA256 digests, never as typed.
#pragma once

#include <QString>

namespace halvo::standin {

// "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>"
QString hashPassword(const QString& password);
bool passwordMatches(const QString& password, const QString& stored);

// Random text for session ids and tokens: `bytes` random bytes as hex.
QString randomHex(int bytes);
// A six-digit e-mail code.
QString randomDigits(int count);

}  // namespace halvo::standin
