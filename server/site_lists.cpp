#include "server/site_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/text.h"
#include "platform/word_list_text.h"

namespace qm::server {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".words";

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

SiteListFolder::SiteListFolder(std::string folder, Limits limits, Warn warn)
    : folder_(std::move(folder)), limits_(limits), warn_(std::move(warn)) {
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
}

bool SiteListFolder::validId(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

void SiteListFolder::write(const std::string& id, const std::vector<std::string>& words) const {
  if (!validId(id)) throw std::invalid_argument("A word list identifier is 1 to 64 letters, digits, '_' or '-'.");
  // A byte order mark, so the file reads as UTF-8 whatever words it holds.
  std::string content = "\xEF\xBB\xBF";
  for (const auto& w : words) {
    if (w.find_first_of("\r\n") != std::string::npos) {
      throw std::invalid_argument("A word of a site word list cannot hold a line break.");
    }
    content += w;
    content += '\n';
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // The temporary file starts with ".", so a scan in between never takes it
  // for a list; it is in the same folder, so the rename cannot cross file systems.
  std::string temporary = folder_ + "." + id + std::string(kSuffix) + ".XXXXXX";
  Descriptor file{::mkstemp(temporary.data())};
  if (file.fd < 0) throw std::runtime_error(systemError("Cannot write to the site word lists in " + folder_));
  auto discard = [&](const std::string& what) {
    const std::string message = systemError(what);
    ::unlink(temporary.c_str());
    throw std::runtime_error(message);
  };
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t n = ::write(file.fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) discard("Cannot write the site word list " + id);
    done += static_cast<std::size_t>(n);
  }
  // Readable by every replica (mkstemp makes it private to its owner), and
  // on disk before the name points to it.
  if (::fchmod(file.fd, 0644) != 0 || ::fsync(file.fd) != 0) discard("Cannot write the site word list " + id);
  if (::rename(temporary.c_str(), (folder_ + id + std::string(kSuffix)).c_str()) != 0) {
    discard("Cannot replace the site word list " + id);
  }
  // The rename itself on disk too.
  Descriptor dir{::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
}

std::optional<std::vector<std::u16string>> SiteListFolder::read(const std::string& name, const Stamp& stamp,
                                                                 bool& retry) {
  retry = false;
  const std::string path = folder_ + name;
  // Non-blocking, so a FIFO given the name of a list cannot stall the scan.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
    // Gone between the listing and the open: the next scan sees it as it is.
    retry = true;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    if (warn_) warn_("site word list " + name + " is not a regular file: left out");
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limits_.maxBytes) {
    if (warn_) warn_("site word list " + name + " is over " + std::to_string(limits_.maxBytes) + " bytes: left out");
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (warn_) warn_(systemError("site word list " + name + " cannot be read"));
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Written to in place while it was read: read it again once it is still.
  struct stat after {};
  if (got != bytes.size() || ::stat(path.c_str(), &after) != 0 ||
      Stamp{static_cast<std::uint64_t>(after.st_dev), static_cast<std::uint64_t>(after.st_ino),
            static_cast<std::uint64_t>(after.st_size),
            static_cast<std::int64_t>(after.st_mtim.tv_sec) * 1000000000 + after.st_mtim.tv_nsec} != stamp) {
    retry = true;
    return std::nullopt;
  }
  std::vector<std::u16string> words;
  for (const auto& line : text::split(wordlist::decodeFileText(bytes), u"\r\n")) {
    std::u16string word = text::trim(line);
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

std::optional<std::vector<SiteList>> SiteListFolder::scan() {
  // The list files and their stamps, in name order. stat follows links, so a
  // ConfigMap's swapped "..data" shows as a new file behind the same name.
  std::map<std::string, Stamp> seen;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) continue;
    if (!validId(std::string_view(name).substr(0, name.size() - kSuffix.size()))) continue;
    struct stat st {};
    if (::stat((folder_ + name).c_str(), &st) != 0) continue;
    seen.emplace(name, Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                             static_cast<std::uint64_t>(st.st_size),
                             static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
  }

  bool changed = !scanned_;
  std::map<std::string, Known> next;
  std::map<std::string, bool> fresh;
  for (const auto& [name, stamp] : seen) {
    auto old = known_.find(name);
    if (old != known_.end() && old->second.stamp == stamp) {
      next.emplace(name, old->second);
      continue;
    }
    bool retry = false;
    auto words = read(name, stamp, retry);
    if (retry) {
      // Keep what was known (or nothing) and look again next time.
      if (old != known_.end()) next.emplace(name, old->second);
      continue;
    }
    changed = true;
    fresh[name] = true;
    next.emplace(name, Known{stamp, std::move(words)});
  }
  for (const auto& [name, known] : known_) {
    if (!next.count(name)) changed = true;
  }
  known_ = std::move(next);
  scanned_ = true;
  if (!changed) return std::nullopt;

  // Identifiers differing only in case name one list ("shop.words" and
  // "Shop.words"): the file changed last holds it.
  std::map<std::u16string, const std::pair<const std::string, Known>*> byKey;
  for (const auto& entry : known_) {
    if (!entry.second.words) continue;
    const std::string id = entry.first.substr(0, entry.first.size() - kSuffix.size());
    auto [at, added] = byKey.emplace(text::toUpper(text::fromUtf8(id)), &entry);
    if (!added && at->second->second.stamp.modified < entry.second.stamp.modified) at->second = &entry;
  }
  std::vector<SiteList> lists;
  for (const auto& entry : known_) {
    const auto& [name, known] = entry;
    if (!known.words) continue;
    const std::string id = name.substr(0, name.size() - kSuffix.size());
    if (byKey.at(text::toUpper(text::fromUtf8(id))) != &entry) continue;
    if (lists.size() >= limits_.maxLists) {
      if (fresh.count(name) && warn_)
        warn_("site word list " + name + " is past the first " + std::to_string(limits_.maxLists) + ": left out");
      continue;
    }
    lists.push_back(SiteList{id, *known.words});
  }
  return lists;
}

}  // namespace qm::server
