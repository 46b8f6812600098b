/*
 * Presents a ResultTable that workers change from other threads as a Qt table model. The table's
 * observer only sets atomic flags and, once per batch, queues the start of a single-shot timer on
 * the model's thread. `refresh` then takes the gathered change bits and either resets the model,
 * when rows were reshaped, or inserts the appended rows and repaints cells, header or selection.
 * The model keeps its own row count and row ids, so the view sees changes only at a refresh. Cell
 * texts are read through a window of rows copied under the table's lock, dropped whenever the
 * table changes.
 */
#include "app/result_table_model.h"

#include <QMetaObject>

#include <algorithm>

namespace yanzhou {
namespace {

// Every change within 100 ms of the first is gathered into one refresh.
constexpr int kRefreshMilliseconds = 100;
// The cache window starts a quarter of this before the asked row: row 500 caches rows 436 to 691.
constexpr int kCachedRows = 256;

}  // namespace

ResultTableModel::ResultTableModel(ResultTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  {
    // Count and ids are taken under one lock so they agree.
    auto locked = table_.lock();
    shown_rows_ = locked.row_count();
    for (int r = 0; r < shown_rows_; ++r) shown_ids_.push_back(locked.row_id(r));
  }
  shown_columns_ = table_.column_count();
  timer_.setSingleShot(true);
  timer_.setInterval(kRefreshMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ResultTableModel::refresh);
  // The observer may be called on any thread that changes the table. The destructor clears it, so
  // the table never calls a destroyed model.
  table_.set_observer([this](unsigned changes) { on_table_changed(changes); });
}

ResultTableModel::~ResultTableModel() {
  table_.set_observer(nullptr);
}

void ResultTableModel::on_table_changed(unsigned changes) {
  // Set first, so a read before the refresh already fetches fresh texts.
  cache_stale_.store(true);
  pending_.fetch_or(changes);
  // Only the first change after a refresh queues the timer's start; later bits are ORed into
  // `pending_` and picked up by that refresh. The start is queued so the timer is started on the
  // model's own thread.
  if (scheduled_.exchange(true)) return;  // a refresh is already on its way
  QMetaObject::invokeMethod(
      this, [this] { timer_.start(); }, Qt::QueuedConnection);
}

void ResultTableModel::refresh() {
  // Cleared before `pending_` is taken, so a change arriving during the refresh schedules another
  // refresh instead of being lost.
  scheduled_.store(false);
  unsigned changes = pending_.exchange(0);
  bool reshaped = changes & kRowsReshaped;
  std::vector<RowId> ids;  // of every row when reshaped, else of the rows appended since the last refresh
  {
    auto locked = table_.lock();
    // Without a reshape only rows past the shown count are taken: 10 shown, 13 now gives the ids
    // of rows 10 to 12, inserted as rows 10 to 12.
    for (int r = reshaped ? 0 : shown_rows_; r < locked.row_count(); ++r) ids.push_back(locked.row_id(r));
  }
  if (reshaped) {
    beginResetModel();
    shown_ids_ = std::move(ids);
    shown_rows_ = static_cast<int>(shown_ids_.size());
    endResetModel();
  } else {
    if (!ids.empty()) {
      beginInsertRows({}, shown_rows_, shown_rows_ + static_cast<int>(ids.size()) - 1);
      shown_ids_.insert(shown_ids_.end(), ids.begin(), ids.end());
      shown_rows_ = static_cast<int>(shown_ids_.size());
      endInsertRows();
    }
    // The change bits do not say which cells changed, so the whole table is marked.
    if ((changes & kCellsChanged) && shown_rows_ > 0)
      emit dataChanged(index(0, 0), index(shown_rows_ - 1, shown_columns_ - 1));
  }
  if (changes & kHeaderChanged) {
    emit headerDataChanged(Qt::Horizontal, 0, shown_columns_ - 1);
    emit headerChanged();
  }
  if (changes & kSelectionChanged) emit selectionChanged(table_.current_row());
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent has no rows or columns.
  return parent.isValid() ? 0 : shown_rows_;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_columns_;
}

const ResultTableModel::CachedRow* ResultTableModel::cached_row(int row) const {
  // A change since the last read empties the cache before any lookup.
  if (cache_stale_.exchange(false)) cache_.clear();
  if (row >= cache_first_ && row - cache_first_ < static_cast<int>(cache_.size()))
    return &cache_[static_cast<std::size_t>(row - cache_first_)];
  cache_.clear();
  cache_first_ = std::max(0, row - kCachedRows / 4);
  {
    auto locked = table_.lock();
    const int end = std::min(locked.row_count(), cache_first_ + kCachedRows);
    for (int r = cache_first_; r < end; ++r) {
      CachedRow& cached = cache_.emplace_back();
      cached.texts.reserve(static_cast<std::size_t>(locked.column_count()));
      for (int c = 0; c < locked.column_count(); ++c) {
        const std::string_view text = locked.cell_text(r, c);
        cached.texts.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
      }
      cached.check = locked.check_state(r);
    }
  }
  // Nullptr when the row lies past the table's current end, e.g. rows removed but not yet
  // refreshed away.
  if (row < cache_first_ || row - cache_first_ >= static_cast<int>(cache_.size())) return nullptr;
  return &cache_[static_cast<std::size_t>(row - cache_first_)];
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // A check box appears only in column 0 of a table that has check boxes; every other role is
  // empty.
  const bool check_box = role == Qt::CheckStateRole && index.column() == 0 && table_.has_check_boxes();
  if (role != Qt::DisplayRole && !check_box) return {};
  const CachedRow* row = cached_row(index.row());
  if (role == Qt::DisplayRole) {
    return row && static_cast<std::size_t>(index.column()) < row->texts.size()
               ? row->texts[static_cast<std::size_t>(index.column())]
               : QString();
  }
  // Only a check state of 1 shows as checked.
  return row && row->check == 1 ? Qt::Checked : Qt::Unchecked;
}

bool ResultTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != 0 || !table_.has_check_boxes()) return false;
  // Bounds are checked against the shown rows, then the row's id is looked up again, since the
  // table may have changed since the refresh.
  if (index.row() < 0 || index.row() >= shown_rows_) return false;
  int state = value.toInt() == Qt::Checked ? 1 : 0;
  RowId id = shown_ids_[static_cast<std::size_t>(index.row())];
  {
    auto locked = table_.lock();
    int row = locked.row_of(id);
    if (row < 0) return false;  // the row is gone
    locked.set_check_state(row, state);
  }
  // The next read then shows the new state. The signal carries the row's id, not its index.
  cache_stale_.store(true);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit userCheckChanged(id, state);
  return true;
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0 && table_.has_check_boxes()) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // The vertical header numbers rows from 1.
  if (orientation == Qt::Vertical) return section + 1;
  return QString::fromStdString(const_cast<ResultTable&>(table_).column_title(section));
}

}  // namespace yanzhou
