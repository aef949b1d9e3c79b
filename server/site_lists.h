// A folder of site word lists shared by replicas of the service: the list ID
// is the file "ID.words" (UTF-8 or Windows-1252, one word a line, as any
// custom word list). The admin API writes a list here; every replica watching
// the folder reads it.
//
//   SiteListFolder folder("/var/lib/querymend/site-lists", limits);
//   folder.write("shop", {"frobnicator"});     // temporary file, then rename
//   if (auto lists = folder.scan()) ...        // the lists, when a file changed
//
// Writers that replace a file by renaming another over it (this class, an
// editor, a deployment) and a Kubernetes ConfigMap volume (whose files are
// links through a "..data" link that is swapped in one step) are seen at the
// next scan in their new state, never half written. A file that changes while
// it is read is read again at the next scan. Names starting with "." are
// ignored: temporary files and the ConfigMap's own folders.
//
// Not thread-safe: one owner scans and writes (the service does so under
// its lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::server {

struct SiteList {
  std::string id;                   // as the file names it
  std::vector<std::u16string> words;
};

class SiteListFolder {
 public:
  struct Limits {
    std::size_t maxLists = 32;               // lists beyond these, in name order, are left out
    std::size_t maxBytes = 16 * 1024 * 1024;  // a larger file is left out
  };
  // Problems with one file (too large, unreadable, too many lists) are told
  // here, once per change of the file, and the file is left out.
  using Warn = std::function<void(const std::string&)>;

  SiteListFolder(std::string folder, Limits limits, Warn warn = {});

  // Whether an identifier may name a list: 1 to 64 letters, digits, '_' or '-'.
  static bool validId(std::string_view id);

  // Replaces the list `id` with the words, one a line: written to a
  // temporary file in the folder, flushed to disk and renamed over the old
  // one. Throws std::invalid_argument for a word holding a line break and
  // std::runtime_error when the file cannot be written (nothing is replaced).
  void write(const std::string& id, const std::vector<std::string>& words) const;

  // The folder's lists, in name order, when a file was added, changed or
  // removed since the last scan; nothing otherwise. A missing folder holds
  // no list.
  std::optional<std::vector<SiteList>> scan();

  const std::string& path() const { return folder_; }

 private:
  struct Stamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  struct Known {
    Stamp stamp;
    std::optional<std::vector<std::u16string>> words;  // none: left out
  };

  std::optional<std::vector<std::u16string>> read(const std::string& name, const Stamp& stamp, bool& retry);

  std::string folder_;
  Limits limits_;
  Warn warn_;
  std::map<std::string, Known> known_;  // by file name
  bool scanned_ = false;
};

}  // namespace qm::server
