#include "game/trace_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

using Way = Trace_queue::Way;

void forget_way(Trace_queue& queue) {
    if (queue.own_fd >= 0) close(queue.own_fd);
    queue.own_fd = -1;
    queue.way = Way::unknown;
}

// How to reach the file that fd stands for now; false when it stands for none.
bool find_way(Trace_queue& queue) {
    struct stat file {};
    if (fstat(queue.fd, &file) != 0) {
        forget_way(queue);
        return false;
    }
    if (queue.way != Way::unknown && file.st_dev == queue.device && file.st_ino == queue.inode)
        return true;
    forget_way(queue);
    queue.device = file.st_dev;
    queue.inode = file.st_ino;
    if (S_ISSOCK(file.st_mode)) {
        queue.way = Way::socket;
    } else if (S_ISFIFO(file.st_mode) || (S_ISCHR(file.st_mode) && isatty(queue.fd) == 1)) {
        // The same pipe or terminal opened again, with flags of the game's own:
        // it may then write without waiting and leave the shell's as they are.
        const std::string path = "/proc/self/fd/" + std::to_string(queue.fd);
        queue.own_fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // Opened again, a terminal's master end would be a new terminal.
        struct stat opened {};
        if (queue.own_fd >= 0 && (fstat(queue.own_fd, &opened) != 0 || opened.st_dev != file.st_dev ||
                                  opened.st_ino != file.st_ino || opened.st_rdev != file.st_rdev)) {
            close(queue.own_fd);
            queue.own_fd = -1;
        }
        queue.way = queue.own_fd >= 0 ? Way::own_nonblocking : Way::polled;
    } else {
        // A file or a device that takes every write at once.
        queue.way = Way::plain;
    }
    return true;
}

// Bytes the reader took: 0 when it takes nothing now, -1 when it never will.
ssize_t write_some(const Trace_queue& queue, const char* data, std::size_t size) {
    for (;;) {
        ssize_t put = 0;
        switch (queue.way) {
            case Way::socket: put = send(queue.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL); break;
            case Way::own_nonblocking: put = write(queue.own_fd, data, size); break;
            case Way::polled: {
                // Only where the file could not be opened again; a pipe with
                // room takes a piece of up to PIPE_BUF bytes without waiting.
                pollfd ready{queue.fd, POLLOUT, 0};
                if (poll(&ready, 1, 0) != 1) return 0;
                put = write(queue.fd, data, size);
                break;
            }
            case Way::plain:
            case Way::unknown: put = write(queue.fd, data, size); break;
        }
        if (put >= 0) return put;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

// The next piece to write from `from` on: whole lines up to PIPE_BUF bytes,
// which a pipe takes in one piece or not at all, so that no reader sees
// half a line while the rest waits.
std::size_t piece_from(const std::string& waiting, std::size_t from) {
    const std::size_t left = waiting.size() - from;
    if (left <= PIPE_BUF) return left;
    const std::size_t last_break = waiting.rfind('\n', from + PIPE_BUF - 1);
    if (last_break != std::string::npos && last_break >= from) return last_break + 1 - from;
    const std::size_t first_break = waiting.find('\n', from);
    return first_break == std::string::npos ? left : first_break + 1 - from;
}

}  // namespace

void send_queued(Trace_queue& queue) {
    if (queue.waiting.empty()) return;
    if (!find_way(queue)) {
        queue.waiting.clear();
        return;
    }
    std::size_t sent = 0;
    while (sent < queue.waiting.size()) {
        const ssize_t put = write_some(queue, queue.waiting.data() + sent, piece_from(queue.waiting, sent));
        if (put == 0) break;
        // A reader that has gone takes nothing more: what waits is dropped.
        sent = put < 0 ? queue.waiting.size() : sent + static_cast<std::size_t>(put);
    }
    queue.waiting.erase(0, sent);
}

void queue_lines(Trace_queue& queue, std::string_view lines) {
    bool reader_full = false;
    while (!lines.empty()) {
        const std::size_t line_break = lines.find('\n');
        const std::size_t size = line_break == std::string_view::npos ? lines.size() : line_break + 1;
        const bool needs_break = line_break == std::string_view::npos;
        const auto fits = [&] { return queue.waiting.size() + size + (needs_break ? 1 : 0) <= queue.capacity; };
        // Before a line is dropped, the reader may take what waits.
        if (!fits() && !reader_full) {
            const std::size_t before = queue.waiting.size();
            send_queued(queue);
            reader_full = queue.waiting.size() == before;
        }
        if (fits()) {
            queue.waiting.append(lines.substr(0, size));
            if (needs_break) queue.waiting.push_back('\n');
        }
        lines.remove_prefix(size);
    }
    send_queued(queue);
}

void close_queue(Trace_queue& queue) {
    forget_way(queue);
    queue.waiting.clear();
}

Trace_queue& standard_output_traces() {
    static Trace_queue queue = [] {
        Trace_queue standard_output;
        standard_output.fd = STDOUT_FILENO;
        return standard_output;
    }();
    return queue;
}
