// Unpacking a 50 MB update package in memory: the digest of the package, then every entry
// inflated and its CRC checked, with the reader's zlib inflate and the platform's SHA-256
// against the earlier decoders of our own (previous_decoder.h), in the same run. Writing the
// files is the same for both and left out.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/host_update/previous_decoder.h"
#include "bench/ratio_reporter.h"
#include "host/core/sha256.h"
#include "host/core/zip_archive.h"

namespace {

using halvo::host::ZipArchive;
using halvo::host::ZipEntry;

void Put(std::vector<uint8_t>& v, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> RawDeflate(const std::string& data) {
  z_stream s{};
  if (deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib");
  std::vector<uint8_t> out(deflateBound(&s, data.size()));
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib");
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// About 50 MB packed, 80 MB unpacked: program-like files (repeated records with varying
// fields, as in libraries and data files) and already-compressed resources (random bytes).
std::vector<uint8_t> MakePackage() {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  static const char* kWords[] = {"QWidget",  "paint",       "event",  "layout",      "禾沃",
                                 "笺匣",     "halvo::host", "return", "std::vector", "0x7ff6",
                                 "resource", "module",      "update", "diary",       "ledger"};
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 12; ++i) {
    std::string text;
    while (text.size() < (4u << 20)) {
      uint64_t r = next();
      text += kWords[r % 15];
      text += ' ';
      text += std::to_string(r >> 40);
      text += (r & 0x300) ? ' ' : '\n';
    }
    files.emplace_back("app/lib/part" + std::to_string(i) + ".dll", std::move(text));
  }
  for (int i = 0; i < 8; ++i) {
    std::string blob(4u << 20, '\0');
    for (size_t k = 0; k + 8 <= blob.size(); k += 8) {
      uint64_t r = next();
      std::memcpy(&blob[k], &r, 8);
    }
    files.emplace_back("app/data/pack" + std::to_string(i) + ".bin", std::move(blob));
  }

  std::vector<uint8_t> zip, directory;
  for (const auto& [name, data] : files) {
    std::vector<uint8_t> packed = RawDeflate(data);
    uint32_t crc =
        static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    uint32_t offset = static_cast<uint32_t>(zip.size());
    for (std::vector<uint8_t>* v : {&zip, &directory}) {
      bool central = v == &directory;
      Put(*v, central ? 0x02014b50u : 0x04034b50u, 4);
      if (central) Put(*v, 20, 2);
      Put(*v, 20, 2);
      Put(*v, 0x0800, 2);
      Put(*v, 8, 2);
      Put(*v, 0, 4);
      Put(*v, crc, 4);
      Put(*v, static_cast<uint32_t>(packed.size()), 4);
      Put(*v, static_cast<uint32_t>(data.size()), 4);
      Put(*v, static_cast<uint32_t>(name.size()), 2);
      Put(*v, 0, 2);
      if (central) {
        Put(*v, 0, 2 + 2 + 2 + 4);
        Put(*v, offset, 4);
      }
      v->insert(v->end(), name.begin(), name.end());
      if (!central) v->insert(v->end(), packed.begin(), packed.end());
    }
  }
  uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  Put(zip, 0x06054b50u, 4);
  Put(zip, 0, 4);
  Put(zip, static_cast<uint32_t>(files.size()), 2);
  Put(zip, static_cast<uint32_t>(files.size()), 2);
  Put(zip, static_cast<uint32_t>(directory.size()), 4);
  Put(zip, directoryOffset, 4);
  Put(zip, 0, 2);
  return zip;
}

struct Package {
  std::vector<uint8_t> bytes = MakePackage();
  ZipArchive archive;
  uint64_t unpacked = 0;
  Package() {
    if (!archive.Open(bytes)) throw std::runtime_error(archive.error());
    for (const ZipEntry& e : archive.entries()) unpacked += e.size;
  }
};

Package& TestPackage() {
  static Package package;
  return package;
}

void BM_UnpackPrevious(benchmark::State& state) {
  Package& p = TestPackage();
  for (auto _ : state) {
    std::string digest = halvo::bench::previous::Sha256Hex(p.bytes.data(), p.bytes.size());
    benchmark::DoNotOptimize(digest);
    for (const ZipEntry& e : p.archive.entries()) {
      const uint8_t* local = p.bytes.data() + e.localHeaderOffset;
      size_t data = e.localHeaderOffset + 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
      auto out = halvo::bench::previous::Inflate(p.bytes.data() + data, e.compressedSize, e.size);
      if (!out || halvo::bench::previous::Crc32(out->data(), out->size()) != e.crc)
        state.SkipWithError("damaged");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.unpacked));
  state.counters["package_MB"] = static_cast<double>(p.bytes.size()) / 1e6;
}

void BM_UnpackZlib(benchmark::State& state) {
  Package& p = TestPackage();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    std::string digest = halvo::host::Sha256Hex(p.bytes.data(), p.bytes.size());
    benchmark::DoNotOptimize(digest);
    for (const ZipEntry& e : p.archive.entries()) {
      if (!p.archive.Read(e, out, e.size)) state.SkipWithError("damaged");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.unpacked));
  state.counters["package_MB"] = static_cast<double>(p.bytes.size()) / 1e6;
}

void BM_DigestPrevious(benchmark::State& state) {
  Package& p = TestPackage();
  for (auto _ : state)
    benchmark::DoNotOptimize(halvo::bench::previous::Sha256Hex(p.bytes.data(), p.bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes.size()));
}

void BM_DigestPlatform(benchmark::State& state) {
  Package& p = TestPackage();
  for (auto _ : state) benchmark::DoNotOptimize(halvo::host::Sha256Hex(p.bytes.data(), p.bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes.size()));
}

BENCHMARK(BM_UnpackPrevious)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigestPrevious)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigestPlatform)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runWithRatios(
      argc, argv,
      {{"unpack zlib / previous", "BM_UnpackZlib", "BM_UnpackPrevious", "aim: under 1"},
       {"digest platform / previous", "BM_DigestPlatform", "BM_DigestPrevious", "aim: under 1"}});
}
