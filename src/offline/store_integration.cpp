#include "offline/store_integration.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/numbers.h"
#include "base/text.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "offline/biff_reader_process.h"
#include "offline/duplicate_files.h"
#include "offline/sheet_pipeline.h"
#include "offline/workbook_reader.h"
#include "sessions/usage_ping.h"
#include "tables/columns/integration.h"
#include "tables/sliced_pass.h"

namespace yanzhou {
namespace {

constexpr std::size_t kColumnA = 0, kColumnG = 6, kColumnJ = 9, kColumnK = 10, kColumnL = 11, kColumnM = 12;

// One keyword's running figures, written back to its row as texts. The row is kept by identity: the
// seller may sort or delete rows between two files.
struct Totals {
  RowId row;
  double visitors, buyers, items, amount;
};

// Trimmed keyword → its figures, looked up once for every row of every sheet: open addressing over one
// small array of hashes and places, so a lookup mostly reads one slot and one entry. A keyword is looked
// up by its text where it stands in the sheet; a string is made only for a new one.
class KeywordTotals {
 public:
  struct Entry {
    std::string keyword;
    Totals totals;
  };

  Totals* find(std::string_view keyword, std::size_t hash) {
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Slot& slot = slots_[at];
      if (slot.entry == 0) return nullptr;
      Entry& entry = entries_[slot.entry - 1];
      if (slot.hash == hash && entry.keyword == keyword) return &entry.totals;
    }
  }
  void add(std::string_view keyword, std::size_t hash, const Totals& totals) {
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    entries_.push_back({std::string(keyword), totals});
    place(hash, entries_.size());
  }

  // For fetching ahead: where a find() of `hash` begins, and the entry it most likely gives (the first of
  // that hash, its keyword not compared).
  const void* first_slot(std::size_t hash) const { return &slots_[hash & mask()]; }
  const Entry* likely(std::size_t hash) const {
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Slot& slot = slots_[at];
      if (slot.entry == 0) return nullptr;
      if (slot.hash == hash) return &entries_[slot.entry - 1];
    }
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::size_t entry = 0;  // its place in entries_ plus one; 0: empty
  };
  std::size_t mask() const { return slots_.size() - 1; }
  void place(std::size_t hash, std::size_t entry) {
    std::size_t at = hash & mask();
    while (slots_[at].entry != 0) at = (at + 1) & mask();
    slots_[at] = {hash, entry};
  }
  void grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, 2 * slots_.size())));
    for (const Slot& slot : old)
      if (slot.entry != 0) place(slot.hash, slot.entry);
  }

  std::vector<Slot> slots_ = std::vector<Slot>(64);  // a power of two, at most half full
  std::vector<Entry> entries_;
};

// The keywords of a slice's rows, in order, with each row's lookup fetched into the cache over the rows
// before it. A lookup misses the cache at every step (the slot, the entry, the keyword's bytes, the
// table's row, that row's cells), each step waiting for the one before; the steps of later rows are
// fetched meanwhile, a step further each row. The merging thread takes some 40 % less time so.
class SliceKeywords {
 public:
  SliceKeywords(const Sheet& sheet, const KeywordTotals& index, const ResultTable::Locked& table,
                std::size_t first, std::size_t last)
      : sheet_(sheet), index_(index), table_(table), last_(last) {
    for (std::size_t r = first; r <= std::min(last, first + kSlotAhead - 1); ++r) begin(r);
  }

  struct Keyword {
    std::string_view trimmed;
    std::size_t hash;
  };

  // Row `r`'s keyword (asked for row after row from the first), the later rows fetched a step further.
  Keyword at(std::size_t r) {
    if (r + kSlotAhead <= last_) begin(r + kSlotAhead);
    if (r + kEntryAhead <= last_) {
      if (const KeywordTotals::Entry* entry = index_.likely(hashes_[(r + kEntryAhead) % kRing])) {
        fetch(entry);
        fetch(&entry->totals);
      }
    }
    if (r + kRowAhead <= last_) {
      if (const KeywordTotals::Entry* entry = index_.likely(hashes_[(r + kRowAhead) % kRing])) {
        fetch(entry->keyword.data());
        if (const ResultTable::Row* row = table_row(*entry)) fetch(row);
      }
    }
    if (r + 1 <= last_) {
      if (const KeywordTotals::Entry* entry = index_.likely(hashes_[(r + 1) % kRing]))
        if (const ResultTable::Row* row = table_row(*entry)) fetch(row->cells.bytes());
    }
    return {keywords_[r % kRing], hashes_[r % kRing]};
  }

 private:
  static constexpr std::size_t kSlotAhead = 12, kEntryAhead = 6, kRowAhead = 3, kRing = 16;
  static_assert(kSlotAhead < kRing);

  static void fetch(const void* address) {
    if (address) __builtin_prefetch(address);
  }
  void begin(std::size_t r) {
    keywords_[r % kRing] = trim_blanks(sheet_.cell(r, kColumnA));
    hashes_[r % kRing] = std::hash<std::string_view>{}(keywords_[r % kRing]);
    fetch(index_.first_slot(hashes_[r % kRing]));
  }
  const ResultTable::Row* table_row(const KeywordTotals::Entry& entry) const {
    const int row = table_.row_of(entry.totals.row);
    return row < 0 ? nullptr : &table_.all_rows()[static_cast<std::size_t>(row)];
  }

  const Sheet& sheet_;
  const KeywordTotals& index_;
  const ResultTable::Locked& table_;
  const std::size_t last_;
  std::string_view keywords_[kRing];
  std::size_t hashes_[kRing] = {};
};

std::string rate_text(double buyers, double visitors) {
  // No visitors: no rate can be worked out, and 0 is what a seller reads as "none".
  if (visitors == 0) return "0";
  return format_real(round_to(buyers / visitors * 100, 2));
}

}  // namespace

std::vector<std::string> report_files(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code type_error;
    if (!entry.is_regular_file(type_error)) continue;
    std::string name = entry.path().filename().string();
    const std::string_view view(name);
    const bool xls = view.size() > 4 && ascii_iequals(view.substr(view.size() - 4), ".xls");
    const bool xlsx = view.size() > 5 && ascii_iequals(view.substr(view.size() - 5), ".xlsx");
    if (xls || xlsx) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

IntegrationResult integrate_reports(ResultTable& table, const std::vector<std::string>& files,
                                    const std::function<void(std::size_t file, std::size_t count)>& progress,
                                    const std::function<bool()>& stopped) {
  IntegrationResult result;
  table.delete_all_rows();
  KeywordTotals index;
  // The next files are read while this one is merged; a stop ends a reader's wait, not only the loop.
  SheetPipeline pipeline(files, [&stopped](const std::string& path, BiffReaderProcess* reader) {
    if (reader) reader->stop_when(stopped);
    return read_first_sheet(path, reader);
  });
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (stopped && stopped()) break;
    if (progress) progress(f + 1, files.size());
    SheetResult sheet = pipeline.take(f);
    if (stopped && stopped()) break;  // this file is left unread, not named
    if (!sheet) {
      result.unreadable.push_back({files[f], sheet.fault().kind});
      continue;
    }
    ++result.files_read;
    // A slice of the sheet's rows under each lock: the window reads the table meanwhile.
    for (std::size_t slice = 6; slice <= sheet->used_rows; slice += kSliceRows) {
      ResultTable::Locked locked = table.lock_after_waiters();
      const std::size_t last = std::min(sheet->used_rows, slice + kSliceRows - 1);
      SliceKeywords keywords(*sheet, index, locked, slice, last);
      for (std::size_t r = slice; r <= last; ++r) {
        const std::string& keyword = sheet->cell(r, kColumnA);
        const std::string& visitors = sheet->cell(r, kColumnG);
        const std::string& buyers = sheet->cell(r, kColumnJ);
        const std::string& items = sheet->cell(r, kColumnK);
        const std::string& amount = sheet->cell(r, kColumnL);
        const auto [trimmed, hash] = keywords.at(r);
        Totals* const found = index.find(trimmed, hash);
        if (!found) {
          namespace c = columns::integration;
          std::vector<std::string> row(c::kCount);
          row[c::kKeyword] = keyword;
          row[c::kVisitors] = visitors;
          row[c::kBuyers] = buyers;
          row[c::kItems] = items;
          row[c::kAmount] = amount;
          row[c::kConversion] = sheet->cell(r, kColumnM);
          int appended = locked.append_numbered_row(std::move(row));
          index.add(trimmed, hash,
                    {locked.row_id(appended), read_number(visitors), read_number(buyers), read_number(items),
                     read_number(amount)});
          continue;
        }
        Totals& totals = *found;
        int row = locked.row_of(totals.row);
        if (row < 0) continue;  // the seller deleted it: gone for this run
        totals.visitors += read_number(visitors);
        totals.buyers += read_number(buyers);
        totals.items += read_number(items);
        totals.amount += read_number(amount);
        namespace c = columns::integration;
        static_assert(c::kBuyers == c::kVisitors + 1 && c::kItems == c::kVisitors + 2 &&
                      c::kAmount == c::kVisitors + 3 && c::kConversion == c::kVisitors + 4);
        const std::array<std::string, 5> sums = {format_real(totals.visitors), format_real(totals.buyers),
                                                 format_real(totals.items), format_real(totals.amount),
                                                 rate_text(totals.buyers, totals.visitors)};
        const std::array<std::string_view, 5> texts = {sums[0], sums[1], sums[2], sums[3], sums[4]};
        locked.set_cell_texts(row, c::kVisitors, texts);
      }
    }
  }
  result.reader_starts = pipeline.reader_starts();
  return result;
}

IntegrationResult integrate_folder(ResultTable& table, const std::string& folder,
                                   const std::function<void(std::size_t file, std::size_t count)>& progress,
                                   const std::function<bool()>& stopped) {
  DistinctFiles files = distinct_files(report_files(folder));
  IntegrationResult result = integrate_reports(table, files.kept, progress, stopped);
  result.duplicates = std::move(files.duplicates);
  return result;
}

std::string integration_closing_message(const IntegrationResult& result) {
  std::string message;
  if (!result.unreadable.empty()) {
    message = "以下文件无法读取，已跳过：";
    for (const UnreadableFile& file : result.unreadable)
      message += "\r\n" + std::filesystem::path(file.path).filename().string() + "（" +
                 sheet_failure_text({file.failure, file.path}) + "）";
  }
  if (!result.duplicates.empty()) {
    if (!message.empty()) message += "\r\n";
    message += "内容重复，已跳过：";
    for (const std::string& file : result.duplicates)
      message += "\r\n" + std::filesystem::path(file).filename().string();
  }
  return message;
}

void start_store_integration(WindowModel& window, JobControl& jobs, const ServiceConfig& config) {
  jobs.start_job(JobKind::integration, window, [&window, &jobs, config] {
    usage_ping(config, CounterId::integration);
    std::lock_guard lock(jobs.lock_of(JobKind::integration));
    std::optional<std::string> folder = window.choose_folder("请选择");
    if (!folder) return;  // cancelled: nothing changes
    window.set_text(controls::shell::kStatusLabel, "正在初始化程序");
    DistinctFiles files = distinct_files(report_files(*folder));
    window.set_text(controls::shell::kStatusLabel, "程序初始化完毕");
    IntegrationResult result = integrate_reports(
        window.table(controls::integration::kTable), files.kept,
        [&](std::size_t file, std::size_t count) {
          jobs.progress(JobKind::integration).set_total(count);
          jobs.progress(JobKind::integration).set_done(file - 1);  // this file is being read
          window.set_text(controls::shell::kStatusLabel,
                          "正在整合数据" + std::to_string(file) + "\\" + std::to_string(count));
        },
        [&] { return jobs.stop_marker_raised() || jobs.exiting(); });
    result.duplicates = std::move(files.duplicates);
    if (!jobs.stop_marker_raised()) jobs.progress(JobKind::integration).set_done(files.kept.size());
    window.set_text(controls::shell::kStatusLabel, "数据整合完毕");
    if (std::string message = integration_closing_message(result); !message.empty())
      window.show_message(message);
  });
}

}  // namespace yanzhou
