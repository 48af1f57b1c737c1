#include "game/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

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

// Writes all of text, sets the mode a plain new file would get and flushes it
// to the disk; the reason on failure.
std::optional<std::string> fill_file(int fd, const std::string& text) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) return "cannot write: " + reason_of(errno);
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

}  // namespace

std::optional<std::string> write_save_file(const std::string& path, const std::string& text) {
    // The new record goes to a fresh file beside the old one: until the
    // rename, the old file is untouched whatever fails.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "cannot create a temporary file: " + reason_of(errno);
    std::optional<std::string> error = fill_file(fd, text);
    if (::close(fd) != 0 && !error) error = "cannot write: " + reason_of(errno);
    // Rename is atomic on POSIX: a reader sees the old record or the new one,
    // never half of each.
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = "cannot replace: " + reason_of(errno);
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself lasts through a power cut only once the directory is
    // on the disk. The new record is already in place, so this is best effort.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::filesystem::path dir = parent.empty() ? std::filesystem::path(".") : parent;
    const Open_file dir_file{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir_file.fd >= 0) ::fsync(dir_file.fd);
    return std::nullopt;
}

Read_result read_save_file(const std::string& path) {
    // Non-blocking, so that a FIFO without a writer cannot hold the game at open.
    const Open_file file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return {std::nullopt, errno == ENOENT ? "no such file" : reason_of(errno)};
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return {std::nullopt, reason_of(errno)};
    if (S_ISDIR(st.st_mode)) return {std::nullopt, "is a directory"};
    // A device or a pipe may never end.
    if (!S_ISREG(st.st_mode)) return {std::nullopt, "is not a regular file"};

    // One byte past the limit tells whether the file goes on.
    std::string bytes(SAVE_READ_LIMIT + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {std::nullopt, reason_of(errno)};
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
            return {std::nullopt,
                    "no record within the first " + std::to_string(SAVE_READ_LIMIT) + " bytes"};
    }
    return {std::move(bytes), {}};
}
