// What the service client adds to decoding a large list reply: asMap + withListAliases against a
// bare QJsonDocument::fromJson of the same 5 MB body, measured in one run. Prints the ratio
// (pipeline time / bare parse time) after the usual table; the aim is under 1.3.
#include "core/network/api_client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// About 5 MB: {"code":0,"data":{"diaries":[...],"total":N}} with diary-like entries.
const QByteArray& body() {
  static const QByteArray bytes = [] {
    QJsonArray list;
    qsizetype size = 0;
    for (int i = 0; size < 5 * 1024 * 1024; ++i) {
      QJsonObject entry{
          {"diary_id", QStringLiteral("d%1").arg(i)},
          {"content", QStringLiteral("今天去了湖边散步，风很大，想起了很多小时候的事情。第%1天。").arg(i)},
          {"mood", i % 2 ? "平静" : "开心"},
          {"tags", "散步,回忆"},
          {"image_url", QStringLiteral("https://cdn.example.org/img/%1.jpg").arg(i)},
          {"created_at", "2026-03-09 21:15:00"},
          {"likes", i % 17},
          {"is_private", i % 3 == 0}};
      size += QJsonDocument(entry).toJson(QJsonDocument::Compact).size() + 1;
      list.append(entry);
    }
    QJsonObject reply{
        {"code", 0}, {"message", "ok"}, {"data", QJsonObject{{"diaries", list}, {"total", list.size()}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
  }();
  return bytes;
}

void BM_BareFromJson(benchmark::State& state) {
  const QByteArray& bytes = body();
  for (auto _ : state) {
    QJsonObject map = QJsonDocument::fromJson(bytes).object();
    benchmark::DoNotOptimize(map);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReplyPipeline(benchmark::State& state) {
  const QByteArray& bytes = body();
  for (auto _ : state) {
    QJsonObject map = halvo::ApiClient::withListAliases(halvo::ApiClient::asMap(bytes));
    benchmark::DoNotOptimize(map);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  const QJsonObject check = halvo::ApiClient::withListAliases(halvo::ApiClient::asMap(bytes));
  state.counters["rows"] = check.value("data").toObject().value("rows").toArray().size();
}

BENCHMARK(BM_BareFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyPipeline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::printf("body %.1f MB\n", body().size() / (1024.0 * 1024.0));
  return halvo::bench::runWithRatios(
      argc, argv, {{"reply pipeline / bare fromJson", "BM_ReplyPipeline", "BM_BareFromJson", "aim: under 1.3"}});
}
