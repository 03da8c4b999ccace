#include "backends/FileSettingsStorage.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <chrono>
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

// Numbers the saves of this process, across every storage object, so that no two share a name.
std::atomic<std::uint64_t> g_saveNumber{0};

std::string TemporaryName(std::uint64_t number) {
  return std::string(FileSettingsStorage::kTemporaryFileName) + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(number);
}

// Whether the temporary `name` in the data directory belongs to no running save: its process is
// gone, or (a name without a process id, from an older version) it is over a minute old.
bool Stale(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  const std::string prefix = std::string(FileSettingsStorage::kTemporaryFileName) + "-";
  if (name.rfind(prefix, 0) == 0) {
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    const std::string digits = rest.substr(0, dash);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
      return false;
    const long pid = std::stol(digits);
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  }
  if (name != FileSettingsStorage::kTemporaryFileName) return false;
  std::error_code ec;
  const auto written = entry.last_write_time(ec);
  return !ec && std::filesystem::file_time_type::clock::now() - written > std::chrono::minutes(1);
}

}  // namespace

std::filesystem::path FileSettingsStorage::temporaryPath() const {
  return directory_ / TemporaryName(g_saveNumber.load() + 1);
}

void FileSettingsStorage::RemoveStaleTemporaries() const {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(kTemporaryFileName, 0) != 0) continue;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc) || !Stale(*it)) continue;
    ::unlink(it->path().c_str());
  }
}

FileSettingsStorage::FileSettingsStorage(std::filesystem::path dataDirectory)
    : directory_(dataDirectory.empty() ? std::filesystem::path(".") : std::move(dataDirectory)),
      path_(directory_ / kFileName) {}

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

  RemoveStaleTemporaries();
  // The file holds exactly this already (a save with nothing new, as at a level that ends where
  // it began): nothing to write, and no disk sync to wait for.
  std::string readError;
  if (const std::optional<std::string> now = ReadFile(path_, readError); now && readError.empty() && *now == text)
    return true;
  // A name of this save's own, created with O_EXCL: this save owns the file it writes, and a
  // concurrent save (another game on the same folder) writes a file of its own.
  std::filesystem::path temporaryPath;
  int raw = -1;
  for (int attempt = 0; attempt < 8 && raw < 0; ++attempt) {
    temporaryPath = directory_ / TemporaryName(++g_saveNumber);
    raw = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) {
    const int err = errno;
    error = prefix + "cannot create " + Quoted(temporaryPath) + " (" + ErrnoText(err) + ")";
    return false;
  }
  Fd fd(raw);
  // Saves errno first: building the message may clobber it.
  auto fail = [&](const char* verb, const char* tail = "") {
    const int err = errno;
    if (fd.get() >= 0) fd.Close();
    ::unlink(temporaryPath.c_str());
    error = prefix + "cannot " + verb + " " + Quoted(temporaryPath) + tail + " (" + ErrnoText(err) + ")";
    return false;
  };
  if (!WriteAll(fd.get(), text)) return fail("write");
  if (::fsync(fd.get()) != 0) return fail("sync");
  if (fd.Close() != 0) return fail("close");
  if (beforeRename_) beforeRename_();
  if (::rename(temporaryPath.c_str(), path_.c_str()) != 0) return fail("rename", " over it");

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
