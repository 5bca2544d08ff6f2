// The drift pages' world for state tests: the letter tests' loopback server and session, and
// hooks that record what a state says, asks and opens.
#pragma once

#include "features/drift/drift_hooks.h"
#include "module/features/tipcase/tipcase_fixture.h"

namespace halvo::test {

class DriftFixture : public TipcaseFixture {
protected:
  drift::DriftHooks hooks() {
    drift::DriftHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.confirm = [this](QString title, QString) -> Task<bool> {
      confirmTitles << title;
      co_return confirmAnswer;
    };
    h.open = [this](QString route, QJsonObject args) -> Task<QVariant> {
      opened << route;
      openedArgs << args;
      co_return QVariant();
    };
    h.close = [this](const QVariant& r) { closedWith = r; };
    h.voteSheet = [this](drift::DriftOption option) -> Task<std::optional<QString>> {
      sheetsFor << option.text;
      co_return sheetAnswer;
    };
    h.showText = [this](QString title, QString body) -> Task<> {
      shownTexts << (title + QLatin1Char('|') + body);
      co_return;
    };
    return h;
  }
  void signOut() { signOutThroughSession(); }
  static QString u(const char* t) { return QString::fromUtf8(t); }

  QStringList pageToasts;
  QStringList successes;
  QStringList confirmTitles;
  bool confirmAnswer = true;
  QStringList opened;
  QList<QJsonObject> openedArgs;
  std::optional<QVariant> closedWith;
  QStringList sheetsFor;
  std::optional<QString> sheetAnswer = QString();
  QStringList shownTexts;

  static constexpr const char* kList = "/drift/list";
  static constexpr const char* kMine = "/drift/mine";
  static constexpr const char* kConfig = "/drift/config";
  static constexpr const char* kCategories = "/drift/categories";
  static constexpr const char* kDetail = "/drift/detail";
  static constexpr const char* kOpinions = "/drift/opinions";
  static constexpr const char* kVote = "/drift/vote";
  static constexpr const char* kLike = "/drift/opinion/like";
  static constexpr const char* kSediment = "/drift/sediment";
  static constexpr const char* kClose = "/drift/close";
  static constexpr const char* kDelete = "/drift/delete";
  static constexpr const char* kGenerate = "/drift/generate_options";
  static constexpr const char* kPublish = "/drift/publish";
  static constexpr const char* kRefused = R"({"code":1,"message":"服务开小差了"})";
};

// A reply with `n` bottles whose ids start at `from`.
inline std::string bottlesReply(int n, int from = 1) {
  std::string list;
  for (int i = 0; i < n; ++i) {
    if (i) list += ",";
    list += R"({"bottle_id":")" + std::to_string(from + i) + R"(","title":"瓶子)" + std::to_string(from + i) +
            R"("})";
  }
  return R"({"code":0,"data":{"list":[)" + list + "]}}";
}

}  // namespace halvo::test
