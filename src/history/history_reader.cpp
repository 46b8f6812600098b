/*
 * Reads the keyword history back out: one keyword's records across runs, a source's latest run,
 * and a run's changes against earlier asks of the same word. Word ids become texts through a
 * per-call WordTexts cache, and packed figures become cells and numbers through figure_codec. Each
 * query is stepped to its end, and the first SQLite failure or undecodable blob ends the call with
 * that fault.
 */
#include "history/history_reader.h"

#include <map>
#include <unordered_map>

#include "history/figure_codec.h"

namespace yanzhou {

namespace {

// Texts of interned words by id, read once each.
class WordTexts {
 public:
  explicit WordTexts(HistoryDatabase& database) : find_(database, "SELECT text FROM word WHERE id = ?1") {}

  // An id that no word row holds reads as the empty text, and that result is cached too, so each
  // id costs at most one look-up per reader.
  Result<std::string, HistoryFailure> text(std::int64_t id) {
    if (auto known = texts_.find(id); known != texts_.end()) return known->second;
    find_.bind(1, id);
    Result<bool, HistoryFailure> row = find_.step();
    if (!row) return row.fault();
    std::string text = *row ? std::string(find_.text(0)) : std::string();
    // reset() also clears the binding, so every look-up binds its own id afresh.
    find_.reset();
    texts_.emplace(id, text);
    return text;
  }

 private:
  HistoryStatement find_;
  std::unordered_map<std::int64_t, std::string> texts_;
};

// The cells and numbers of a packed record.
Result<void, HistoryFailure> unpack(std::string_view blob, WordTexts& words, std::vector<std::string>& cells,
                                    std::vector<std::optional<double>>& values) {
  // Appends one cell and one value per stored figure, so cells and values keep the same length and
  // the same index. Only number figures get a value: "12.5%" gives the cell "12.5%" and the value
  // 12.5, while a text or empty cell gives no value.
  const std::optional<std::vector<StoredFigure>> figures = decode_figures(blob);
  if (!figures) return Fault<HistoryFailure>{HistoryFailure::not_history, "a record's figures"};
  for (const StoredFigure& figure : *figures) {
    switch (figure.kind) {
      case StoredFigure::Kind::empty:
        cells.emplace_back();
        values.emplace_back();
        break;
      case StoredFigure::Kind::number:
        cells.push_back(number_text(figure.number));
        values.emplace_back(number_value(figure.number));
        break;
      case StoredFigure::Kind::text: {
        Result<std::string, HistoryFailure> text = words.text(static_cast<std::int64_t>(figure.text_id));
        if (!text) return text.fault();
        cells.push_back(std::move(*text));
        values.emplace_back();
        break;
      }
    }
  }
  return {};
}

std::optional<double> figure_value(std::string_view blob, std::size_t figure) {
  const std::optional<std::vector<StoredFigure>> figures = decode_figures(blob);
  // A figure index past the record's end, a text cell or an empty cell all give no number, so the
  // comparison sees a missing value rather than a failure.
  if (!figures || figure >= figures->size() || (*figures)[figure].kind != StoredFigure::Kind::number)
    return std::nullopt;
  return number_value((*figures)[figure].number);
}

using RecordsOfAsk =
    std::map<std::pair<std::int64_t, std::int64_t>, std::optional<double>>;  // (keyword, item)

Result<RecordsOfAsk, HistoryFailure> records_of_ask(HistoryStatement& records, std::int64_t ask,
                                                    std::size_t figure) {
  RecordsOfAsk found;
  records.bind(1, ask);
  for (;;) {
    Result<bool, HistoryFailure> row = records.step();
    if (!row) return row.fault();
    if (!*row) break;
    // The map is keyed by (keyword, item). When rows of the same pair differ only by copy, emplace
    // leaves the existing key alone, so the first row stepped is the one kept.
    found.emplace(std::pair(records.integer(0), records.integer(1)), figure_value(records.blob(2), figure));
  }
  records.reset();
  return found;
}

// Before 200 and after 250 gives risen and 25 percent. With before 0, the change is set but no
// percent. With either value missing, only the two values are set.
ChangeRow compared(std::optional<double> before, std::optional<double> after) {
  ChangeRow row;
  row.before = before;
  row.after = after;
  if (before && after) {
    row.change = *after > *before   ? HistoryChange::risen
                 : *after < *before ? HistoryChange::fallen
                                    : HistoryChange::same;
    if (*before != 0) row.percent = (*after - *before) / *before * 100.0;
  }
  return row;
}

}  // namespace

Result<std::vector<HistoryEntry>, HistoryFailure> keyword_history(HistoryDatabase& database,
                                                                  HistorySource source,
                                                                  std::string_view keyword) {
  HistoryStatement find(database, "SELECT id FROM word WHERE text = ?1");
  Result<bool, HistoryFailure> found = find.bind(1, keyword).step();
  if (!found) return found.fault();
  // A keyword that was never stored has no word row, so its history is empty rather than a
  // failure.
  if (!*found) return std::vector<HistoryEntry>();
  const std::int64_t keyword_id = find.integer(0);
  // The asks that hold the keyword, each looked into for its records.
  HistoryStatement query(
      database,
      "SELECT run.id, run.day, run.period, run.start_date, run.end_date, run.device, run.account,"
      " ask.asked, record.item, record.figures"
      " FROM seen CROSS JOIN ask ON ask.asked = seen.asked AND ask.id >= seen.since"
      "  AND ask.id < IFNULL(seen.until, 9223372036854775807)"
      " CROSS JOIN run ON run.id = ask.run"
      " CROSS JOIN record ON record.ask = ask.id AND record.keyword = seen.keyword"
      " WHERE seen.keyword = ?1 AND run.source = ?2 ORDER BY run.day, run.id, ask.id, record.item");
  // SQLite keeps the tables of a CROSS JOIN in the written order, so the keyword's seen stretches
  // drive the look-ups. Each stretch yields the asks of its word from since up to, but not
  // including, until; an open stretch runs to the largest rowid.
  query.bind(1, keyword_id).bind(2, static_cast<std::int64_t>(source));
  WordTexts words(database);
  std::vector<HistoryEntry> entries;
  for (;;) {
    Result<bool, HistoryFailure> row = query.step();
    if (!row) return row.fault();
    if (!*row) break;
    HistoryEntry& entry = entries.emplace_back();
    entry.run = query.integer(0);
    entry.day = query.text(1);
    entry.period = query.text(2);
    entry.start_date = query.text(3);
    entry.end_date = query.text(4);
    entry.device = query.text(5);
    entry.account = query.text(6);
    Result<std::string, HistoryFailure> asked = words.text(query.integer(7));
    if (!asked) return asked.fault();
    entry.asked = std::move(*asked);
    Result<std::string, HistoryFailure> item = words.text(query.integer(8));
    if (!item) return item.fault();
    entry.item = std::move(*item);
    if (auto unpacked = unpack(query.blob(9), words, entry.cells, entry.values); !unpacked)
      return unpacked.fault();
  }
  return entries;
}

Result<std::optional<std::int64_t>, HistoryFailure> last_run(HistoryDatabase& database,
                                                             HistorySource source) {
  HistoryStatement query(database, "SELECT MAX(id) FROM run WHERE source = ?1");
  query.bind(1, static_cast<std::int64_t>(source));
  Result<bool, HistoryFailure> row = query.step();
  if (!row) return row.fault();
  // MAX over no rows still returns one row whose value is NULL, which here means the source has no
  // run yet.
  if (!*row || query.is_null(0)) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(query.integer(0));
}

Result<std::vector<ChangeRow>, HistoryFailure> run_changes(HistoryDatabase& database, std::int64_t run,
                                                           std::size_t figure) {
  // For each ask of the run, in ask order, the subquery finds the ask of the same word in the
  // latest earlier run of the same source, period and device. When that run asked the word more
  // than once, its last ask is taken.
  HistoryStatement asks(
      database,
      "SELECT ask.id, ask.asked, (SELECT earlier.id FROM ask AS earlier"
      "  JOIN run AS before ON before.id = earlier.run"
      "  WHERE earlier.asked = ask.asked AND before.id < run.id AND before.source = run.source"
      "  AND before.period = run.period AND before.device = run.device"
      "  ORDER BY before.id DESC, earlier.id DESC LIMIT 1)"
      " FROM ask JOIN run ON run.id = ask.run WHERE ask.run = ?1 ORDER BY ask.id");
  HistoryStatement records(database, "SELECT keyword, item, figures FROM record WHERE ask = ?1");
  WordTexts words(database);
  std::vector<ChangeRow> changes;
  asks.bind(1, run);
  for (;;) {
    Result<bool, HistoryFailure> row = asks.step();
    if (!row) return row.fault();
    if (!*row) break;
    if (asks.is_null(2)) continue;  // asked for the first time
    const std::int64_t now_ask = asks.integer(0), before_ask = asks.integer(2);
    Result<std::string, HistoryFailure> asked = words.text(asks.integer(1));
    if (!asked) return asked.fault();
    // Both asks go through the one records statement, and records_of_ask resets it after each
    // call, so the second bind starts afresh.
    Result<RecordsOfAsk, HistoryFailure> now = records_of_ask(records, now_ask, figure);
    if (!now) return now.fault();
    Result<RecordsOfAsk, HistoryFailure> before = records_of_ask(records, before_ask, figure);
    if (!before) return before.fault();
    // add turns the pair's word ids back into keyword and item texts and stamps the asked word on
    // the row before keeping it.
    auto add = [&](const std::pair<std::int64_t, std::int64_t>& key,
                   ChangeRow row_made) -> Result<void, HistoryFailure> {
      Result<std::string, HistoryFailure> keyword = words.text(key.first);
      if (!keyword) return keyword.fault();
      Result<std::string, HistoryFailure> item = words.text(key.second);
      if (!item) return item.fault();
      row_made.keyword = std::move(*keyword);
      row_made.item = std::move(*item);
      row_made.asked = *asked;
      changes.push_back(std::move(row_made));
      return {};
    };
    // Pairs found in both asks are compared, and a pair found only in the current ask is added
    // with its new value. For example, before {A:10, B:5} and now {A:12, C:3} gives A risen 20
    // percent and C added, and the second loop then adds B as gone.
    for (const auto& [key, value] : *now) {
      auto earlier = before->find(key);
      ChangeRow made = earlier == before->end() ? ChangeRow{} : compared(earlier->second, value);
      if (earlier == before->end()) made.change = HistoryChange::added, made.after = value;
      if (auto done = add(key, std::move(made)); !done) return done.fault();
    }
    for (const auto& [key, value] : *before) {
      if (now->count(key)) continue;
      ChangeRow made;
      made.change = HistoryChange::gone;
      made.before = value;
      if (auto done = add(key, std::move(made)); !done) return done.fault();
    }
  }
  return changes;
}

}  // namespace yanzhou
