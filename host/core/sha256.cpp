#include "host/core/sha256.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "host/core/fs_path.h"

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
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
// libcrypto is opened with the first digest, not linked: linked, the dynamic loader mapped and
// relocated it (about 21,000 relocations and its pages written) at every start of the program,
// before its first frame, though a digest is taken only when an update is applied. Its calls are
// typed by its own header, so a changed signature still fails to build.
struct Crypto {
  decltype(&::EVP_MD_CTX_new) ctxNew = nullptr;
  decltype(&::EVP_MD_CTX_free) ctxFree = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_DigestInit_ex) init = nullptr;
  decltype(&::EVP_DigestUpdate) update = nullptr;
  decltype(&::EVP_DigestFinal_ex) final = nullptr;
  bool ok = false;
};

#if OPENSSL_VERSION_MAJOR >= 3
constexpr const char* kCryptoLibrary = "libcrypto.so.3";
#else
constexpr const char* kCryptoLibrary = "libcrypto.so.1.1";
#endif

template <typename F>
void bind(void* library, const char* name, F* to) {
  *to = reinterpret_cast<F>(dlsym(library, name));
}

// Opened once per process (a function-local static: safe from the unpacking worker too) and
// never closed.
const Crypto& crypto() {
  static const Crypto loaded = [] {
    Crypto c;
    void* library = dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return c;
    bind(library, "EVP_MD_CTX_new", &c.ctxNew);
    bind(library, "EVP_MD_CTX_free", &c.ctxFree);
    bind(library, "EVP_sha256", &c.sha256);
    bind(library, "EVP_DigestInit_ex", &c.init);
    bind(library, "EVP_DigestUpdate", &c.update);
    bind(library, "EVP_DigestFinal_ex", &c.final);
    c.ok = c.ctxNew && c.ctxFree && c.sha256 && c.init && c.update && c.final;
    return c;
  }();
  return loaded;
}

class Hasher {
public:
  Hasher() : crypto_(crypto()), context_(crypto_.ok ? crypto_.ctxNew() : nullptr) {
    ok_ = context_ && crypto_.init(context_, crypto_.sha256(), nullptr) == 1;
  }
  ~Hasher() {
    if (context_) crypto_.ctxFree(context_);
  }
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void Update(const uint8_t* data, size_t size) { ok_ = ok_ && crypto_.update(context_, data, size) == 1; }
  std::optional<std::string> Hex() {
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    if (!ok_ || crypto_.final(context_, digest.data(), &length) != 1 || length != digest.size())
      return std::nullopt;
    return LowerHex(digest);
  }

private:
  const Crypto& crypto_;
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
