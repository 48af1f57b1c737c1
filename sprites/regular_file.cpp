/*
 * Opens first and checks the descriptor afterwards, so the file checked is the one returned even
 * if the path is replaced meanwhile.
 */
#include "sprites/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int open_regular_file(const std::string& path, std::string& not_regular) {
    not_regular.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    const int error = errno;
    // After a failed fstat, st_mode is still 0: not_regular stays empty and errno tells why.
    if (S_ISDIR(st.st_mode))
        not_regular = "is a directory";
    else if (st.st_mode != 0)
        not_regular = "is not a regular file";
    ::close(fd);
    errno = error;
    return -1;
}
