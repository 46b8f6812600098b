/*
 * Writes one asked keyword per transaction. record_keyword opens and closes the transaction, and
 * write_keyword reads the clearing number, adds the run row once, interns texts as word ids,
 * encodes the figures and sorts the records, then inserts the ask, its seen stretches and the
 * records. Word ids are looked up in the transaction's new_words_, then the shared HistoryWords
 * for the current clearing, then the word table. A failure rolls back and restores the run id, and
 * the shared cache gets new ids only after a commit.
 */
#include "history/history_writer.h"

#include <algorithm>

#include "history/figure_codec.h"

namespace yanzhou {

namespace {

// Builds one multi-row INSERT with `count` groups of five placeholders, so bind_next numbers
// record r's parameters 5·r + 1 to 5·r + 5; for count 3, the last record binds 11 to 15.
std::string insert_records_sql(std::size_t count) {
  std::string sql = "INSERT INTO record(ask, keyword, item, copy, figures) VALUES(?,?,?,?,?)";
  for (std::size_t r = 1; r < count; ++r) sql += ",(?,?,?,?,?)";
  return sql;
}

}  // namespace

HistoryWriter::HistoryWriter(HistoryDatabase& database, HistoryRun run, HistoryLayout layout,
                             HistoryWords* words)
    : database_(database),
      run_(std::move(run)),
      layout_(std::move(layout)),
      own_words_(words ? nullptr : std::make_unique<HistoryWords>()),
      words_(words ? *words : *own_words_),
      read_cleared_(database, "SELECT cleared FROM state"),
      find_word_(database, "SELECT id FROM word WHERE text = ?1"),
      insert_word_(database, "INSERT INTO word(text) VALUES(?1)"),
      insert_run_(database,
                  "INSERT INTO run(source, day, period, start_date, end_date, device, account)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
      insert_ask_(database, "INSERT INTO ask(run, asked) VALUES(?1, ?2)"),
      previous_ask_(database, "SELECT MAX(id) FROM ask WHERE asked = ?1 AND id < ?2"),
      previous_keywords_(database, "SELECT keyword FROM record WHERE ask = ?1"),
      begin_seen_(database, "INSERT INTO seen(keyword, asked, since) VALUES(?1, ?2, ?3)"),
      end_seen_(database, "UPDATE seen SET until = ?3 WHERE keyword = ?1 AND asked = ?2 AND until IS NULL"),
      insert_record_(database, insert_records_sql(1).c_str()),
      insert_records_(database, insert_records_sql(kRecordsAStatement).c_str()) {}

Result<std::int64_t, HistoryFailure> HistoryWriter::word_id(std::string_view text) {
  // An empty text, such as the cell of an item column of -1, maps to id 0 without touching the
  // word table.
  if (text.empty()) return 0;
  if (auto known = new_words_.find(text); known != new_words_.end()) return known->second;
  // The shared cache is asked under cleared_, just read in this transaction, so ids from before a
  // clearing are never reused.
  if (std::optional<std::int64_t> known = words_.find(cleared_, text)) return *known;
  // Looked up before it is inserted: most words of a run are in the database already.
  find_word_.bind(1, text);
  Result<bool, HistoryFailure> row = find_word_.step();
  if (!row) return row.fault();
  std::int64_t id = *row ? find_word_.integer(0) : 0;
  find_word_.reset();
  // A word not found is inserted and takes the new row id; either way it goes into new_words_, so
  // its later cells in this transaction skip the database.
  if (!*row) {
    if (auto inserted = insert_word_.bind(1, text).run(); !inserted) return inserted.fault();
    id = database_.last_row_id();
  }
  new_words_.emplace(text, id);
  return id;
}

Result<void, HistoryFailure> HistoryWriter::record_keyword(std::string_view asked,
                                                           std::span<const std::vector<std::string>> rows) {
  // BEGIN IMMEDIATE takes the write lock at once rather than at the first write, as other runs
  // write through connections of their own.
  if (auto begun = database_.execute("BEGIN IMMEDIATE"); !begun) return begun.fault();
  // Saved because a run row inserted in this transaction is undone by a rollback and must then be
  // inserted again with the next keyword.
  const std::optional<std::int64_t> run_before = run_id_;
  new_words_.clear();
  Result<void, HistoryFailure> written = write_keyword(asked, rows);
  if (written) written = database_.execute("COMMIT");
  if (!written) {
    database_.execute("ROLLBACK");
    run_id_ = run_before;  // the run's own row went with the transaction, and so did the new words
    return written;
  }
  words_.add(cleared_, new_words_);
  return written;
}

Result<void, HistoryFailure> HistoryWriter::write_keyword(std::string_view asked,
                                                          std::span<const std::vector<std::string>> rows) {
  // The word ids held from before hold only if the database was not cleared since.
  Result<bool, HistoryFailure> state = read_cleared_.step();
  if (!state) return state.fault();
  if (!*state) return Fault<HistoryFailure>{HistoryFailure::not_history, "no state"};
  cleared_ = read_cleared_.integer(0);
  read_cleared_.reset();
  // The run row is written with the first keyword, and again after a rollback; run_id_ then serves
  // every later ask.
  if (!run_id_) {
    insert_run_.bind(1, static_cast<std::int64_t>(run_.source))
        .bind(2, run_.day)
        .bind(3, run_.period)
        .bind(4, run_.start_date)
        .bind(5, run_.end_date)
        .bind(6, run_.device)
        .bind(7, run_.account);
    if (auto done = insert_run_.run(); !done) return done.fault();
    run_id_ = database_.last_row_id();
  }
  Result<std::int64_t, HistoryFailure> asked_id = word_id(asked);
  if (!asked_id) return asked_id.fault();

  std::optional<Fault<HistoryFailure>> intern_failure;
  // encode_figures takes plain ids, so a failed lookup is kept in intern_failure with 0 returned,
  // and is checked once the row is encoded.
  auto intern = [&](std::string_view text) -> std::uint64_t {
    Result<std::int64_t, HistoryFailure> id = word_id(text);
    if (!id) {
      intern_failure = id.fault();
      return 0;
    }
    return static_cast<std::uint64_t>(*id);
  };
  static const std::string kNone;
  records_.clear();
  figures_.clear();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string>& row = rows[r];
    auto cell = [&](int c) -> const std::string& {
      return c >= 0 && static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : kNone;
    };
    Record& record = records_.emplace_back();
    record.row = r;
    Result<std::int64_t, HistoryFailure> keyword = word_id(cell(layout_.keyword_column));
    if (!keyword) return keyword.fault();
    record.keyword = *keyword;
    Result<std::int64_t, HistoryFailure> item = word_id(cell(layout_.item_column));
    if (!item) return item.fault();
    record.item = *item;
    cells_.clear();
    for (int c : layout_.figure_columns) cells_.push_back(cell(c));
    record.figures_begin = figures_.size();
    encode_figures(cells_, intern, figures_);
    if (intern_failure) return *intern_failure;
    record.figures_end = figures_.size();
  }
  // In the table's order, so that the records are appended, not inserted between others.
  std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
    // row breaks ties, so repeats of one keyword and item keep their order among the rows.
    return std::tie(a.keyword, a.item, a.row) < std::tie(b.keyword, b.item, b.row);
  });

  // The ask is inserted before the records, which carry its id, and before note_seen, which looks
  // for earlier asks by id.
  if (auto done = insert_ask_.bind(1, *run_id_).bind(2, *asked_id).run(); !done) return done.fault();
  const std::int64_t ask_id = database_.last_row_id();
  if (auto noted = note_seen(*asked_id, ask_id); !noted) return noted.fault();
  // Many records a statement: a run of one statement costs about as much as the records it inserts.
  std::size_t next = 0;
  std::int64_t copy = 0;
  auto bind_next = [&](HistoryStatement& statement, int first) {
    const Record& record = records_[next];
    // copy counts repeats of one keyword and item within this ask: sorted records (7,3), (7,3),
    // (9,3) get copies 0, 1, 0.
    const bool again =
        next > 0 && records_[next - 1].keyword == record.keyword && records_[next - 1].item == record.item;
    copy = again ? copy + 1 : 0;
    statement.bind(first + 1, ask_id)
        .bind(first + 2, record.keyword)
        .bind(first + 3, record.item)
        .bind(first + 4, copy)
        .bind_blob(first + 5, std::string_view(figures_).substr(record.figures_begin,
                                                                record.figures_end - record.figures_begin));
    ++next;
  };
  // Full batches go through the 64-row statement and the rest one by one: 150 records take two
  // batch runs, then 22 single inserts.
  while (records_.size() - next >= kRecordsAStatement) {
    for (std::size_t r = 0; r < kRecordsAStatement; ++r) bind_next(insert_records_, static_cast<int>(r) * 5);
    if (auto done = insert_records_.run(); !done) return done.fault();
  }
  while (next < records_.size()) {
    bind_next(insert_record_, 0);
    if (auto done = insert_record_.run(); !done) return done.fault();
  }
  return {};
}

// The stretches of `seen` from the previous ask of the same word to this one: a keyword that came begins
// one, a keyword that went ends its own. Most of a daily run's keywords stay, so few rows are written.
Result<void, HistoryFailure> HistoryWriter::note_seen(std::int64_t asked_id, std::int64_t ask_id) {
  previous_.clear();
  previous_ask_.bind(1, asked_id).bind(2, ask_id);
  Result<bool, HistoryFailure> found = previous_ask_.step();
  if (!found) return found.fault();
  // MAX over no matching rows still yields one row with NULL, so a first ask of this word shows as
  // a null column.
  const bool first = !*found || previous_ask_.is_null(0);
  const std::int64_t previous = first ? 0 : previous_ask_.integer(0);
  previous_ask_.reset();
  if (!first) {
    previous_keywords_.bind(1, previous);
    for (;;) {
      Result<bool, HistoryFailure> row = previous_keywords_.step();
      if (!row) return row.fault();
      if (!*row) break;
      previous_.push_back(previous_keywords_.integer(0));
    }
    previous_keywords_.reset();
  }
  previous_.erase(std::unique(previous_.begin(), previous_.end()), previous_.end());  // in keyword order
  current_.clear();
  // records_ is sorted by keyword, so keeping a keyword only when it differs from the last kept
  // one leaves each keyword once, ascending.
  for (const Record& record : records_)
    if (current_.empty() || current_.back() != record.keyword) current_.push_back(record.keyword);
  auto was = previous_.begin();
  auto is = current_.begin();
  // Merges the two ascending lists. A keyword only in the previous ask has its open stretch closed
  // at this ask, and one only in this ask opens a stretch. Shared ones are left alone: previous
  // {2,5,8} and current {5,9} close 2 and 8 and open 9.
  while (was != previous_.end() || is != current_.end()) {
    if (is == current_.end() || (was != previous_.end() && *was < *is)) {
      if (auto done = end_seen_.bind(1, *was).bind(2, asked_id).bind(3, ask_id).run(); !done)
        return done.fault();
      ++was;
    } else if (was == previous_.end() || *is < *was) {
      if (auto done = begin_seen_.bind(1, *is).bind(2, asked_id).bind(3, ask_id).run(); !done)
        return done.fault();
      ++is;
    } else {
      ++was, ++is;
    }
  }
  return {};
}

}  // namespace yanzhou
