#include "history/history_writer.h"

#include "history/figure_codec.h"

namespace yanzhou {

HistoryWriter::HistoryWriter(HistoryDatabase& database, HistoryRun run, HistoryLayout layout)
    : database_(database),
      run_(std::move(run)),
      layout_(std::move(layout)),
      insert_word_(database, "INSERT OR IGNORE INTO word(text) VALUES(?1)"),
      find_word_(database, "SELECT id FROM word WHERE text = ?1"),
      insert_run_(database,
                  "INSERT INTO run(source, day, period, start_date, end_date, device, account)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
      insert_ask_(database, "INSERT INTO ask(run, asked, first_record, last_record) VALUES(?1, ?2, 0, -1)"),
      note_records_(database, "UPDATE ask SET first_record = ?2, last_record = ?3 WHERE id = ?1"),
      insert_record_(database, "INSERT INTO record(ask, keyword, item, figures) VALUES(?1, ?2, ?3, ?4)") {}

Result<std::int64_t, HistoryFailure> HistoryWriter::word_id(std::string_view text) {
  const std::string key(text);
  if (auto known = words_.find(key); known != words_.end()) return known->second;
  if (auto inserted = insert_word_.bind(1, text).run(); !inserted) return inserted.fault();
  find_word_.bind(1, text);
  Result<bool, HistoryFailure> row = find_word_.step();
  if (!row) return row.fault();
  if (!*row) return Fault<HistoryFailure>{HistoryFailure::failed, "word not kept"};
  const std::int64_t id = find_word_.integer(0);
  find_word_.reset();
  words_.emplace(key, id);
  return id;
}

Result<void, HistoryFailure> HistoryWriter::record_keyword(std::string_view asked,
                                                           std::span<const std::vector<std::string>> rows) {
  if (auto begun = database_.execute("BEGIN IMMEDIATE"); !begun) return begun.fault();
  const std::optional<std::int64_t> run_before = run_id_;
  Result<void, HistoryFailure> written = write_keyword(asked, rows);
  if (written) written = database_.execute("COMMIT");
  if (!written) {
    database_.execute("ROLLBACK");
    run_id_ = run_before;  // the run's own row went with the transaction
    words_.clear();        // and so may the words interned in it
  }
  return written;
}

Result<void, HistoryFailure> HistoryWriter::write_keyword(std::string_view asked,
                                                          std::span<const std::vector<std::string>> rows) {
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
  if (auto done = insert_ask_.bind(1, *run_id_).bind(2, *asked_id).run(); !done) return done.fault();
  const std::int64_t ask_id = database_.last_row_id();
  std::optional<Fault<HistoryFailure>> intern_failure;
  auto intern = [&](std::string_view text) -> std::uint64_t {
    Result<std::int64_t, HistoryFailure> id = word_id(text);
    if (!id) {
      intern_failure = id.fault();
      return 0;
    }
    return static_cast<std::uint64_t>(*id);
  };
  static const std::string kNone;
  std::optional<std::int64_t> first_record;
  std::int64_t last_record = -1;
  for (const std::vector<std::string>& row : rows) {
    auto cell = [&](int c) -> const std::string& {
      return c >= 0 && static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : kNone;
    };
    Result<std::int64_t, HistoryFailure> keyword = word_id(cell(layout_.keyword_column));
    if (!keyword) return keyword.fault();
    Result<std::int64_t, HistoryFailure> item = word_id(cell(layout_.item_column));
    if (!item) return item.fault();
    cells_.clear();
    for (int c : layout_.figure_columns) cells_.push_back(cell(c));
    figures_.clear();
    encode_figures(cells_, intern, figures_);
    if (intern_failure) return *intern_failure;
    if (auto done =
            insert_record_.bind(1, ask_id).bind(2, *keyword).bind(3, *item).bind_blob(4, figures_).run();
        !done)
      return done.fault();
    const std::int64_t record_id = database_.last_row_id();
    if (!first_record) first_record = record_id;
    last_record = record_id;
  }
  // The ask's records are the ids from its first to its last (none: an empty range).
  if (auto done = note_records_.bind(1, ask_id).bind(2, first_record.value_or(0)).bind(3, last_record).run();
      !done)
    return done.fault();
  return {};
}

}  // namespace yanzhou
