// Channel codec cost against a plain copy of the same bytes, measured in one run.
// Prints the ratio (codec time / memcpy time) for each payload after the usual table.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/ratio_reporter.h"

#include "channel/standard_codec.h"

using namespace halvo::channel;

namespace {

Value typicalEvent() {
  return Value(Map{{"app", Value("code.exe")}, {"title", Value("README.md - 禾沃笺匣 - Visual Studio Code")}});
}

// About 1 MB: a list of maps like the app list the host sends.
Value megabyteList() {
  List list;
  size_t bytes = 0;
  for (int i = 0; bytes < 1024 * 1024; ++i) {
    Map m{{"p", Value("C:\\Program Files\\Vendor\\App" + std::to_string(i) + "\\app.exe")},
          {"n", Value("应用程序 " + std::to_string(i))},
          {"k", Value(i % 2 ? "run" : "inst")},
          {"i", Value(int64_t{i})},
          {"w", Value(i * 0.5)}};
    list.push_back(Value(std::move(m)));
    bytes += 96;  // about what one entry takes on the wire
  }
  return Value(std::move(list));
}

const Value& payload(int which) {
  static const Value event = typicalEvent();
  static const Value big = megabyteList();
  return which == 0 ? event : big;
}

void BM_Codec(benchmark::State& state) {
  const Value& v = payload(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    Bytes bytes = StandardMessageCodec::encode(v);
    auto back = StandardMessageCodec::decode(bytes);
    benchmark::DoNotOptimize(back);
    size = bytes.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["wire_bytes"] = static_cast<double>(size);
}

void BM_Memcpy(benchmark::State& state) {
  const Bytes src = StandardMessageCodec::encode(payload(static_cast<int>(state.range(0))));
  Bytes dst(src.size());
  for (auto _ : state) {
    // Two copies: the codec also writes and then reads the bytes.
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
    Bytes again(dst);
    benchmark::DoNotOptimize(again.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

BENCHMARK(BM_Codec)->Arg(0)->Arg(1);
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runWithRatios(
      argc, argv,
      {{"codec/memcpy, typical event map", "BM_Codec/0", "BM_Memcpy/0", ""},
       {"codec/memcpy, 1 MB list of maps", "BM_Codec/1", "BM_Memcpy/1", ""}});
}
