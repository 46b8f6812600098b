#pragma once
// The seller's stores: a name each, a folder of its own under the user's data folder (its browser
// profile, its settings), the accounts its logins were first confirmed with, and whether its logins are
// cleared when its window closes. The catalog is one INI file beside the folders; a store's folder is
// named by an id the catalog gives, never by the seller's name for it.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace yanzhou {

struct StoreInfo {
  QString id;                           // "store-N": the folder's name
  QString name;                         // the seller's name for it
  QString advisor_account, ad_account;  // recorded at the first confirmation; empty until then
  bool clear_logins_on_exit = false;    // 退出时清除登录
};

class StoreCatalog {
 public:
  // The catalog under `root` (made with mode 0700 when missing).
  explicit StoreCatalog(QString root);

  // The name the first start gives its store.
  static inline const QString kDefaultName = QStringLiteral("默认店铺");

  std::vector<StoreInfo> stores() const;
  std::optional<StoreInfo> find_by_name(const QString& name) const;
  std::optional<StoreInfo> find(const QString& id) const;
  // The last store a window was opened for; the first start makes "默认店铺".
  StoreInfo last_used_or_default();
  void set_last_used(const QString& id);

  // The reason a name cannot be given (empty, too long, a line break, taken), or nothing.
  std::optional<QString> name_refused(const QString& name, const QString& except_id = {}) const;
  // Adds a store of that name (its folder made, mode 0700); nothing when the name is refused.
  std::optional<StoreInfo> add(const QString& name);
  bool rename(const QString& id, const QString& name);
  // Forgets the store and deletes its folder (its browser profile, its settings).
  bool remove(const QString& id);

  void set_accounts(const QString& id, const QString& advisor_account, const QString& ad_account);
  void set_clear_logins_on_exit(const QString& id, bool clear);

  // The store's folder, made with mode 0700 when missing.
  QString folder(const QString& id) const;

 private:
  QString file() const;
  void write(const StoreInfo& store);
  const QString root_;
};

}  // namespace yanzhou
