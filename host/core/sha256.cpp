#include "host/core/sha256.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "host/core/fs_path.h"

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace halvo::host {

namespace {

std::string LowerHex(const std::array<uint8_t, 32>& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0xF]);
  }
  return out;
}

#ifdef _WIN32
class Hasher {
public:
  Hasher() {
    ok_ = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
          BCRYPT_SUCCESS(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0));
  }
  ~Hasher() {
    if (hash_) BCryptDestroyHash(hash_);
    if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void Update(const uint8_t* data, size_t size) {
    while (ok_ && size > 0) {
      ULONG take = static_cast<ULONG>(std::min<size_t>(size, 1u << 30));
      ok_ = BCRYPT_SUCCESS(BCryptHashData(hash_, const_cast<PUCHAR>(data), take, 0));
      data += take;
      size -= take;
    }
  }
  std::optional<std::string> Hex() {
    std::array<uint8_t, 32> digest{};
    if (!ok_ || !BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest.data(), 32, 0))) return std::nullopt;
    return LowerHex(digest);
  }

private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool ok_ = false;
};
#else
class Hasher {
public:
  Hasher() : context_(EVP_MD_CTX_new()) {
    ok_ = context_ && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1;
  }
  ~Hasher() { EVP_MD_CTX_free(context_); }
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void Update(const uint8_t* data, size_t size) { ok_ = ok_ && EVP_DigestUpdate(context_, data, size) == 1; }
  std::optional<std::string> Hex() {
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    if (!ok_ || EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size())
      return std::nullopt;
    return LowerHex(digest);
  }

private:
  EVP_MD_CTX* context_;
  bool ok_ = false;
};
#endif

}  // namespace

std::string Sha256Hex(const uint8_t* data, size_t size) {
  Hasher hasher;
  hasher.Update(data, size);
  return hasher.Hex().value_or(std::string());
}

std::string Sha256Hex(const std::string& bytes) {
  return Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::string> Sha256OfFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  Hasher hasher;
  std::array<char, 65536> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    hasher.Update(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return hasher.Hex();
}

}  // namespace halvo::host
