#include "game/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "sprites/regular_file.h"

namespace {

std::string reason_of(int err) {
    std::string text = std::strerror(err);
    // Reasons read as lower-case phrases after "not saved: " and "not loaded: ".
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

struct Open_file {
    int fd;
    ~Open_file() {
        if (fd >= 0) ::close(fd);
    }
};

// The mode the saved file is to have: that of the plain file it replaces, so
// that a player who made the save private keeps it so, or else the mode a new
// file gets. A link in the file's place is replaced, never followed, so its
// target lends nothing.
mode_t save_mode(const std::string& path) {
    struct stat former {};
    if (::lstat(path.c_str(), &former) == 0 && S_ISREG(former.st_mode))
        return former.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A player who made the save read-only has protected it, yet the rename would
// replace it: refuse as opening it for writing would, by the effective ids, so
// root still saves. A link in its place is replaced, never followed; a folder
// is left for the rename to refuse.
std::optional<std::string> refusal_to_replace(const std::string& path) {
    struct stat former {};
    if (::lstat(path.c_str(), &former) != 0 || S_ISLNK(former.st_mode) || S_ISDIR(former.st_mode))
        return std::nullopt;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == EACCES)
        return "cannot replace: " + reason_of(errno);
    return std::nullopt;
}

// Writes all of text in the given mode and flushes it to the disk; the reason
// on failure.
std::optional<std::string> fill_file(int fd, const std::string& text, mode_t mode) {
    if (::fchmod(fd, mode) != 0) return "cannot write: " + reason_of(errno);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "cannot write: " + reason_of(errno);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return "cannot flush: " + reason_of(errno);
    return std::nullopt;
}

bool is_blank(const std::string& bytes) {
    return bytes.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A save's temporary is the save file's name, this mark and six letters or
// digits from mkstemp: plainly the game's own, so that no file a player keeps
// beside the save ("puzzle.data.backup", "puzzle.data.123456") is ever taken
// for a leftover.
constexpr std::string_view TEMP_MARK = ".velkari-save-";
constexpr std::string_view TEMP_RANDOM = "XXXXXX";
constexpr int TEMP_ATTEMPTS = 8;

// Whether the directory entry still is the open file fd, not a link to it
// and not a newer file of the same name.
bool names_file(int dir_fd, const char* name, int fd) {
    struct stat entry {};
    struct stat open {};
    return ::fstatat(dir_fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           entry.st_dev == open.st_dev && entry.st_ino == open.st_ino;
}

// A name mkstemp makes from the save file's: the name, the mark, six letters or digits.
bool is_temporary_name(std::string_view entry, std::string_view save_name) {
    if (entry.size() != save_name.size() + TEMP_MARK.size() + TEMP_RANDOM.size()) return false;
    if (!entry.starts_with(save_name) || entry.substr(save_name.size(), TEMP_MARK.size()) != TEMP_MARK)
        return false;
    const std::string_view random = entry.substr(save_name.size() + TEMP_MARK.size());
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// What a killed save leaves: a plain file of this game's user with no other
// name. Another user's file, or one that a hard link also names, is never
// the game's to remove, whatever it is called.
bool is_own_leftover(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// A save killed before its rename leaves its temporary file behind; each save
// first removes such leftovers, so that at most one is ever left. Unique
// temporaries, made new with mkstemp, rather than one fixed name: two games
// saving into one folder at once never write into the same file, and no file
// planted under that name (a link, a hard link) is ever opened for writing. A
// temporary that a running save holds is locked and left alone. Nothing is
// removed through a link.
void sweep_stale_temporaries(const std::filesystem::path& dir, const std::string& save_name) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    const int dir_fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temporary_name(entry->d_name, save_name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !is_own_leftover(st))
            continue;
        const Open_file stale{::openat(dir_fd, entry->d_name,
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (stale.fd < 0 || ::flock(stale.fd, LOCK_EX | LOCK_NB) != 0) continue;
        // Renamed into place, replaced or linked since the listing: not a leftover.
        if (!names_file(dir_fd, entry->d_name, stale.fd) || ::fstat(stale.fd, &st) != 0 ||
            !is_own_leftover(st))
            continue;
        ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

Or_refusal<std::size_t> write_save_file(const std::string& path, const std::string& text) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::filesystem::path dir = parent.empty() ? std::filesystem::path(".") : parent;
    const std::string name = std::filesystem::path(path).filename().string();
    if (std::optional<std::string> refusal = refusal_to_replace(path)) return Refusal{*refusal};
    sweep_stale_temporaries(dir, name);

    // The new record goes to a fresh file beside the old one: until the
    // rename, the old file is untouched whatever fails.
    std::string temp;
    Open_file file{-1};
    for (int attempt = 0; attempt < TEMP_ATTEMPTS && file.fd < 0; ++attempt) {
        temp = path;
        temp.append(TEMP_MARK).append(TEMP_RANDOM);
        file.fd = ::mkstemp(temp.data());
        if (file.fd < 0) return Refusal{"cannot create a temporary file: " + reason_of(errno)};
        // Locked until it is renamed, so that no other game's sweep takes it.
        // A sweep may have taken it before the lock: then make another.
        if (::flock(file.fd, LOCK_EX) != 0 || !names_file(AT_FDCWD, temp.c_str(), file.fd)) {
            ::close(file.fd);
            file.fd = -1;
        }
    }
    if (file.fd < 0) return Refusal{"cannot create a temporary file: another save keeps removing it"};
    std::optional<std::string> error = fill_file(file.fd, text, save_mode(path));
    // Rename is atomic on POSIX: a reader sees the old record or the new one,
    // never half of each. It happens under the lock, which closing releases.
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = "cannot replace: " + reason_of(errno);
    if (error) {
        ::unlink(temp.c_str());
        return Refusal{*error};
    }
    // The rename itself lasts through a power cut only once the directory is
    // on the disk. The new record is already in place, so this is best effort.
    const Open_file dir_file{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir_file.fd >= 0) ::fsync(dir_file.fd);
    return text.size();
}

Or_refusal<std::string> read_save_file(const std::string& path) {
    std::string not_regular;
    const Open_file file{open_regular_file(path, not_regular)};
    if (file.fd < 0 && !not_regular.empty()) return Refusal{not_regular};
    if (file.fd < 0) return Refusal{errno == ENOENT ? "no such file" : reason_of(errno)};

    // One byte past the limit tells whether the file goes on.
    std::string bytes(SAVE_READ_LIMIT + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Refusal{reason_of(errno)};
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (got > SAVE_READ_LIMIT) {
        // A line cut at the limit could read as a shorter, valid record
        // ("0000…1" cut to "0000"): keep whole lines only.
        bytes.resize(SAVE_READ_LIMIT);
        const auto last_break = bytes.rfind('\n');
        bytes.resize(last_break == std::string::npos ? 0 : last_break + 1);
        if (is_blank(bytes))
            return Refusal{"no record within the first " + std::to_string(SAVE_READ_LIMIT) +
                           " bytes"};
    }
    return bytes;
}

Or_refusal<Save_record> read_save_record(const std::string& path) {
    const auto bytes = read_save_file(path);
    if (const Refusal* refusal = refusal_of(bytes)) return *refusal;
    return parse_record(std::get<std::string>(bytes));
}
