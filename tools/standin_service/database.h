// The stand-in's SQLite file. Every statement is fixed text with its values bound in order,
// never spliced in; the schema and its later changes are the migration list in database.cpp.
#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace halvo::standin {

class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One result row; columns in the order of the SELECT. Integers come back as qint64, texts as
// QString, blobs as QByteArray, NULL as an invalid QVariant.
class Row {
public:
  explicit Row(std::vector<QVariant> values) : values_(std::move(values)) {}
  QString text(size_t column) const { return values_.at(column).toString(); }
  qint64 integer(size_t column) const { return values_.at(column).toLongLong(); }
  QByteArray blob(size_t column) const { return values_.at(column).toByteArray(); }
  bool isNull(size_t column) const { return !values_.at(column).isValid(); }

private:
  std::vector<QVariant> values_;
};

class Database {
public:
  // Opens (or creates) the file and brings its schema up to date; throws DatabaseError.
  explicit Database(const QString& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement; returns the number of rows it changed.
  qint64 exec(const char* sql, std::initializer_list<QVariant> values = {});
  std::vector<Row> query(const char* sql, std::initializer_list<QVariant> values = {});
  std::optional<Row> one(const char* sql, std::initializer_list<QVariant> values = {});
  qint64 lastInsertId() const;

  // The schema version the file is at (the number of migrations applied).
  int schemaVersion();

private:
  void migrate();

  sqlite3* db_ = nullptr;
};

}  // namespace halvo::standin
