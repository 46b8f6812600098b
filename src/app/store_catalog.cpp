/*
 * Keeps the store catalog in one INI file under the root, one group per store id beside the keys
 * next_id and last_used, and makes each store's folder under the same root. Each call opens its
 * own QSettings on the file and reads the stores anew, so nothing is held between calls; every
 * store change goes through write(), which rewrites the store's four keys.
 */
#include "app/store_catalog.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace yanzhou {

namespace {

constexpr int kMaxNameLength = 40;

// Makes `path` with mode 0700 (the user's own) when it is missing.
void make_private_folder(const QString& path) {
  QDir().mkpath(path);
  // Permissions are set on each call, whether the folder was just made or was already there.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

StoreInfo read_store(QSettings& settings, const QString& id) {
  settings.beginGroup(id);
  StoreInfo store;
  store.id = id;
  store.name = settings.value("name").toString();
  store.advisor_account = settings.value("advisor_account").toString();
  store.ad_account = settings.value("ad_account").toString();
  store.clear_logins_on_exit = settings.value("clear_logins_on_exit", false).toBool();
  settings.endGroup();
  return store;
}

// An id is "store-" and digits: it names a folder under the root and nothing else.
bool is_store_id(const QString& id) {
  // "store-" alone is refused; "store-12" passes, "store-1a" does not, and non-ASCII digits that
  // isDigit accepts are refused as well, so an id never carries a separator or ".." into a folder
  // path.
  if (!id.startsWith("store-") || id.size() == 6) return false;
  for (QChar c : id.mid(6))
    if (!c.isDigit() || c.unicode() > 127) return false;
  return true;
}

}  // namespace

StoreCatalog::StoreCatalog(QString root) : root_(std::move(root)) {
  make_private_folder(root_);
}

QString StoreCatalog::file() const {
  return root_ + "/stores.ini";
}

std::vector<StoreInfo> StoreCatalog::stores() const {
  QSettings settings(file(), QSettings::IniFormat);
  std::vector<StoreInfo> found;
  const QStringList ids = settings.childGroups();
  for (const QString& id : ids)
    if (is_store_id(id)) found.push_back(read_store(settings, id));
  // Numeric order of the digits: "store-9" comes before "store-10", where text order would put it
  // after.
  std::sort(found.begin(), found.end(), [](const StoreInfo& a, const StoreInfo& b) {
    return a.id.mid(6).toLongLong() < b.id.mid(6).toLongLong();
  });
  return found;
}

std::optional<StoreInfo> StoreCatalog::find(const QString& id) const {
  for (const StoreInfo& store : stores())
    if (store.id == id) return store;
  return std::nullopt;
}

std::optional<StoreInfo> StoreCatalog::find_by_name(const QString& name) const {
  for (const StoreInfo& store : stores())
    if (store.name == name.trimmed()) return store;
  return std::nullopt;
}

StoreInfo StoreCatalog::last_used_or_default() {
  QSettings settings(file(), QSettings::IniFormat);
  // A remembered id that is gone, or none remembered, falls to the lowest-numbered store; an empty
  // catalog makes the default store.
  if (std::optional<StoreInfo> last = find(settings.value("last_used").toString())) return *last;
  const std::vector<StoreInfo> all = stores();
  if (!all.empty()) return all.front();
  return *add(kDefaultName);
}

void StoreCatalog::set_last_used(const QString& id) {
  QSettings settings(file(), QSettings::IniFormat);
  settings.setValue("last_used", id);
}

std::optional<QString> StoreCatalog::name_refused(const QString& name, const QString& except_id) const {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("店铺名称不能为空");
  if (trimmed.size() > kMaxNameLength) return QStringLiteral("店铺名称不能超过%1个字").arg(kMaxNameLength);
  for (QChar c : trimmed)
    if (c.category() == QChar::Other_Control) return QStringLiteral("店铺名称不能含有控制字符");
  // except_id lets a rename keep its own name: renaming store-3 to its present name finds store-3
  // and passes. add passes none, and every listed id starts with "store-", so any match refuses.
  if (std::optional<StoreInfo> same = find_by_name(trimmed); same && same->id != except_id)
    return QStringLiteral("已经有名为“%1”的店铺").arg(trimmed);
  return std::nullopt;
}

std::optional<StoreInfo> StoreCatalog::add(const QString& name) {
  if (name_refused(name)) return std::nullopt;
  QSettings settings(file(), QSettings::IniFormat);
  // Ids only grow and are never reused after remove: the first add reads the default 1, makes
  // "store-1" and leaves next_id at 2.
  const long long next = settings.value("next_id", 1).toLongLong();
  settings.setValue("next_id", next + 1);
  StoreInfo store;
  store.id = QStringLiteral("store-%1").arg(next);
  store.name = name.trimmed();
  // Writes the new counter to the file before write() opens its own QSettings on it.
  settings.sync();
  write(store);
  folder(store.id);
  return store;
}

bool StoreCatalog::rename(const QString& id, const QString& name) {
  std::optional<StoreInfo> store = find(id);
  if (!store || name_refused(name, id)) return false;
  store->name = name.trimmed();
  write(*store);
  return true;
}

bool StoreCatalog::remove(const QString& id) {
  if (!is_store_id(id) || !find(id)) return false;
  {
    // Scoped so these settings are written and closed before the folder goes; a last_used naming
    // this store is dropped, so the next start falls to the first store.
    QSettings settings(file(), QSettings::IniFormat);
    settings.remove(id);
    if (settings.value("last_used").toString() == id) settings.remove("last_used");
  }
  // The result is whether the folder was deleted; the catalog entry is gone either way.
  return QDir(root_ + "/" + id).removeRecursively();
}

void StoreCatalog::set_accounts(const QString& id, const QString& advisor_account,
                                const QString& ad_account) {
  if (std::optional<StoreInfo> store = find(id)) {
    store->advisor_account = advisor_account;
    store->ad_account = ad_account;
    write(*store);
  }
}

void StoreCatalog::set_clear_logins_on_exit(const QString& id, bool clear) {
  if (std::optional<StoreInfo> store = find(id)) {
    store->clear_logins_on_exit = clear;
    write(*store);
  }
}

QString StoreCatalog::folder(const QString& id) const {
  const QString path = root_ + "/" + id;
  // Only a valid id gets a folder made; any other id still gets its path back.
  if (is_store_id(id)) make_private_folder(path);
  return path;
}

void StoreCatalog::write(const StoreInfo& store) {
  QSettings settings(file(), QSettings::IniFormat);
  settings.beginGroup(store.id);
  settings.setValue("name", store.name);
  settings.setValue("advisor_account", store.advisor_account);
  settings.setValue("ad_account", store.ad_account);
  settings.setValue("clear_logins_on_exit", store.clear_logins_on_exit);
  settings.endGroup();
}

}  // namespace yanzhou
