/*
 * Hashes each file's bytes with SHA-256 through OpenSSL's EVP interface and uses the hashes to
 * split a list of paths into first occurrences and later copies.
 */
#include "offline/duplicate_files.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace yanzhou {

Result<ContentHash, FileFailure> file_content_hash(const std::string& path) {
  // Cleared so that the strerror text reflects this open and not an older failure.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fault<FileFailure>{FileFailure::cannot_open, std::strerror(errno)};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
    return Fault<FileFailure>{FileFailure::too_large, "digest"};
  std::string piece(1u << 16, '\0');
  // Reads 64 KiB pieces until end of file or failure; the last short piece is still hashed through
  // gcount.
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const std::streamsize got = in.gcount();
    if (got > 0) EVP_DigestUpdate(digest.get(), piece.data(), static_cast<std::size_t>(got));
  }
  if (in.bad()) return Fault<FileFailure>{FileFailure::cannot_read, std::strerror(errno)};
  ContentHash hash{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.get(), hash.data(), &length);
  return hash;
}

DistinctFiles distinct_files(const std::vector<std::string>& files) {
  DistinctFiles distinct;
  std::set<ContentHash> seen;
  for (const std::string& file : files) {
    Result<ContentHash, FileFailure> hash = file_content_hash(file);
    // A file whose hash fails always goes to kept; insert returning false means an earlier file
    // had the same bytes.
    if (hash && !seen.insert(*hash).second)
      distinct.duplicates.push_back(file);
    else
      distinct.kept.push_back(file);
  }
  return distinct;
}

}  // namespace yanzhou
