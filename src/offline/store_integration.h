#pragma once
// Store keyword integration: the .xls and .xlsx keyword reports of one folder merged into 整合列表框, one row
// per keyword (trimmed, exact bytes) with visitors, buyers, items and amount summed and the conversion rate
// recomputed for merged keywords. Files of the same content are merged once.

#include <functional>
#include <string>
#include <vector>

#include "offline/workbook_reader.h"
#include "tables/result_table.h"

namespace yanzhou {

class JobControl;
class WindowModel;
struct ServiceConfig;

// The .xls and .xlsx files of a folder (the extension in any letter case, subfolders not searched), in name
// order.
std::vector<std::string> report_files(const std::string& folder);

struct UnreadableFile {
  std::string path;
  SheetFailure failure;
};

struct IntegrationResult {
  std::vector<UnreadableFile> unreadable;  // named in the closing message
  std::vector<std::string> duplicates;     // files of a content merged already: named there too
  std::size_t files_read = 0;
  int reader_starts = 0;  // BIFF reader processes started: one per reading thread, and one after each crash
};

// Merges the files into the table (emptied first). `progress` hears the file number before each file;
// `stopped` is asked before each file and, while a workbook is read, by the reading threads (so it must be
// safe to call from any thread): it ends the wait for a BIFF reader at once.
IntegrationResult integrate_reports(ResultTable& table, const std::vector<std::string>& files,
                                    const std::function<void(std::size_t file, std::size_t count)>& progress,
                                    const std::function<bool()>& stopped);

// The report files of `folder`, each content once, merged as integrate_reports does; the files left out
// for their content are the result's duplicates.
IntegrationResult integrate_folder(ResultTable& table, const std::string& folder,
                                   const std::function<void(std::size_t file, std::size_t count)>& progress,
                                   const std::function<bool()>& stopped);

// The seller's closing message: the files that could not be read and those of a content already merged;
// empty when there are none.
std::string integration_closing_message(const IntegrationResult& result);

// The button 按钮1: the usage ping, then the run on a worker under the integration job lock.
void start_store_integration(WindowModel& window, JobControl& jobs, const ServiceConfig& config);

}  // namespace yanzhou
