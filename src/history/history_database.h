#pragma once
// The keyword history's database: one SQLite file in the user's data folder, WAL journal (a reader never
// waits for the writer), a busy time-out for a second program instance, and a schema version
// (PRAGMA user_version) moved forward by the migrations from the first version on. Every collected record
// is kept with its run (source, collection day, query, account) and its figures packed (figure_codec.h);
// keywords and texts are interned in one table of words.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace yanzhou {

enum class HistoryFailure {
  cannot_open,  // the file or its folder cannot be opened or made
  not_history,  // the file is no database, is damaged, or is one of a newer program
  read_only,    // the database cannot be written
  busy,         // another program holds it past the busy time-out
  failed,       // SQLite refused a statement
};
// The seller's text of a failure, for the one message that turns history off.
std::string history_failure_text(const Fault<HistoryFailure>& fault);

// The schema version this program writes.
inline constexpr int kHistorySchemaVersion = 1;

class HistoryDatabase {
 public:
  // Opens (or makes) the database at `path` and brings its schema to this program's version.
  static Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> open(const std::string& path);
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  sqlite3* handle() const { return db_; }
  // Runs statements that return no rows.
  Result<void, HistoryFailure> execute(const char* sql);
  // The rowid of the last row inserted through this connection.
  std::int64_t last_row_id() const;
  // Deletes every record, run and word (清空历史), and counts the clearing in `state`, so that a writer
  // holding word ids from before (this program's or another instance's) knows they are gone.
  Result<void, HistoryFailure> clear();
  // The failure of the last SQLite call, with SQLite's text.
  Fault<HistoryFailure> last_failure() const;

 private:
  explicit HistoryDatabase(sqlite3* db) : db_(db) {}
  Result<void, HistoryFailure> migrate();
  sqlite3* db_;
};

// A prepared statement, finalized when it ends.
class HistoryStatement {
 public:
  HistoryStatement(HistoryDatabase& database, const char* sql);
  ~HistoryStatement();
  HistoryStatement(const HistoryStatement&) = delete;
  HistoryStatement& operator=(const HistoryStatement&) = delete;

  bool prepared() const { return statement_ != nullptr; }
  HistoryStatement& bind(int index, std::int64_t value);
  HistoryStatement& bind(int index, std::string_view text);
  HistoryStatement& bind_blob(int index, std::string_view bytes);
  // Steps once: true with a row to read, false when done; a failure as SQLite reported it.
  Result<bool, HistoryFailure> step();
  // Steps to the end, for a statement that returns no rows, and resets it for the next binding.
  Result<void, HistoryFailure> run();
  void reset();
  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  std::string_view text(int column) const;
  std::string_view blob(int column) const;

 private:
  HistoryDatabase& database_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace yanzhou
