#include "standin_service.h"

#include "database.h"
#include "endpoints.h"
#include "passwords.h"
#include "request_log.h"
#include "router.h"
#include "service_context.h"

#include <httplib.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <string>

namespace halvo::standin {

namespace {

constexpr const char* kHost = "127.0.0.1";
// Room for a 2 MiB picture as Base64 inside a JSON body.
constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;

bool isDevelopmentPath(const std::string& path) {
  return path.rfind(std::string(kAdminPrefix) + "/", 0) == 0;
}

// "application/json", in any letter case, with or without parameters.
bool isJsonType(const std::string& header) {
  std::string type = header.substr(0, header.find(';'));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type == "application/json";
}

}  // namespace

StandinService::StandinService(StandinOptions options, std::function<void(const QString&)> say)
    : options_(std::move(options)),
      db_(std::make_unique<Database>(options_.dataFile)),
      log_(std::make_unique<RequestLog>(options_.logFile)),
      router_(std::make_unique<Router>()),
      server_(std::make_unique<httplib::Server>()) {
  ctx_ = std::make_unique<ServiceContext>(ServiceContext{
      *db_, *log_, QString(), [] { return QDateTime::currentSecsSinceEpoch(); }, std::move(say), 0});
  seedDemoAccount();
  ctx_->demoMoruId = demoMoruId_;
  ctx_->dataFolder = QFileInfo(options_.dataFile).absolutePath();
  addAllEndpoints(*router_, *ctx_);
  // Faults of the service for the tests: a path slow or failing for its next requests.
  router_->post(std::string(kAdminPrefix) + "/faults", [this](const Request& r) {
    Fault fault;
    fault.status = static_cast<int>(std::clamp<qint64>(r.integer("status").value_or(0), 0, 599));
    fault.times = static_cast<int>(std::clamp<qint64>(r.integer("times").value_or(1), 0, 1000));
    fault.holdMs = static_cast<int>(std::clamp<qint64>(r.integer("hold_ms").value_or(0), 0, 60000));
    const QString path = r.text("path");
    if (!path.startsWith(QLatin1Char('/'))) return refuse(QStringLiteral("path 要以 / 开头"), 400);
    setFault(path.toStdString(), fault);
    return ok(QJsonObject{{QStringLiteral("path"), path},
                          {QStringLiteral("status"), fault.status},
                          {QStringLiteral("times"), fault.times},
                          {QStringLiteral("hold_ms"), fault.holdMs}});
  });

  server_->set_payload_max_length(kMaxBodyBytes);
  if (options_.oneRequestPerConnection) server_->set_keep_alive_max_count(1);
  const auto handler = [this](const httplib::Request& in, httplib::Response& out) { handle(in, out); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
}

StandinService::~StandinService() { stop(); }

void StandinService::setFault(const std::string& path, Fault fault) {
  std::lock_guard lock(faultsMutex_);
  if (fault.status <= 0 && fault.holdMs <= 0) {
    faults_.erase(path);
  } else {
    faults_[path] = fault;
  }
}

bool StandinService::hasFault(const std::string& path) {
  std::lock_guard lock(faultsMutex_);
  return faults_.count(path) > 0;
}

std::optional<StandinService::Fault> StandinService::takeFault(const std::string& path) {
  std::lock_guard lock(faultsMutex_);
  const auto it = faults_.find(path);
  if (it == faults_.end()) return std::nullopt;
  const Fault fault = it->second;
  if (fault.times > 0 && --it->second.times == 0) faults_.erase(it);
  return fault;
}

void StandinService::seedDemoAccount() {
  if (const auto id = users::byAccount(*db_, options_.demoEmail)) {
    demoMoruId_ = *id;
    db_->exec("UPDATE users SET password = ? WHERE moru_id = ?", {hashPassword(options_.demoPassword), *id});
    return;
  }
  demoMoruId_ = users::create(*db_, options_.demoEmail, options_.demoPassword, options_.demoNickname,
                              options_.demoNickname, ctx_->nowText());
  addWelcomeNotifications(*ctx_, demoMoruId_);
}

int StandinService::bind() {
  // Loopback only: the stand-in keeps no secrets worth the name and must not be reachable
  // from other machines.
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(kHost);
    if (port_ <= 0) throw std::runtime_error("cannot bind a free port on 127.0.0.1");
  } else {
    if (!server_->bind_to_port(kHost, options_.port)) {
      throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(options_.port) + " (in use?)");
    }
    port_ = options_.port;
  }
  ctx_->baseUrl = baseUrl();
  return port_;
}

void StandinService::run() { server_->listen_after_bind(); }

void StandinService::stop() {
  if (server_) server_->stop();
}

QString StandinService::baseUrl() const {
  return QStringLiteral("http://%1:%2").arg(QLatin1String(kHost)).arg(port_);
}

void StandinService::handle(const httplib::Request& in, httplib::Response& out) {
  Request request;
  request.method = in.method;
  request.path = in.path;
  for (const auto& [name, value] : in.headers) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.headers[lower] = value;
  }

  Reply reply;
  bool parsed = true;
  const bool queryMethod = in.method == "GET" || in.method == "DELETE" || in.method == "HEAD";
  if (!queryMethod && isDevelopmentPath(in.path) && !isJsonType(in.get_header_value("Content-Type"))) {
    // A page in a browser on this machine may post forms and plain text anywhere without asking,
    // but never JSON: only a program of ours reaches the development endpoints.
    parsed = false;
    reply = refuse(QStringLiteral("开发接口只接受 application/json"), 415);
    reply.status = 415;
  } else if (queryMethod) {
    for (const auto& [key, value] : in.params) {
      request.fields.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
  } else if (!in.body.empty()) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(in.body), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
      parsed = false;
      reply = refuse(QStringLiteral("请求体不是 JSON 对象"), 400);
      reply.status = 400;
      reply.json.insert(QStringLiteral("detail"), error.error != QJsonParseError::NoError
                                                      ? error.errorString()
                                                      : QStringLiteral("the body must be a JSON object"));
    } else {
      request.fields = doc.object();
    }
  }

  std::optional<Fault> fault;
  if (parsed) fault = takeFault(request.path);
  if (fault && fault->holdMs > 0) {
    // Told on arrival, so that a test knows the request is out before it is answered.
    log_->event(QStringLiteral("held"), QJsonObject{{QStringLiteral("path"), QString::fromStdString(request.path)}});
    std::this_thread::sleep_for(std::chrono::milliseconds(fault->holdMs));
  }
  if (fault && fault->status > 0) {
    parsed = false;
    reply = refuse(QStringLiteral("替身服务按要求失败"), fault->status);
    reply.status = fault->status;
  }
  {
    std::lock_guard lock(mutex_);
    if (parsed) {
      try {
        if (std::optional<Reply> expired = expiredSessionReply(*ctx_, request)) {
          reply = *expired;
        } else {
          reply = router_->dispatch(request);
          noteSignIn(*ctx_, request, reply);
        }
      } catch (const std::exception& e) {
        reply = refuse(QStringLiteral("服务器内部错误"), 500);
        reply.status = 500;
        reply.json.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
        if (ctx_->say)
          ctx_->say(QStringLiteral("error in %1: %2")
                        .arg(QString::fromStdString(in.path), QString::fromUtf8(e.what())));
      }
    }
    log_->request(request, reply);
  }

  out.status = reply.status;
  if (!reply.contentType.empty()) {
    out.set_content(reply.bytes, reply.contentType.c_str());
  } else {
    out.set_content(QJsonDocument(reply.json).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
  }
}

}  // namespace halvo::standin
