// The real stand-in service in this process, answering on a free loopback port from a data file
// and request log in `folder`, on a thread of its own until the object goes. For tests that link
// the stand-in's library (halvo_standin).
#pragma once

#include <QString>

#include <thread>

#include "standin_service.h"

namespace halvo::test {

class StandinThread {
public:
  explicit StandinThread(const QString& folder) : service_(makeOptions(folder), [](const QString&) {}) {
    service_.bind();
    thread_ = std::thread([this] { service_.run(); });
  }
  ~StandinThread() {
    service_.stop();
    thread_.join();
  }
  StandinThread(const StandinThread&) = delete;
  StandinThread& operator=(const StandinThread&) = delete;
  standin::StandinService& service() { return service_; }

private:
  static standin::StandinOptions makeOptions(const QString& folder) {
    standin::StandinOptions o;
    o.port = 0;
    o.dataFile = folder + QStringLiteral("/standin.sqlite");
    o.logFile = folder + QStringLiteral("/requests.jsonl");
    o.oneRequestPerConnection = true;  // its end does not wait for the client's idle connection
    return o;
  }
  standin::StandinService service_;
  std::thread thread_;
};

}  // namespace halvo::test
