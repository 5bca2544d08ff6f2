#include "passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace halvo::standin {

namespace {

constexpr int kIterations = 20000;
constexpr int kDigestBytes = 32;

QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  auto* rng = QRandomGenerator::system();
  for (char& b : bytes) b = static_cast<char>(rng->bounded(256));
  return bytes;
}

QByteArray digestOf(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                            kDigestBytes);
}

}  // namespace

QString hashPassword(const QString& password) {
  const QByteArray salt = randomBytes(16);
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(kIterations)
      .arg(QString::fromLatin1(salt.toBase64()),
           QString::fromLatin1(digestOf(password, salt, kIterations).toBase64()));
}

bool passwordMatches(const QString& password, const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  if (!ok || iterations < 1) return false;
  const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
  const QByteArray actual = digestOf(password, QByteArray::fromBase64(parts[2].toLatin1()), iterations);
  if (expected.size() != actual.size()) return false;
  // Compares every byte, so the time taken does not tell how much of a guess was right.
  unsigned char diff = 0;
  for (qsizetype i = 0; i < actual.size(); ++i) diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
  return diff == 0;
}

QString randomHex(int bytes) { return QString::fromLatin1(randomBytes(bytes).toHex()); }

QString randomDigits(int count) {
  QString out;
  auto* rng = QRandomGenerator::system();
  for (int i = 0; i < count; ++i) out += QChar(u'0' + static_cast<char16_t>(rng->bounded(10)));
  return out;
}

}  // namespace halvo::standin
