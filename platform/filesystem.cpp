#include "platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/error.h"
#include "platform/text.h"

namespace qm::fs {

namespace {

// A path the OS can be asked about: NUL would silently cut the path short and
// name another file, so such a path names nothing.
std::optional<std::string> osPath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return text::toUtf8(path);
}

bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A directory entry name as UTF-16, or nothing when the bytes are not UTF-8
// and the name could not be spelt back to the OS.
std::optional<std::u16string> entryName(const char* raw) {
  std::u16string name = text::fromUtf8(raw);
  if (text::toUtf8(name) != raw) return std::nullopt;
  return name;
}

// The entry of `folder` matching `name` without regard to case; where several
// match, the first in binary order, so the answer never depends on the order
// the file system lists them in.
std::optional<std::u16string> matchEntry(const std::string& folder, std::u16string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::u16string> best;
  while (const dirent* e = ::readdir(dir)) {
    const auto entry = entryName(e->d_name);
    if (!entry || !text::sameIgnoringCase(*entry, name)) continue;
    if (!best || *entry < *best) best = *entry;
  }
  ::closedir(dir);
  return best;
}

std::u16string describe(std::u16string_view what, std::u16string_view path) {
  return std::u16string(what) + u": '" + std::u16string(path) + u"'";
}

[[noreturn]] void raiseFileError(int err, std::u16string_view path) {
  if (err == EACCES || err == EPERM) raise(kPermissionDenied, describe(u"Permission denied", path));
  raise(kFileNotFound, describe(u"File not found", path));
}

}  // namespace

std::u16string resolve(std::u16string_view path) {
  const auto exact = osPath(path);
  if (!exact || exists(*exact)) return std::u16string(path);

  // Walk the components, keeping each one that exists as written and replacing
  // the others by the entry that matches without regard to case.
  std::u16string out;
  std::size_t pos = 0;
  if (path.front() == u'/') {
    out = u"/";
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t slash = path.find(u'/', pos);
    if (slash == std::u16string_view::npos) slash = path.size();
    const std::u16string_view part = path.substr(pos, slash - pos);
    if (!part.empty() && part != u"." && part != u"..") {
      const std::string folder = text::toUtf8(out);
      const std::u16string candidate = out + std::u16string(part);
      if (!exists(text::toUtf8(candidate))) {
        const auto match = matchEntry(folder, part);
        if (!match) return std::u16string(path);
        out += *match;
      } else {
        out += part;
      }
    } else {
      out += part;
    }
    if (slash < path.size()) out += u'/';
    pos = slash + 1;
  }
  return out;
}

std::vector<std::u16string> listFolder(std::u16string_view folder) {
  const auto p = osPath(resolve(folder));
  if (!p) raise(kPathNotFound, describe(u"Path not found", folder));
  const int fd = ::open(p->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) raise(kPermissionDenied, describe(u"Permission denied", folder));
    raise(kPathNotFound, describe(u"Path not found", folder));
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    raise(kPermissionDenied, describe(u"Permission denied", folder));
  }
  std::vector<std::u16string> names;
  try {
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      bool regular = e->d_type == DT_REG;
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat st;
        regular = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
      }
      if (!regular) continue;
      if (auto name = entryName(e->d_name)) names.push_back(std::move(*name));
    }
  } catch (...) {
    ::closedir(dir);
    throw;
  }
  ::closedir(dir);
  return names;
}

bool isPlainFile(std::u16string_view path) {
  const std::u16string resolved = resolve(path);
  const auto p = osPath(resolved);
  if (!p) return false;
  const auto slash = resolved.find_last_of(u'/');
  const std::u16string_view name =
      slash == std::u16string::npos ? std::u16string_view(resolved) : std::u16string_view(resolved).substr(slash + 1);
  if (name.empty() || name.front() == u'.') return false;
  struct stat st;
  return ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.device = static_cast<std::uint64_t>(st.st_dev);
  return s;
}

struct ReadResult {
  std::string data;
  bool steady = true;  // the file did not change while it was read
};

// Reads `fd` to its end, handing each block read to `take(block, size)`;
// stops early, returning false, when `take` returns false.
template <typename Take>
bool readBlocks(int fd, std::u16string_view path, Take take) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      if (!take(static_cast<const char*>(buf), static_cast<std::size_t>(n))) return false;
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      raise(kPermissionDenied, describe(u"Cannot read file", path));
    }
  }
}

ReadResult readOnce(std::u16string_view path, std::optional<std::uint64_t> maxBytes) {
  const auto p = osPath(resolve(path));
  if (!p) raise(kFileNotFound, describe(u"File not found", path));
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  const int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) raiseFileError(errno, path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) raiseFileError(errno, path);
  if (!S_ISREG(st.st_mode)) raise(kPermissionDenied, describe(u"Permission denied, not a file", path));
  if (maxBytes && static_cast<std::uint64_t>(st.st_size) > *maxBytes) {
    raise(kFileTooLarge,
          describe(u"File of " + text::decimal(static_cast<long long>(st.st_size)) + u" bytes is over the limit of " +
                       text::decimal(static_cast<long long>(*maxBytes)) + u" bytes",
                   path));
  }

  // The size is only a hint: the file may grow or shrink while it is read.
  ReadResult out;
  if (st.st_size > 0) out.data.reserve(static_cast<std::size_t>(st.st_size));
  const bool whole = readBlocks(fd, path, [&](const char* block, std::size_t size) {
    out.data.append(block, size);
    // A file growing while it is read must not outgrow the limit either.
    return !maxBytes || out.data.size() <= *maxBytes;
  });
  if (!whole) {
    out.steady = false;
    return out;
  }
  struct stat after;
  if (::fstat(fd, &after) != 0) raiseFileError(errno, path);
  out.steady = stampOf(st) == stampOf(after) && out.data.size() == static_cast<std::size_t>(after.st_size);
  if (!out.steady || !maxBytes) return out;

  // File times tick coarsely (milliseconds), so a rewrite that ends within
  // the tick it began in leaves the stamp as it was. A second pass compares
  // the bytes with those read; a copy that a rewrite tore differs from the
  // file now, which the second pass sees (or the stamp, if it moved since).
  if (::lseek(fd, 0, SEEK_SET) != 0) raise(kPermissionDenied, describe(u"Cannot read file", path));
  std::size_t at = 0;
  const bool same = readBlocks(fd, path, [&](const char* block, std::size_t size) {
    if (at + size > out.data.size() || out.data.compare(at, size, block, size) != 0) return false;
    at += size;
    return true;
  });
  if (!same) {
    out.steady = false;
    return out;
  }
  struct stat last;
  if (::fstat(fd, &last) != 0) raiseFileError(errno, path);
  out.steady = at == out.data.size() && stampOf(after) == stampOf(last);
  return out;
}

}  // namespace

std::string readFile(std::u16string_view path) { return std::move(readOnce(path, std::nullopt).data); }

std::string readFileWhole(std::u16string_view path, std::uint64_t maxBytes) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    ReadResult r = readOnce(path, maxBytes);
    if (r.steady) return std::move(r.data);
  }
  raise(kFileChanged, describe(u"File changed while it was read", path));
}

std::optional<FileStamp> stamp(std::u16string_view path) {
  const auto p = osPath(resolve(path));
  if (!p) return std::nullopt;
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

Date modifiedDate(std::u16string_view path) {
  const auto p = osPath(resolve(path));
  if (!p) raise(kFileNotFound, describe(u"File not found", path));
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) raiseFileError(errno, path);
  const auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return Date(std::chrono::duration_cast<Date::duration>(since));
}

}  // namespace qm::fs
