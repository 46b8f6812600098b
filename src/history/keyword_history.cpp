/*
 * Keeps the setting and the session's failure under one mutex and gives each run a fresh
 * connection wrapped in a HistoryRecording that shares words_. Once turn_off sets failed_,
 * enabled() stays false for the session even if the setting is turned on again, and only the first
 * call returns the failure's text.
 */
#include "history/keyword_history.h"

#include <filesystem>
#include <system_error>

namespace yanzhou {

KeywordHistory::KeywordHistory(std::string path, std::function<std::string()> today)
    : path_(std::move(path)), today_(std::move(today)) {}

bool KeywordHistory::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_ && !failed_;
}

void KeywordHistory::set_enabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> KeywordHistory::open() const {
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // The user's data folder is the user's alone.
  if (!folder.empty() && std::filesystem::create_directories(folder, ignored))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
  return HistoryDatabase::open(path_);
}

KeywordHistory::Start KeywordHistory::start(HistoryRun run, HistoryLayout layout) {
  if (!enabled()) return {};
  Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> opened = open();
  if (!opened) return {nullptr, turn_off(opened.fault())};
  return {std::make_unique<HistoryRecording>(std::move(*opened), std::move(run), std::move(layout), &words_),
          {}};
}

std::string KeywordHistory::turn_off(const Fault<HistoryFailure>& fault) {
  std::lock_guard lock(mutex_);
  failed_ = true;
  if (told_) return {};
  told_ = true;
  return history_failure_text(fault);
}

Result<void, HistoryFailure> KeywordHistory::clear() {
  Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> opened = open();
  if (!opened) return opened.fault();
  return (*opened)->clear();
}

}  // namespace yanzhou
