#include "backends/FileSettingsStorage.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/settings/SettingsText.h"

namespace engine {

namespace {

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Appends rather than "'" + s: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
std::string Quoted(const std::filesystem::path& p) {
  std::string out(1, '\'');
  out.append(p.string()).push_back('\'');
  return out;
}

// Closes the descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports close's own error (a delayed write error can surface here).
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Reads the whole file. Returns nullopt when it does not exist; sets `error` when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string& error) {
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) {
    const int err = errno;
    if (err == ENOENT) return std::nullopt;
    error = ErrnoText(err);
    return std::string();
  }
  Fd fd(raw);
  std::string content;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      error = ErrnoText(err);
      return std::string();
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  return content;
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileSettingsStorage::FileSettingsStorage(std::filesystem::path dataDirectory)
    : directory_(dataDirectory.empty() ? std::filesystem::path(".") : std::move(dataDirectory)),
      path_(directory_ / kFileName),
      temporaryPath_(directory_ / kTemporaryFileName) {}

std::map<std::string, int> FileSettingsStorage::Load(std::string& warning) {
  warning.clear();
  const std::string prefix = "Ignoring stored settings in " + Quoted(path_) + ": ";

  std::string readError;
  std::optional<std::string> content = ReadFile(path_, readError);
  if (!content) return {};
  if (!readError.empty()) {
    warning = prefix + "the file cannot be read (" + readError + ")";
    return {};
  }
  return engine::ParseSettingsText(*content, Quoted(path_), "file", warning);
}

bool FileSettingsStorage::Store(const std::map<std::string, int>& values, std::string& error) {
  error.clear();
  const std::string prefix = "Cannot save settings to " + Quoted(path_) + ": ";

  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    error = prefix + "cannot create the directory " + Quoted(directory_) + " (" + ec.message() + ")";
    return false;
  }

  const std::string text = engine::FormatSettingsText(values);

  // A temporary left by a crashed save is stale: drop it. Creating with O_EXCL then guarantees this
  // save owns the file it writes (a concurrent save loses its temporary and fails, never mixes).
  ::unlink(temporaryPath_.c_str());
  int raw = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (raw < 0) {
    const int err = errno;
    error = prefix + "cannot create " + Quoted(temporaryPath_) + " (" + ErrnoText(err) + ")";
    return false;
  }
  Fd fd(raw);
  // Saves errno first: building the message may clobber it.
  auto fail = [&](const char* verb, const char* tail = "") {
    const int err = errno;
    if (fd.get() >= 0) fd.Close();
    ::unlink(temporaryPath_.c_str());
    error = prefix + "cannot " + verb + " " + Quoted(temporaryPath_) + tail + " (" + ErrnoText(err) + ")";
    return false;
  };
  if (!WriteAll(fd.get(), text)) return fail("write");
  if (::fsync(fd.get()) != 0) return fail("sync");
  if (fd.Close() != 0) return fail("close");
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) return fail("rename", " over it");

  // Make the rename itself durable. Some file systems cannot sync a directory (EINVAL); the file
  // is in place then and there is nothing more to do.
  int dirFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    Fd dir(dirFd);
    if (::fsync(dir.get()) != 0 && errno != EINVAL) {
      const int err = errno;
      error = prefix + "the file was replaced but the directory " + Quoted(directory_) +
              " cannot be synced (" + ErrnoText(err) + ")";
      return false;
    }
  }
  return true;
}

std::filesystem::path DefaultDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "sillage";

  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return std::filesystem::path("sillage-data");
  return std::filesystem::path(home) / ".local" / "share" / "sillage";
}

}  // namespace engine
