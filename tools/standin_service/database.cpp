#include "database.h"

#include <sqlite3.h>

#include <string>

namespace halvo::standin {

namespace {

// The schema, one entry per version; a later feature appends an entry and never edits an old
// one, so an existing data file is brought forward step by step.
const char* const kMigrations[] = {
    // 1: accounts, e-mail codes, notifications, points and uploaded avatars.
    R"sql(
CREATE TABLE users (
  moru_id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password TEXT NOT NULL,
  nickname TEXT NOT NULL DEFAULT '',
  flower_name TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  avatar_emoji TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  avatar_id INTEGER NOT NULL DEFAULT 1,
  animal TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'approved',
  know_like TEXT NOT NULL DEFAULT '',
  know_skill TEXT NOT NULL DEFAULT '',
  create_time TEXT NOT NULL
);
CREATE TABLE email_codes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL COLLATE NOCASE,
  purpose TEXT NOT NULL,
  code TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX email_codes_by_email ON email_codes (email, purpose);
CREATE TABLE notifications (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  msg_type TEXT NOT NULL DEFAULT 'system',
  title TEXT NOT NULL DEFAULT '',
  text_content TEXT NOT NULL DEFAULT '',
  is_read INTEGER NOT NULL DEFAULT 0,
  related_id TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX notifications_by_user ON notifications (moru_id, id);
CREATE TABLE points_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  change_type TEXT NOT NULL,
  points INTEGER NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  day TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX points_by_user ON points_log (moru_id, change_type, day);
CREATE TABLE avatars (
  id TEXT PRIMARY KEY,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  mime TEXT NOT NULL,
  bytes BLOB NOT NULL,
  created_at TEXT NOT NULL
);
)sql",
    // 2: advice letters (requests with their clarifying questions, answers and letter text),
    // their follow-up questions, and feedback on letters.
    R"sql(
CREATE TABLE tipcase_requests (
  request_id TEXT PRIMARY KEY,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  question TEXT NOT NULL,
  status TEXT NOT NULL,
  questions TEXT NOT NULL DEFAULT '[]',
  answers TEXT NOT NULL DEFAULT '[]',
  polls_left INTEGER NOT NULL DEFAULT 0,
  category TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  problem TEXT NOT NULL DEFAULT '',
  deconstruct TEXT NOT NULL DEFAULT '',
  solve TEXT NOT NULL DEFAULT '',
  is_liked INTEGER NOT NULL DEFAULT 0,
  opened INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX tipcase_requests_by_user ON tipcase_requests (moru_id, created_at);
CREATE TABLE tipcase_followups (
  followup_id INTEGER PRIMARY KEY AUTOINCREMENT,
  request_id TEXT NOT NULL REFERENCES tipcase_requests (request_id),
  stage TEXT NOT NULL,
  prompt TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'sent',
  answered_option TEXT NOT NULL DEFAULT '',
  response TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE diary_feedback (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  content TEXT NOT NULL,
  feedback_type TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)sql",
    // 3: the diary (entries with the service's category reading and their folder), the user's
    // diary folders, and to-dos.
    R"sql(
CREATE TABLE diary_entries (
  diary_id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  title TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL,
  mood TEXT NOT NULL DEFAULT '',
  tags TEXT NOT NULL DEFAULT '',
  image_url TEXT NOT NULL DEFAULT '',
  ai_category TEXT NOT NULL DEFAULT '',
  ai_category_key TEXT NOT NULL DEFAULT '',
  folder_id TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX diary_entries_by_user ON diary_entries (moru_id, created_at);
CREATE TABLE diary_folders (
  folder_id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '',
  icon TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE todos (
  todo_id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  title TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '',
  group_name TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'pending',
  created_at TEXT NOT NULL
);
)sql",
    // 4: the ledger: one row per income or expense, the amount in whole fen.
    R"sql(
CREATE TABLE ledger_records (
  record_id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  direction TEXT NOT NULL,
  amount_fen INTEGER NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  merchant TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  payment_method TEXT NOT NULL DEFAULT '',
  trans_time TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX ledger_records_by_user ON ledger_records (moru_id, trans_time);
)sql",
    // 5: the operators' community posts with who read them, and the in-app letters to users.
    R"sql(
CREATE TABLE community_posts (
  post_id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '',
  post_type TEXT NOT NULL DEFAULT '',
  author TEXT NOT NULL DEFAULT '',
  is_pinned INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE community_reads (
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  post_id INTEGER NOT NULL REFERENCES community_posts (post_id),
  PRIMARY KEY (moru_id, post_id)
);
CREATE TABLE user_letters (
  message_id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  type TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '',
  is_read INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX user_letters_by_user ON user_letters (moru_id, message_id);
INSERT INTO community_posts (title, summary, content, post_type, author, is_pinned, created_at) VALUES
  ('欢迎来到禾沃空间', '社群动态由运营团队发布，只读浏览。',
   '<p>这里会发布版本更新、活动和使用小贴士。</p><p>有想法可以去「意见反馈」告诉我们。</p>',
   '官方动态', '禾沃空间', 1, '2025-06-01 09:00:00'),
  ('截屏记日记怎么用', '',
   '<h3>三步记下屏幕上的一刻</h3><ul><li>双击闪控球截屏</li><li>看一眼认出来的文字</li><li>存进手记</li></ul>',
   '使用小贴士', '禾沃空间', 0, '2025-06-05 20:30:00');
)sql",
    // 6: drift bottles: the bottles with their options, the votes (one per user and bottle, with
    // the optional opinion) and the likes of opinions.
    R"sql(
CREATE TABLE drift_bottles (
  bottle_id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'open',
  source TEXT NOT NULL DEFAULT 'user',
  ai_options INTEGER NOT NULL DEFAULT 0,
  expire_at TEXT NOT NULL,
  closed_at TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE drift_options (
  option_id INTEGER PRIMARY KEY AUTOINCREMENT,
  bottle_id INTEGER NOT NULL REFERENCES drift_bottles (bottle_id) ON DELETE CASCADE,
  text TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE drift_votes (
  vote_id INTEGER PRIMARY KEY AUTOINCREMENT,
  bottle_id INTEGER NOT NULL REFERENCES drift_bottles (bottle_id) ON DELETE CASCADE,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  option_id INTEGER NOT NULL REFERENCES drift_options (option_id) ON DELETE CASCADE,
  opinion TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  UNIQUE (bottle_id, moru_id)
);
CREATE TABLE drift_likes (
  vote_id INTEGER NOT NULL REFERENCES drift_votes (vote_id) ON DELETE CASCADE,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  PRIMARY KEY (vote_id, moru_id)
);
)sql",
    // 7: points-mall exchanges, activity sign-ups, harbour messages and volunteer applications.
    R"sql(
CREATE TABLE mall_exchanges (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  product_id TEXT NOT NULL,
  points INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE activity_signups (
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  activity_id TEXT NOT NULL,
  name TEXT NOT NULL,
  contact TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  PRIMARY KEY (moru_id, activity_id)
);
CREATE TABLE harbor_messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  content TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE volunteer_applications (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  moru_id INTEGER NOT NULL REFERENCES users (moru_id),
  category TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)sql",
};

class Statement {
public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail("prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(std::initializer_list<QVariant> values) {
    int index = 1;
    for (const QVariant& v : values) {
      int rc = SQLITE_OK;
      if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
      } else {
        switch (v.metaType().id()) {
          case QMetaType::Bool:
          case QMetaType::Int:
          case QMetaType::UInt:
          case QMetaType::LongLong:
          case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
            break;
          case QMetaType::Double:
            rc = sqlite3_bind_double(stmt_, index, v.toDouble());
            break;
          case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
          }
          default: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
          }
        }
      }
      if (rc != SQLITE_OK) fail("bind");
      ++index;
    }
  }

  // True while there is a row to read.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("step");
  }

  Row row() const {
    const int n = sqlite3_column_count(stmt_);
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
          values.emplace_back(static_cast<qint64>(sqlite3_column_int64(stmt_, i)));
          break;
        case SQLITE_FLOAT:
          values.emplace_back(sqlite3_column_double(stmt_, i));
          break;
        case SQLITE_TEXT:
          values.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                                sqlite3_column_bytes(stmt_, i)));
          break;
        case SQLITE_BLOB:
          values.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                         sqlite3_column_bytes(stmt_, i)));
          break;
        default:
          values.emplace_back();
      }
    }
    return Row(std::move(values));
  }

private:
  [[noreturn]] void fail(const char* step) const {
    throw DatabaseError(std::string("sqlite ") + step + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

Database::Database(const QString& path) {
  const QByteArray file = path.toUtf8();
  if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open " + file.toStdString() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 2000);
  exec("PRAGMA foreign_keys = ON");
  migrate();
}

Database::~Database() { sqlite3_close(db_); }

qint64 Database::exec(const char* sql, std::initializer_list<QVariant> values) {
  Statement s(db_, sql);
  s.bind(values);
  while (s.step()) {
  }
  return sqlite3_changes64(db_);
}

std::vector<Row> Database::query(const char* sql, std::initializer_list<QVariant> values) {
  Statement s(db_, sql);
  s.bind(values);
  std::vector<Row> rows;
  while (s.step()) rows.push_back(s.row());
  return rows;
}

std::optional<Row> Database::one(const char* sql, std::initializer_list<QVariant> values) {
  Statement s(db_, sql);
  s.bind(values);
  if (!s.step()) return std::nullopt;
  return s.row();
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::schemaVersion() { return static_cast<int>(one("PRAGMA user_version")->integer(0)); }

void Database::migrate() {
  const int target = static_cast<int>(std::size(kMigrations));
  for (int version = schemaVersion(); version < target; ++version) {
    // Each step and its version number commit together, so a failed step leaves the file as it was.
    const std::string script = std::string("BEGIN;\n") + kMigrations[version] +
                               "\nPRAGMA user_version = " + std::to_string(version + 1) + ";\nCOMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw DatabaseError("migration " + std::to_string(version + 1) + " failed: " + message);
    }
  }
}

}  // namespace halvo::standin
