// What the desktop panels reach: the screen diary's recognition (a draft written from a capture,
// its status, the confirmation that files it as a diary entry, the user's feedback on it) and
// the desktop release check with the package it serves.
//
// Drafts live in memory (a restart forgets them, as a draft the service dropped). The draft's
// text is written from what the capture's meta says; the admin path scripts how many status polls
// a draft stays "processing" and whether it fails. A release is announced through the admin path
// with a package file that must lie in the stand-in's data folder; the stand-in serves its bytes
// with their size and SHA-256. Requests are answered one at a time (StandinService), so the
// state needs no lock of its own.
#include "endpoints.h"
#include "passwords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <map>
#include <memory>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
QString s(const char* text) { return QString::fromLatin1(text); }

const QString kScreenshotPrefix = QStringLiteral("/files/screenshots/");
const QString kReleasePrefix = QStringLiteral("/files/desktop/");
// A capture is at most this large once decoded (the app sends at most 15 MiB, the body limit
// is lower still).
constexpr qsizetype kMaxScreenshotBytes = 8 * 1024 * 1024;
// Drafts kept per stand-in run; the oldest goes first.
constexpr size_t kMaxDrafts = 200;

struct Draft {
  QString id;
  qint64 moruId = 0;
  QString status;  // "processing", "ready", "failed", "confirmed"
  int pollsLeft = 0;
  QString title;
  QString content;
  QString mood;
  QString tags;
  QString imageName;
  QString mime;
  QByteArray image;
  QString diaryId;  // once confirmed
  QStringList feedback;
  qint64 serial = 0;
};

struct DraftScript {
  int pollsUntilReady = 0;  // 0: the draft comes back written at once
  bool fail = false;
};

struct Release {
  QString version;
  QString fileName;
  QByteArray bytes;
  QString sha256;
  bool mandatory = false;
  QString notes;
};

struct PanelsState {
  std::map<QString, Draft> drafts;
  qint64 serial = 0;
  DraftScript script;
  std::optional<Release> release;
};

QString mimeOf(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG")) return s("image/png");
  if (bytes.startsWith("\xFF\xD8\xFF")) return s("image/jpeg");
  if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return s("image/webp");
  return QString();
}

// The picture of a "data:image/...;base64,..." text; empty when it is not one.
QByteArray pictureOf(const QString& dataUrl) {
  static const QRegularExpression shape(QStringLiteral("^data:image/(png|jpeg|webp);base64,"));
  const auto match = shape.match(dataUrl);
  if (!match.hasMatch()) return {};
  const auto decoded = QByteArray::fromBase64Encoding(dataUrl.mid(match.capturedLength()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() > kMaxScreenshotBytes || mimeOf(decoded.decoded).isEmpty())
    return {};
  return decoded.decoded;
}

QJsonObject draftJson(const Draft& d, const QString& baseUrl) {
  const bool written = d.status != QLatin1String("processing") && d.status != QLatin1String("failed");
  QJsonArray images;
  if (!d.imageName.isEmpty()) images.append(baseUrl + kScreenshotPrefix + d.imageName);
  return QJsonObject{{s("draft_id"), d.id},
                     {s("status"), d.status},
                     {s("draft_title"), written ? d.title : QString()},
                     {s("draft_content"), written ? d.content : QString()},
                     {s("draft_mood"), written ? d.mood : QString()},
                     {s("draft_tags"), written ? d.tags : QString()},
                     {s("image_urls"), images},
                     {s("ocr_text"), QString()},
                     {s("error_msg"), d.status == QLatin1String("failed") ? u("没看清这张截图") : QString()},
                     {s("model_used"), s("standin")}};
}

// The recognition's reading of a capture: what the meta says the user was looking at.
void writeDraft(Draft& d, const QJsonObject& meta) {
  const QString app = meta.value(s("app_name")).toString().trimmed();
  const QString window = meta.value(s("window_title")).toString().trimmed();
  const QString where = app.isEmpty() ? u("电脑前") : app;
  d.title = window.isEmpty() ? where + u("里的片刻") : window.left(30);
  d.content = window.isEmpty()
                  ? u("在") + where + u("停下来看了一会儿，把这一刻记下来。")
                  : u("在") + where + u("里看了「") + window.left(60) + u("」，把这一刻记下来。");
  d.mood = u("平静");
  d.tags = u("屏幕日记,") + where;
}

void dropOldest(PanelsState& state) {
  while (state.drafts.size() > kMaxDrafts) {
    auto oldest = state.drafts.begin();
    for (auto it = state.drafts.begin(); it != state.drafts.end(); ++it)
      if (it->second.serial < oldest->second.serial) oldest = it;
    state.drafts.erase(oldest);
  }
}

Reply notFound(const QString& message) {
  Reply missing = refuse(message, 404);
  missing.status = 404;
  return missing;
}

void addScreenshotEndpoints(Router& router, ServiceContext& ctx, const std::shared_ptr<PanelsState>& state) {
  router.post(std::string(kAdminPrefix) + "/screenshot/script", [state](const Request& r) {
    if (const auto polls = r.integer("polls_until_ready"))
      state->script.pollsUntilReady = std::max<qint64>(0, *polls);
    if (r.fields.contains(s("fail"))) state->script.fail = r.fields.value(s("fail")).toBool();
    return ok(QJsonObject{{s("polls_until_ready"), state->script.pollsUntilReady},
                          {s("fail"), state->script.fail}});
  });

  router.post("/diary_v2/screenshot/draft", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QJsonArray images = r.fields.value(s("images")).toArray();
    if (images.isEmpty()) return refuse(u("没有收到截图"));
    const QByteArray picture = pictureOf(images.first().toString());
    if (picture.isEmpty()) return refuse(u("截图没有读出来"));

    Draft d;
    d.id = randomHex(8);
    d.moruId = *id;
    d.serial = ++state->serial;
    d.image = picture;
    d.mime = mimeOf(picture);
    d.imageName = randomHex(12);
    writeDraft(d, r.fields.value(s("meta")).toObject());
    if (state->script.fail) {
      d.status = s("failed");
    } else if (state->script.pollsUntilReady > 0) {
      d.status = s("processing");
      d.pollsLeft = state->script.pollsUntilReady;
    } else {
      d.status = s("ready");
    }
    const QJsonObject out = draftJson(d, ctx.baseUrl);
    state->drafts.emplace(d.id, std::move(d));
    dropOldest(*state);
    return ok(out);
  });

  // GET /diary_v2/screenshot/draft/<id>?moru_id=: the draft's status; a poll counts down its
  // writing. Only its own user sees it.
  router.getUnder("/diary_v2/screenshot/draft/", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString draftId = QString::fromStdString(r.path).section(QLatin1Char('/'), -1);
    const auto it = state->drafts.find(draftId);
    if (it == state->drafts.end() || it->second.moruId != *id) return refuse(u("这份草稿不存在"));
    Draft& d = it->second;
    if (d.status == QLatin1String("processing") && --d.pollsLeft <= 0) d.status = s("ready");
    return ok(draftJson(d, ctx.baseUrl));
  });

  // Files the draft as a diary entry with the text the user confirmed. A second confirmation of
  // the same draft answers the entry of the first instead of writing it twice.
  router.post("/diary_v2/screenshot/confirm", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString content = r.text("content").trimmed();
    if (content.isEmpty()) return refuse(u("内容不能为空"));
    const QString draftId = r.text("draft_id");
    Draft* draft = nullptr;
    if (!draftId.isEmpty()) {
      const auto it = state->drafts.find(draftId);
      if (it == state->drafts.end() || it->second.moruId != *id) return refuse(u("这份草稿不存在"));
      draft = &it->second;
      if (!draft->diaryId.isEmpty()) return ok(QJsonObject{{s("diary_id"), draft->diaryId}});
    }
    ctx.db.exec(
        "INSERT INTO diary_entries (moru_id, title, content, mood, tags, image_url, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {*id, r.text("title").trimmed(), content, r.text("mood").trimmed(), r.text("tags").trimmed(),
         r.text("image_url").trimmed(), ctx.nowText()});
    const QString diaryId = QString::number(ctx.db.lastInsertId());
    if (draft) {
      draft->diaryId = diaryId;
      draft->status = s("confirmed");
    }
    return ok(QJsonObject{{s("diary_id"), diaryId}});
  });

  router.post("/diary_v2/screenshot/feedback", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString action = r.text("action");
    if (action.isEmpty()) return refuse(u("缺少反馈类型"));
    const auto it = state->drafts.find(r.text("draft_id"));
    if (it == state->drafts.end() || it->second.moruId != *id) return refuse(u("这份草稿不存在"));
    it->second.feedback << action;
    return ok(QJsonObject{{s("draft_id"), it->first}, {s("action"), action}});
  });

  // The capture a draft was written from. Its name is random and unguessable, like the avatars'.
  router.getUnder(kScreenshotPrefix.toStdString(), [state](const Request& r) {
    const QString name = QString::fromStdString(r.path).mid(kScreenshotPrefix.size());
    for (const auto& [draftId, d] : state->drafts)
      if (d.imageName == name) return fileReply(d.mime.toStdString(), d.image.toStdString());
    return notFound(u("图片不存在"));
  });
}

// The package file named by the admin request, when it is a plain file inside the data folder.
std::optional<QString> packageInDataFolder(const QString& dataFolder, const QString& path) {
  if (dataFolder.isEmpty() || path.isEmpty()) return std::nullopt;
  const QFileInfo info(QDir(dataFolder).filePath(path));
  if (info.isSymLink() || !info.isFile()) return std::nullopt;
  const QString folder = QFileInfo(dataFolder).canonicalFilePath();
  const QString file = info.canonicalFilePath();
  if (folder.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
  return file;
}

void addReleaseEndpoints(Router& router, ServiceContext& ctx, const std::shared_ptr<PanelsState>& state) {
  // {"version", "file" (in the data folder), "mandatory"?, "notes"?, "sha256"? (to announce a
  // wrong digest)}; an empty version withdraws the release.
  router.post(std::string(kAdminPrefix) + "/desktop/release", [&ctx, state](const Request& r) {
    const QString version = r.text("version").trimmed();
    if (version.isEmpty()) {
      state->release.reset();
      return ok();
    }
    const auto file = packageInDataFolder(ctx.dataFolder, r.text("file"));
    if (!file) return refuse(u("安装包要放在替身服务的数据文件夹里"));
    QFile package(*file);
    if (!package.open(QIODevice::ReadOnly)) return refuse(u("安装包读不出来"));
    Release release;
    release.version = version;
    release.fileName = QFileInfo(*file).fileName();
    release.bytes = package.readAll();
    release.sha256 =
        r.text("sha256").isEmpty()
            ? QString::fromLatin1(QCryptographicHash::hash(release.bytes, QCryptographicHash::Sha256).toHex())
            : r.text("sha256");
    release.mandatory = r.fields.value(s("mandatory")).toBool();
    release.notes = r.text("notes");
    state->release = std::move(release);
    return ok(QJsonObject{{s("version"), version}, {s("size"), state->release->bytes.size()}});
  });

  router.get("/desktop/latest", [state](const Request&) {
    if (!state->release) return ok(QJsonObject{{s("latest"), QJsonValue::Null}});
    const Release& release = *state->release;
    return ok(QJsonObject{{s("latest"), QJsonObject{{s("version"), release.version},
                                                    {s("download_url"), kReleasePrefix + release.fileName},
                                                    {s("file_name"), release.fileName},
                                                    {s("file_size"), release.bytes.size()},
                                                    {s("sha256"), release.sha256},
                                                    {s("mandatory"), release.mandatory},
                                                    {s("changelog"), release.notes}}}});
  });

  router.getUnder(kReleasePrefix.toStdString(), [state](const Request& r) {
    const QString name = QString::fromStdString(r.path).mid(kReleasePrefix.size());
    if (!state->release || state->release->fileName != name) return notFound(u("安装包不存在"));
    return fileReply("application/octet-stream", state->release->bytes.toStdString());
  });
}

}  // namespace

void addPanelsEndpoints(Router& router, ServiceContext& ctx) {
  auto state = std::make_shared<PanelsState>();
  addScreenshotEndpoints(router, ctx, state);
  addReleaseEndpoints(router, ctx, state);
}

}  // namespace halvo::standin
