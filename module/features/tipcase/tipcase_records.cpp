#include "features/tipcase/tipcase_records.h"

#include <QJsonArray>

#include <algorithm>

#include "design/wax.h"
#include "models/json_read.h"

namespace halvo::tipcase {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString kOther = QString::fromUtf8("其他");

thread_local LetterReads reads;

}  // namespace

const LetterReads& letterReadsOfThisThread() { return reads; }

QString TipcasePageBag::openId() const {
  if (!requestId.isEmpty()) return requestId;
  return hasOwnId ? recordId : QString();
}

const QHash<QString, QString>& topicCategoryLabels() {
  static const QHash<QString, QString> labels{
      {s("work"), s("工作学习")},    {s("emotion"), s("情绪心情")},        {s("relationship"), s("关系家庭")},
      {s("finance"), s("金钱理财")}, {s("growth"), s("成长思考")},         {s("life"), s("生活日常")},
      {s("other"), s("其他")},       {s("self_cognition"), s("自我认知")}, {s("career"), s("职业发展")},
      {s("health"), s("身心健康")},  {s("meaning"), s("人生意义")},
  };
  return labels;
}

bool isCollectedStatus(const QString& status) {
  static const QStringList words{s("completed"), s("done"), s("已开启"), s("read")};
  return words.contains(status);
}

bool isReadyStatus(const QString& status) {
  static const QStringList words{s("generated"), s("ready"), s("done"), s("completed"), s("success")};
  return words.contains(status);
}

QJsonObject payloadOf(const QJsonObject& reply) { return reply.value(QStringLiteral("data")).toObject(); }

TipcasePageBag bagOf(const QJsonObject& item, int index) {
  ++reads.made;
  TipcasePageBag bag;
  const QString state = json::text(item.value(QStringLiteral("status")));
  const QString code = design::pickCategoryOf(item);
  const QString label = json::text(item.value(QStringLiteral("topic_category_label"))).trimmed();
  if (!label.isEmpty()) {
    bag.groupLabel = label;
  } else if (!code.isEmpty()) {
    const QString key = code.trimmed().toLower();
    bag.groupLabel = topicCategoryLabels().value(key, code.trimmed());
  }
  const auto own = json::first(item, {QStringLiteral("record_id"), QStringLiteral("id")});
  bag.hasOwnId = own.has_value();
  bag.recordId = own ? json::text(*own) : QString::number(index);
  bag.requestId = json::text(item.value(QStringLiteral("request_id")));
  const QJsonValue title = item.value(QStringLiteral("title"));
  const bool titleMissing = title.isUndefined() || title.isNull();
  bag.title = titleMissing ? s("笺匣") : json::text(title);
  bag.message = json::firstText(
      item, {QStringLiteral("message"), QStringLiteral("content"), QStringLiteral("description")});
  bag.createdAt = json::text(item.value(QStringLiteral("created_at")));
  const QString titleText = json::text(title);
  const QString source = (bag.groupLabel.isEmpty() ? code : bag.groupLabel).trimmed();
  if (!source.isEmpty()) {
    bag.sealLetter = design::sealLetterOf(source);
    if (bag.sealLetter == QLatin1String("O")) bag.sealLetter = design::initialOf(titleText);
  } else {
    bag.sealLetter = design::initialOf(titleText);
  }
  bag.completed = isCollectedStatus(state);
  bag.followupActionable = item.value(QStringLiteral("followup_actionable")) == QJsonValue(true);
  return bag;
}

Fetch fetchOf(const QJsonObject& reply) {
  Fetch out;
  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QJsonObject d = data.isObject() ? data.toObject() : reply;
  QJsonValue records = d.value(QStringLiteral("records"));
  if (!records.isArray() && d.value(QStringLiteral("data")).isObject())
    records = d.value(QStringLiteral("data")).toObject().value(QStringLiteral("records"));
  if (records.isArray()) {
    const QJsonArray list = records.toArray();
    for (int i = 0; i < list.size(); ++i) {
      if (list.at(i).isObject()) out.bags << bagOf(list.at(i).toObject(), i);
    }
  }
  const QJsonValue groups = d.value(QStringLiteral("groups"));
  if (groups.isObject()) {
    const QJsonObject map = groups.toObject();
    // In the reply's own order (filed beside the map by the service client; QJsonObject sorts).
    for (const QString& name : json::keysInOrder(d, QLatin1String(json::kGroupsOrderKey), map)) {
      const QJsonValue value = map.value(name);
      const QJsonArray members = value.toArray();
      if (!value.isArray() || members.isEmpty()) continue;
      out.groupNames << name;
      for (const QJsonValue& m : members) {
        if (!m.isObject()) continue;
        const QString id = json::text(m.toObject().value(QStringLiteral("record_id")));
        if (!id.isEmpty()) out.recordToGroup.insert(id, name);
      }
    }
  }
  return out;
}

QList<AskQ> parseQuestions(const QJsonValue& value) {
  QList<AskQ> out;
  if (!value.isArray()) return out;
  for (const QJsonValue& v : value.toArray()) {
    if (!v.isObject()) continue;
    const QJsonObject m = v.toObject();
    AskQ q{json::text(m.value(QStringLiteral("question"))).trimmed(),
           json::text(m.value(QStringLiteral("purpose"))).trimmed()};
    if (!q.question.isEmpty()) out << q;
  }
  return out;
}

std::optional<Pending> pendingOf(const QJsonObject& reply) {
  const QJsonValue p = payloadOf(reply).value(QStringLiteral("pending"));
  if (!p.isObject()) return std::nullopt;
  const QJsonObject m = p.toObject();
  Pending out{json::text(m.value(QStringLiteral("request_id"))),
              json::text(m.value(QStringLiteral("status"))), json::text(m.value(QStringLiteral("question")))};
  if (out.requestId.isEmpty()) return std::nullopt;
  return out;
}

QString detailStatusOf(const QJsonObject& reply) {
  const QJsonObject data = payloadOf(reply);
  QJsonObject letter = data;
  if (data.value(QStringLiteral("tipcase")).isObject())
    letter = data.value(QStringLiteral("tipcase")).toObject();
  else if (data.value(QStringLiteral("request")).isObject())
    letter = data.value(QStringLiteral("request")).toObject();
  return json::text(letter.value(QStringLiteral("status")));
}

MergedGroups mergeServerGroups(const Fetch& active, const Fetch& completed) {
  MergedGroups out;
  for (const Fetch* f : {&active, &completed}) {
    for (const QString& name : f->groupNames) {
      if (!name.isEmpty() && !out.order.contains(name)) out.order << name;
    }
    for (auto it = f->recordToGroup.begin(); it != f->recordToGroup.end(); ++it)
      out.recordToGroup.insert(it.key(), it.value());
  }
  return out;
}

qsizetype LetterGroups::letterCount() const {
  qsizetype n = 0;
  for (const Group& g : groups) n += g.size();
  return n;
}

namespace {

// Whether two texts are the same, compared in place (a group's name against a letter's label,
// once per letter on a reload).
bool sameText(const QString& a, const QString& b) {
  return a.size() == b.size() && std::equal(a.constData(), a.constData() + a.size(), b.constData());
}

// "其他" last; names the service ordered in its order and before the others; then the larger
// group first; ties in the order the groups first appear in the list.
void sortGroups(QList<Group>& groups, const QStringList& serverGroupOrder) {
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
    const bool aOther = a.name == kOther;
    const bool bOther = b.name == kOther;
    if (aOther != bOther) return bOther;
    const qsizetype ia = serverGroupOrder.indexOf(a.name);
    const qsizetype ib = serverGroupOrder.indexOf(b.name);
    if (ia >= 0 && ib >= 0) return ia < ib;
    if ((ia >= 0) != (ib >= 0)) return ia >= 0;
    if (a.size() != b.size()) return a.size() > b.size();
    return a.members.value(0) < b.members.value(0);
  });
}

}  // namespace

LetterGroups groupItems(const QList<TipcasePageBag>& letters, const QHash<QString, QString>& recordToGroup,
                        const QStringList& serverGroupOrder) {
  return groupItems(letters, {}, recordToGroup, serverGroupOrder);
}

LetterGroups groupItems(const QList<TipcasePageBag>& first, const QList<TipcasePageBag>& then,
                        const QHash<QString, QString>& recordToGroup, const QStringList& serverGroupOrder,
                        const LetterGroups* before) {
  LetterGroups out{first, then, {}, recordToGroup, {}};
  QList<Group>& groups = out.groups;
  QHash<QString, int> at;
  // Each letter's group first, then each group's positions in a list of its final size.
  std::vector<int>& groupOf = out.groupOf;
  groupOf.reserve(size_t(first.size() + then.size()));
  std::vector<qsizetype> sizes;
  const auto groupNamed = [&](const QString& name) {
    auto it = at.find(name);
    if (it == at.end()) {
      it = at.insert(name, int(groups.size()));
      groups << Group{name, design::sealLetterOf(name), {}};
      sizes.push_back(0);
    }
    return *it;
  };
  // The groups made before, while they were made with the same map: a group of theirs, once
  // met, is found again without its name.
  const bool reuse = before && before->recordToGroup == recordToGroup;
  const size_t placedBefore = reuse ? before->groupOf.size() : 0;
  std::vector<int> groupOfBefore(reuse ? size_t(before->groups.size()) : 0, -1);
  const auto place = [&](const TipcasePageBag& bag) {
    ++reads.grouped;
    const size_t k = groupOf.size();
    if (k < placedBefore) {
      // Without the service's map a letter's group is its label's (or "其他"): the same as the
      // group the letter at its place was in; with it, the same label and record id as that
      // letter's.
      const int old = before->groupOf[k];
      const bool same = recordToGroup.isEmpty() ? sameText(bag.groupLabel.isEmpty() ? kOther : bag.groupLabel,
                                                           before->groups.at(old).name)
                                                : before->letter(int(k)).recordId == bag.recordId &&
                                                      before->letter(int(k)).groupLabel == bag.groupLabel;
      if (same) {
        int& g = groupOfBefore[size_t(old)];
        if (g < 0) g = groupNamed(before->groups.at(old).name);
        groupOf.push_back(g);
        ++sizes[size_t(g)];
        return;
      }
    }
    QString name = recordToGroup.isEmpty() ? QString() : recordToGroup.value(bag.recordId);
    if (name.isEmpty()) name = bag.groupLabel;
    if (name.isEmpty()) name = kOther;
    const int g = groupNamed(name);
    groupOf.push_back(g);
    ++sizes[size_t(g)];
  };
  for (const TipcasePageBag& bag : first) place(bag);
  for (const TipcasePageBag& bag : then) place(bag);
  std::vector<int*> next(size_t(groups.size()));
  for (qsizetype g = 0; g < groups.size(); ++g) {
    groups[g].members.resize(sizes[size_t(g)]);
    next[size_t(g)] = groups[g].members.data();
  }
  for (size_t k = 0; k < groupOf.size(); ++k) *next[size_t(groupOf[k])]++ = int(k);
  sortGroups(groups, serverGroupOrder);
  // Each letter's group in the final order, for the next time.
  for (qsizetype g = 0; g < groups.size(); ++g)
    for (const int position : groups.at(g).members) groupOf[size_t(position)] = int(g);
  return out;
}

LetterGroups groupsOfOneList(const LetterGroups& all, bool ofFirst, const QStringList& serverGroupOrder) {
  LetterGroups out{all.first, all.then, {}, all.recordToGroup, {}};
  const int split = int(all.first.size());
  for (const Group& g : all.groups) {
    const qsizetype k = std::lower_bound(g.members.begin(), g.members.end(), split) - g.members.begin();
    Group part{g.name, g.sealLetter, ofFirst ? g.members.first(k) : g.members.sliced(k)};
    if (!part.members.isEmpty()) out.groups << std::move(part);
  }
  sortGroups(out.groups, serverGroupOrder);
  return out;
}

Listing listingOf(const QJsonObject& activeReply, const QJsonObject& completedReply, const LetterGroups* before) {
  const Fetch a = fetchOf(activeReply);
  const Fetch c = fetchOf(completedReply);
  Listing out{a.bags, c.bags, tipcase::mergeServerGroups(a, c), nullptr};
  out.all = std::make_shared<const LetterGroups>(
      groupItems(out.active, out.completed, out.merged.recordToGroup, out.merged.order, before));
  return out;
}

QString stampDate(const QString& createdAt) {
  if (createdAt.size() < 10 || createdAt.at(4) != QLatin1Char('-')) return QString();
  return createdAt.mid(5, 2) + QLatin1Char('.') + createdAt.mid(8, 2);
}

}  // namespace halvo::tipcase
