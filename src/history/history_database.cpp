#include "history/history_database.h"

#include <sqlite3.h>

#include <array>

namespace yanzhou {

namespace {

// How long a write waits for another program instance that holds the database.
constexpr int kBusyMilliseconds = 5000;

// The migrations: entry i brings a database of version i to version i + 1, in one transaction.
constexpr std::array<const char*, kHistorySchemaVersion> kMigrations = {
    // 1: words interned (the empty text is word 0, so that a record without an item stores no bytes for it);
    // a run per collector run; an ask per keyword asked in it; a record per row.
    "CREATE TABLE state(cleared INTEGER NOT NULL);"
    "INSERT INTO state(cleared) VALUES(0);"
    "CREATE TABLE word(id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE);"
    "INSERT INTO word(id, text) VALUES(0, '');"
    "CREATE TABLE run(id INTEGER PRIMARY KEY, source INTEGER NOT NULL, day TEXT NOT NULL,"
    " period TEXT NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, device TEXT NOT NULL,"
    " account TEXT NOT NULL);"
    "CREATE TABLE ask(id INTEGER PRIMARY KEY, run INTEGER NOT NULL, asked INTEGER NOT NULL);"
    "CREATE INDEX ask_by_word ON ask(asked);"
    "CREATE INDEX ask_by_run ON ask(run);"
    // A record lies with its ask's, ordered by keyword: an ask's transaction appends to the end of the table
    // (no page but the last few is written), and an ask's record of a keyword is one look-up. `copy` tells
    // apart rows of the same keyword and item in one ask.
    "CREATE TABLE record(ask INTEGER NOT NULL, keyword INTEGER NOT NULL, item INTEGER NOT NULL,"
    " copy INTEGER NOT NULL, figures BLOB NOT NULL, PRIMARY KEY(ask, keyword, item, copy)) WITHOUT ROWID;"
    // Where a keyword was found, for one keyword's history: the asks of `asked` from `since` on, up to
    // `until` (none: up to now), all hold it. An ask writes only what changed from the previous ask of the
    // same word: the stretches of the keywords that came, and the end of those of the keywords that went.
    "CREATE TABLE seen(keyword INTEGER NOT NULL, asked INTEGER NOT NULL, since INTEGER NOT NULL,"
    " until INTEGER, PRIMARY KEY(keyword, asked, since)) WITHOUT ROWID;",
};

HistoryFailure failure_of(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
      return HistoryFailure::cannot_open;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return HistoryFailure::not_history;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return HistoryFailure::read_only;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HistoryFailure::busy;
    default:
      return HistoryFailure::failed;
  }
}

}  // namespace

std::string history_failure_text(const Fault<HistoryFailure>& fault) {
  std::string text;
  switch (fault.kind) {
    case HistoryFailure::cannot_open:
      text = "关键词历史数据库无法打开";
      break;
    case HistoryFailure::not_history:
      text = "关键词历史数据库已损坏或不可识别";
      break;
    case HistoryFailure::read_only:
      text = "关键词历史数据库无法写入";
      break;
    case HistoryFailure::busy:
      text = "关键词历史数据库正被另一个程序占用";
      break;
    case HistoryFailure::failed:
      text = "关键词历史数据库出错";
      break;
  }
  text += "，本次运行不记录历史，采集照常进行";
  if (!fault.detail.empty()) text += "（" + fault.detail + "）";
  return text;
}

Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> HistoryDatabase::open(const std::string& path) {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    Fault<HistoryFailure> fault{failure_of(code), db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
    sqlite3_close(db);
    return fault;
  }
  std::unique_ptr<HistoryDatabase> database(new HistoryDatabase(db));
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  sqlite3_extended_result_codes(db, 1);
  // WAL with NORMAL sync: a commit survives the program's crash or kill; the file is never left damaged.
  if (auto set =
          database->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF; "
                            "PRAGMA cache_size=-65536; PRAGMA wal_autocheckpoint=16384;");
      !set)
    return set.fault();
  if (auto migrated = database->migrate(); !migrated) return migrated.fault();
  return database;
}

HistoryDatabase::~HistoryDatabase() {
  sqlite3_close(db_);
}

Result<void, HistoryFailure> HistoryDatabase::execute(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code == SQLITE_OK) return {};
  Fault<HistoryFailure> fault{failure_of(code), message ? message : sqlite3_errstr(code)};
  sqlite3_free(message);
  return fault;
}

std::int64_t HistoryDatabase::last_row_id() const {
  return sqlite3_last_insert_rowid(db_);
}

Fault<HistoryFailure> HistoryDatabase::last_failure() const {
  return {failure_of(sqlite3_extended_errcode(db_)), sqlite3_errmsg(db_)};
}

Result<void, HistoryFailure> HistoryDatabase::migrate() {
  HistoryStatement version(*this, "PRAGMA user_version");
  Result<bool, HistoryFailure> row = version.step();
  if (!row) return row.fault();
  const std::int64_t from = *row ? version.integer(0) : 0;
  version.reset();
  if (from > kHistorySchemaVersion)
    return Fault<HistoryFailure>{HistoryFailure::not_history, "schema version " + std::to_string(from)};
  for (std::int64_t v = from; v < kHistorySchemaVersion; ++v) {
    const std::string step = std::string("BEGIN IMMEDIATE;") + kMigrations[static_cast<std::size_t>(v)] +
                             "PRAGMA user_version=" + std::to_string(v + 1) + ";COMMIT;";
    if (auto done = execute(step.c_str()); !done) {
      execute("ROLLBACK");
      return done.fault();
    }
  }
  return {};
}

Result<void, HistoryFailure> HistoryDatabase::clear() {
  if (auto done = execute("BEGIN IMMEDIATE; DELETE FROM record; DELETE FROM seen; DELETE FROM ask;"
                          " DELETE FROM run; DELETE FROM word WHERE id <> 0;"
                          " UPDATE state SET cleared = cleared + 1; COMMIT;");
      !done) {
    execute("ROLLBACK");
    return done.fault();
  }
  return execute("PRAGMA wal_checkpoint(TRUNCATE); VACUUM;");
}

HistoryStatement::HistoryStatement(HistoryDatabase& database, const char* sql) : database_(database) {
  sqlite3_prepare_v3(database.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
}

HistoryStatement::~HistoryStatement() {
  sqlite3_finalize(statement_);
}

HistoryStatement& HistoryStatement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

HistoryStatement& HistoryStatement::bind(int index, std::string_view text) {
  sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

HistoryStatement& HistoryStatement::bind_blob(int index, std::string_view bytes) {
  // A zero-length blob still binds a blob, never NULL.
  sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Result<bool, HistoryFailure> HistoryStatement::step() {
  if (!statement_) return database_.last_failure();
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  Fault<HistoryFailure> fault = database_.last_failure();
  sqlite3_reset(statement_);
  return fault;
}

Result<void, HistoryFailure> HistoryStatement::run() {
  for (;;) {
    Result<bool, HistoryFailure> row = step();
    if (!row) return row.fault();
    if (!*row) break;
  }
  reset();
  return {};
}

void HistoryStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool HistoryStatement::is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t HistoryStatement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string_view HistoryStatement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string_view();
}

std::string_view HistoryStatement::blob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string_view();
}

}  // namespace yanzhou
