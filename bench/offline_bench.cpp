// The offline analyses on big inputs.
//   offline_bench integrate FOLDER [OUT]  merges the .xls and .xlsx reports of FOLDER, prints seconds and
//   keywords
//                                    (and writes the merged table as exported text to OUT)
//   offline_bench orders FILE [OUT]  sums up an order file, prints seconds and orders (and writes the
//                                    listed orders and the labels to OUT)
//   offline_bench make-orders FILE N writes an order file of N orders (GBK)
//   offline_bench read FILE          reads a workbook's first sheet, prints seconds and rows (or the error)
//   offline_bench make-false-starts FILE N  writes an order file of N orders whose cuts land on false starts
//   offline_bench make-html FILE N   writes an HTML-table ".xls" of N rows that closes no tag

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "base/charset.h"
#include "offline/order_statistics.h"
#include "offline/store_integration.h"
#include "offline/streamed_file.h"
#include "offline/text_file.h"
#include "offline/workbook_reader.h"
#include "tables/table_export.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Orders shaped like a store's export: 25 fields (the program reads four of them), quoted addresses and
// titles, about 240 bytes an order in GBK.
int make_orders(const std::string& path, long count) {
  static const char* const kStatuses[] = {"交易成功", "卖家已发货", "买家已付款", "交易关闭", "等待买家付款"};
  static const char* const kCarriers[] = {"中通快递", "圆通速递", "韵达快递", "顺丰速运"};
  std::mt19937 random(11);
  std::string text =
      "订单编号,买家会员名,买家支付宝账号,买家应付货款,买家应付邮费,买家支付积分,总金额,返点积分,"
      "买家实际支付金额,买家实际支付积分,订单状态,买家留言,收货人姓名,收货地址,运送方式,联系电话,联系手机,"
      "订单创建时间,订单付款时间,宝贝标题,宝贝种类,物流单号,物流公司,订单备注,宝贝总数量\r\n";
  for (long i = 0; i < count; ++i) {
    char amount_text[32];
    std::snprintf(amount_text, sizeof amount_text, "%.2f", static_cast<double>(random() % 100000) / 100.0);
    const std::string amount = amount_text;
    const std::string day =
        "2018-0" + std::to_string(1 + random() % 9) + "-" + std::to_string(10 + random() % 18);
    const std::string time = " " + std::to_string(10 + random() % 13) + ":" +
                             std::to_string(10 + random() % 50) + ":" + std::to_string(10 + random() % 50);
    text += "=\"" + std::to_string(100000000000LL + i) + "\",买家" + std::to_string(random() % 50000) +
            ",buyer" + std::to_string(random() % 50000) + "@example.com," + amount + ",0.00,0," + amount +
            ",0," + amount + ",0," + kStatuses[random() % 5] + ",,收货人" + std::to_string(random() % 100) +
            ",\"浙江省 杭州市 西湖区, 文三路" + std::to_string(random() % 999) + "号\",快递,,'138" +
            std::to_string(10000000 + random() % 89999999) + "," + day + time + "," + day + time +
            ",\"2018夏季新款连衣裙女, 雪纺\",1,'7" +
            std::to_string(100000000000LL + random() % 899999999999LL) + "," + kCarriers[random() % 4] +
            ",," + std::to_string(1 + random() % 3) + "\r\n";
  }
  const std::string gbk = yanzhou::convert_charset(text, "UTF-8", "GBK").value();
  std::ofstream(path, std::ios::binary) << gbk;
  std::printf("%ld orders, %zu bytes\n", count, gbk.size());
  return 0;
}

}  // namespace

// Orders without quotes, each with a quoted note of many lines that begin with "=": a cut lands in a note
// nearly always, and a stretch begun there reads the notes' lines as orders and the orders as quoted text
// to the file's end.
int make_false_starts(const std::string& path, long count) {
  std::string note;
  for (int k = 0; k < 100; ++k) note += "=假订单" + std::to_string(k) + ",x,,,,,,,1,,交易成功\n";
  std::ofstream out(path, std::ios::binary);
  out << "订单编号,买家会员名\r\n";
  for (long i = 0; i < count; ++i)
    out << "=" << 100000000 + i << ",买家" << i % 977 << ",a,b,c,d,e,f," << i % 300 << ",g,交易成功,\"备注\n"
        << note << "\"\r\n";
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: offline_bench integrate FOLDER [OUT] | orders FILE [OUT] | make-orders FILE N\n");
    return 2;
  }
  std::string command = argv[1];
  if (command == "make-orders" && argc == 4) return make_orders(argv[2], std::atol(argv[3]));
  if (command == "make-false-starts" && argc == 4) return make_false_starts(argv[2], std::atol(argv[3]));
  if (command == "make-html" && argc == 4) {
    std::ofstream out(argv[2], std::ios::binary);
    out << "<html><head><meta charset=\"utf-8\"></head><body><table>";
    for (long i = 0; i < std::atol(argv[3]); ++i)
      out << "<tr><td>关键词" << i << "<td><td><td><td><td><td>" << i % 97
          << "<td><td><td>1<td>2<td>3.5<td>1.2%";
    return 0;
  }
  auto start = std::chrono::steady_clock::now();
  if (command == "integrate") {
    yanzhou::ResultTable table("整合列表框", std::vector<yanzhou::TableColumn>(7));
    yanzhou::IntegrationResult result =
        yanzhou::integrate_folder(table, argv[2], nullptr, nullptr);  // as the button does: copies once
    std::printf("%.3f seconds, %d keywords, %zu files, %d reader processes, %zu copies\n",
                seconds_since(start), table.row_count(), result.files_read, result.reader_starts,
                result.duplicates.size());
    if (argc == 4) std::ofstream(argv[3], std::ios::binary) << yanzhou::export_text(table);  // to compare
    return 0;
  }
  if (command == "read") {
    yanzhou::SheetResult sheet = yanzhou::read_first_sheet(argv[2]);
    if (!sheet) {
      std::printf("%.3f seconds, unreadable: %s\n", seconds_since(start),
                  yanzhou::sheet_failure_text(sheet.fault()).c_str());
      return 0;
    }
    std::printf("%.3f seconds, %zu rows\n", seconds_since(start), sheet->used_rows);
    return 0;
  }
  if (command == "orders") {
    // As the program reads it: through a map whose pages go back as they are passed.
    yanzhou::Result<yanzhou::StreamedFile, yanzhou::FileFailure> opened =
        yanzhou::StreamedFile::open(argv[2]);
    if (!opened) return 1;
    yanzhou::ResultTable table("订单列表框", std::vector<yanzhou::TableColumn>(5), false);
    yanzhou::OrderSummary summary;
    {
      yanzhou::StreamedFile file = std::move(*opened);  // let go of before the time is taken
      summary = yanzhou::summarize_order_file(file, table, nullptr);
    }
    std::printf("%.3f seconds, %zu orders\n", seconds_since(start), summary.orders);
    if (argc == 4) {  // the listed orders and the labels, to compare
      std::ofstream out(argv[3], std::ios::binary);
      out << yanzhou::export_text(table);
      for (const std::string& label : yanzhou::order_label_texts(summary)) out << label << "\n";
    }
    return 0;
  }
  return 2;
}
