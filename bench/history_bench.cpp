// The keyword history's costs on a year of daily runs:
//   history_bench FILE [DAYS] [ASKED] [ROWS]
// writes DAYS daily market runs (default 365) of ASKED asked keywords (30) of ROWS related words each (913,
// about ten million records in all) into the new database FILE, words drawn from a vocabulary that
// overlaps from day to day, then reports: the time a keyword of 1,000 records costs its run's thread (its
// rows kept, then handed to the recording's thread; the keyword before is committed by then, as it is
// while the run waits for its next reply) and the recording's thread (from the hand-over to the commit),
// the bytes per record on disk, the time to read one keyword's history, and the time to build the change
// table of a 10,000-keyword run against the one before it.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "history/history_database.h"
#include "history/history_reader.h"
#include "history/history_recording.h"
#include "history/history_writer.h"

using namespace yanzhou;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string day_text(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "2026-%02d-%02d", 1 + day / 31 % 12, 1 + day % 31);
  return (day >= 372 ? "2027" : "2026") + std::string(text + 4);
}

HistoryLayout market_layout() {
  HistoryLayout layout;
  for (int c = 2; c <= 10; ++c) layout.figure_columns.push_back(c);
  return layout;
}

// A market row as the collector makes it, its figures drawn for the day.
std::vector<std::string> market_row(const std::string& word, std::mt19937& random) {
  std::uniform_int_distribution<int> popularity(10, 200000), share(0, 10000);
  auto percent = [&] {
    return std::to_string(share(random) / 100) + "." + std::to_string(share(random) % 100) + "%";
  };
  return {"1",
          word,
          std::to_string(popularity(random)),
          std::to_string(popularity(random) / 3),
          percent(),
          percent(),
          std::to_string(popularity(random) * 7),
          "0." + std::to_string(share(random) % 100),
          percent(),
          "0.0" + std::to_string(share(random) % 100),
          std::to_string(share(random) % 100) + ".5"};
}

long long file_bytes(const std::string& path) {
  long long bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    struct stat status {};
    if (::stat((path + suffix).c_str(), &status) == 0) bytes += status.st_size;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: history_bench FILE [DAYS] [ASKED] [ROWS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int days = argc > 2 ? std::atoi(argv[2]) : 365;
  const int asked = argc > 3 ? std::atoi(argv[3]) : 30;
  const int rows = argc > 4 ? std::atoi(argv[4]) : 913;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  auto opened = HistoryDatabase::open(path);
  if (!opened) {
    std::fprintf(stderr, "%s\n", history_failure_text(opened.fault()).c_str());
    return 1;
  }
  HistoryDatabase& database = **opened;
  std::mt19937 random(7);
  const int vocabulary = asked * rows * 2;
  std::uniform_int_distribution<int> pick(0, vocabulary - 1);

  // A year of daily runs; each asked keyword's related words mostly those of the day before.
  std::vector<std::vector<int>> words(static_cast<std::size_t>(asked));
  for (auto& list : words)
    for (int r = 0; r < rows; ++r) list.push_back(pick(random));
  HistoryWords session_words;  // shared by the runs, as a window's KeywordHistory shares it
  long long records = 0;
  double run_seconds = 0, writer_seconds = 0;  // per 1,000 records
  long long keywords_timed = 0;
  const Clock::time_point writing = Clock::now();
  for (int day = 0; day < days; ++day) {
    auto connection = HistoryDatabase::open(path);  // a connection of its own, as each run has
    if (!connection) return 1;
    HistoryRecording recording(
        std::move(*connection),
        {HistorySource::market, day_text(day), "1", day_text(day), day_text(day), "0", "卖家"},
        market_layout(), &session_words);
    for (int a = 0; a < asked; ++a) {
      std::vector<std::vector<std::string>> made;
      for (int& word : words[static_cast<std::size_t>(a)]) {
        if (random() % 20 == 0) word = pick(random);  // a twentieth of the words change from day to day
        made.push_back(market_row("词" + std::to_string(word), random));
      }
      const Clock::time_point start = Clock::now();
      std::vector<std::vector<std::string>> kept;
      for (const std::vector<std::string>& row : made) kept.push_back(row);
      if (!recording.hand_over("问" + std::to_string(a), std::move(kept))) return 1;
      const Clock::time_point handed_over = Clock::now();
      if (!recording.finish()) return 1;
      const double per_thousand = 1000.0 / static_cast<double>(rows);
      run_seconds += std::chrono::duration<double>(handed_over - start).count() * per_thousand;
      writer_seconds += seconds_since(handed_over) * per_thousand;
      ++keywords_timed;
      records += rows;
    }
  }
  std::printf("wrote %lld records of %d days in %.1f s\n", records, days, seconds_since(writing));
  std::printf("recording a keyword of 1,000 records: %.3f ms of the run's thread, %.3f ms of the writer's\n",
              run_seconds * 1000.0 / static_cast<double>(keywords_timed),
              writer_seconds * 1000.0 / static_cast<double>(keywords_timed));
  database.execute("PRAGMA wal_checkpoint(TRUNCATE)");
  std::printf("on disk: %lld bytes, %.1f bytes per record\n", file_bytes(path),
              static_cast<double>(file_bytes(path)) / static_cast<double>(records));

  // One keyword's history, a word asked every day.
  const std::string word = "词" + std::to_string(words[0][0]);
  const Clock::time_point reading = Clock::now();
  auto history = keyword_history(database, HistorySource::market, word);
  if (!history) return 1;
  std::printf("history of one keyword: %zu points in %.1f ms\n", history->size(),
              seconds_since(reading) * 1000);

  // The change table of a 10,000-keyword run (the network perspective asks one record per keyword).
  HistoryLayout network;
  for (int c = 2; c < 30; ++c) network.figure_columns.push_back(c);
  for (int run = 0; run < 2; ++run) {
    HistoryWriter writer(
        database, {HistorySource::network, day_text(run), "", day_text(run), day_text(run), "", "卖家"},
        network, &session_words);
    for (int k = 0; k < 10000; ++k) {
      std::vector<std::string> row(30, std::to_string(pick(random)));
      row[1] = "网词" + std::to_string(k);
      if (!writer.record_keyword(row[1], std::vector<std::vector<std::string>>{row})) return 1;
    }
  }
  auto last = last_run(database, HistorySource::network);
  if (!last || !*last) return 1;
  const Clock::time_point changing = Clock::now();
  auto changes = run_changes(database, **last, 1);
  if (!changes) return 1;
  std::printf("change table of a 10,000-keyword run: %zu rows in %.1f ms\n", changes->size(),
              seconds_since(changing) * 1000);
  return 0;
}
