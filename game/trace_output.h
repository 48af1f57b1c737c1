#pragma once
// The traces on standard output are best effort: a reader that stops (a
// paused terminal, a full pipe) or goes never stops the game. A line the
// reader cannot take at once waits, whole and in order, in a bounded queue
// and goes out when the reader takes it; once the queue is full, a new line
// is dropped whole. Nothing here ever waits on the reader, and the
// descriptor's own flags stay as they are: a terminal's are the shell's too.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// A full pipe's worth again: over 25 shuffles of 1000 steps.
constexpr std::size_t TRACE_QUEUE_BYTES = 64 * 1024;

struct Trace_queue {
    int fd = -1;                               // where the lines go
    std::size_t capacity = TRACE_QUEUE_BYTES;  // the most that waits, in bytes
    std::string waiting;  // whole lines not yet taken; the first may have gone out in part

    // How the lines reach fd, found when the first goes out and again
    // whenever fd comes to stand for another file.
    enum class Way { unknown, plain, socket, own_nonblocking, polled } way = Way::unknown;
    int own_fd = -1;  // for own_nonblocking: the same file opened again, without waiting
    dev_t device = 0;
    ino_t inode = 0;
};

// Queues each line of `lines` (each ending in '\n'; the last is given one
// if it has none) that fits whole beside what waits, drops the others, then
// sends what the reader takes now.
void queue_lines(Trace_queue& queue, std::string_view lines);

// Sends as much of what waits as the reader takes now, in order.
void send_queued(Trace_queue& queue);

// Closes what the queue opened; what still waits is dropped.
void close_queue(Trace_queue& queue);

// Standard output's queue, for the game's traces. The main loop sends what
// waits on every pass, so the lines go out as soon as the reader catches up.
Trace_queue& standard_output_traces();
