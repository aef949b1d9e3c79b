#include "cli/dictionary_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/error.h"
#include "platform/text.h"

namespace qm::cli {
namespace {

[[noreturn]] void cannotWrite(const std::string& path, std::string_view step, int error) {
  raise(kPermissionDenied, kComponentSource,
        u"Cannot write: " + text::fromUtf8(path) + u" (" + text::fromUtf8(step) + u": " +
            text::fromUtf8(std::strerror(error)) + u")");
}

// Refuses anything at the path that a rename would destroy or that is not
// ours to replace by a file: devices, FIFOs, sockets, folders, and symlinks
// (renaming over a link replaces the link, not the file it names).
void requireRegularOrAbsent(const std::string& path, struct stat& existing, bool& exists) {
  exists = ::lstat(path.c_str(), &existing) == 0;
  if (!exists) {
    if (errno != ENOENT) cannotWrite(path, "inspect", errno);
    return;
  }
  if (!S_ISREG(existing.st_mode)) {
    raise(kInvalidArgument, kComponentSource,
          u"Not a regular file: " + text::fromUtf8(path) + u" (refusing to replace it)");
  }
}

std::string randomTemporaryName(const std::string& targetName) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 generator{std::random_device{}()};
  std::string name = "." + targetName + ".";
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[generator() % (sizeof kLetters - 1)]);
  return name;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void writeFileSafely(const std::string& path, std::string_view bytes, const TemporaryName& temporaryName) {
  const std::filesystem::path target(path);
  const std::string base = target.filename().string();
  if (base.empty() || base == "." || base == "..") {
    raise(kInvalidArgument, kComponentSource, u"Not a file name: " + text::fromUtf8(path));
  }
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder.push_back('.');  // not `= "."`: GCC 12 at -O3 warns of a false overlap

  struct stat existing {};
  bool exists = false;
  requireRegularOrAbsent(path, existing, exists);

  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) cannotWrite(path, "open its folder", errno);

  // O_EXCL with O_CREAT never follows a symlink and never opens a file that
  // exists, so nothing planted at the name can receive the content.
  std::string name;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = temporaryName ? temporaryName(base) : randomTemporaryName(base);
    fd = ::openat(directory.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) cannotWrite(path, "create a temporary file", errno);
  }
  if (fd < 0) cannotWrite(path, "create a temporary file", EEXIST);

  const auto failWith = [&](std::string_view step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(directory.get(), name.c_str(), 0);
    cannotWrite(path, step, error);
  };

  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failWith("write", errno);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }

  mode_t mode = 0;
  if (exists) {
    // Owner first: changing the owner clears the set-user-ID bits that the
    // mode then restores. Only a privileged caller can give the file away;
    // anyone else keeps it as their own, which is no loss of access.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) failWith("set its mode", errno);
  if (::fsync(fd) != 0) failWith("sync", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) failWith("close", errno);

  // Looked at again just before the rename: whatever appeared at the path
  // meanwhile gets the same refusal.
  try {
    requireRegularOrAbsent(path, existing, exists);
  } catch (...) {
    ::unlinkat(directory.get(), name.c_str(), 0);
    throw;
  }
  if (::renameat(directory.get(), name.c_str(), directory.get(), base.c_str()) != 0) failWith("rename", errno);
  // The rename is durable only once the folder is synced; some file systems
  // cannot sync a folder at all (EINVAL), which leaves nothing to do.
  if (::fsync(directory.get()) != 0 && errno != EINVAL) cannotWrite(path, "sync its folder", errno);
}

}  // namespace qm::cli
