#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "game/trace_output.h"

namespace {

// Ten bytes a line, numbered, so that order, gaps and halves show.
std::string numbered(int n) {
    const std::string digits = std::to_string(10000 + n % 10000).substr(1);
    return "line " + digits + "\n";
}

std::string numbered_lines(int from, int to) {
    std::string lines;
    for (int n = from; n < to; ++n) lines += numbered(n);
    return lines;
}

// Both ends of a reader the game writes to; the reader's end reads nothing
// until the test says so.
struct Reader {
    int game_end = -1;
    int reader_end = -1;
    ~Reader() {
        if (game_end >= 0) close(game_end);
        if (reader_end >= 0) close(reader_end);
    }
};

// A pipe of one page: full after 4096 bytes.
void open_pipe(Reader& reader) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    reader.reader_end = ends[0];
    reader.game_end = ends[1];
    ASSERT_GT(fcntl(reader.game_end, F_SETPIPE_SZ, 4096), 0);
}

void open_socket(Reader& reader) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    reader.game_end = ends[0];
    reader.reader_end = ends[1];
    const int small = 4096;
    ASSERT_EQ(setsockopt(reader.game_end, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
}

std::size_t bytes_unread(int reader_end) {
    int unread = 0;
    return ioctl(reader_end, FIONREAD, &unread) == 0 ? static_cast<std::size_t>(unread) : 0;
}

// Everything the reader can take now, without waiting.
std::string read_ready(int reader_end) {
    std::string got;
    char chunk[4096];
    for (pollfd ready{reader_end, POLLIN, 0}; poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN);) {
        const ssize_t n = read(reader_end, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

// The reader catches up: it reads what is there, the queue sends what waits,
// until nothing is left on either side.
std::string drain(Trace_queue& queue, int reader_end) {
    std::string got = read_ready(reader_end);
    for (int pass = 0; pass < 100 && !queue.waiting.empty(); ++pass) {
        send_queued(queue);
        got += read_ready(reader_end);
    }
    return got + read_ready(reader_end);
}

bool descriptor_waits(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }

class TraceOutput : public ::testing::Test {
protected:
    void SetUp() override {
        previous_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
        // A writer that waits on its reader would hang here for ever: the
        // alarm ends the run instead.
        alarm(20);
    }
    void TearDown() override {
        alarm(0);
        close_queue(queue_);
        std::signal(SIGPIPE, previous_sigpipe_);
    }
    Trace_queue queue_;

private:
    void (*previous_sigpipe_)(int) = SIG_DFL;
};

}  // namespace

TEST_F(TraceOutput, AReaderThatKeepsUpGetsEveryLineAsWritten) {
    Reader reader;
    open_pipe(reader);
    queue_.fd = reader.game_end;
    queue_lines(queue_, "クリック位置: (12, 450)\n");
    queue_lines(queue_, "-1\n-4\n1\n");
    queue_lines(queue_, "4");
    EXPECT_TRUE(queue_.waiting.empty());
    EXPECT_EQ(read_ready(reader.reader_end), "クリック位置: (12, 450)\n-1\n-4\n1\n4\n");
}

// Six hundred lines at a reader that holds about four hundred and reads
// none: the rest wait up to the queue's bound and the last are dropped,
// each line whole. When the reader catches up it gets an unbroken run from
// the first line, in order, and later lines go out again.
TEST_F(TraceOutput, AStoppedReaderNeverStopsTheWriterAndGetsWholeLinesInOrderWhenItCatchesUp) {
    struct Case {
        const char* reader;
        void (*open)(Reader&);
    };
    for (const Case c : {Case{"a full pipe", open_pipe}, Case{"a full socket", open_socket}}) {
        SCOPED_TRACE(c.reader);
        Reader reader;
        c.open(reader);
        if (HasFatalFailure()) return;
        close_queue(queue_);
        queue_.fd = reader.game_end;
        queue_.capacity = 1000;

        queue_lines(queue_, numbered_lines(0, 300));
        for (int n = 300; n < 600; ++n) queue_lines(queue_, numbered(n));
        send_queued(queue_);

        EXPECT_TRUE(descriptor_waits(reader.game_end)) << "the reader's descriptor was made not to wait";
        const std::size_t held = bytes_unread(reader.reader_end);
        const std::size_t waiting = queue_.waiting.size();
        EXPECT_LE(waiting, queue_.capacity);
        EXPECT_GT(waiting + 10, queue_.capacity) << "the queue took less than its bound";
        ASSERT_LT(held + waiting, 6000u) << "nothing was dropped: the reader was never full";

        const std::string got = drain(queue_, reader.reader_end);
        EXPECT_TRUE(queue_.waiting.empty());
        EXPECT_EQ(got.size(), held + waiting);
        const int lines = static_cast<int>(got.size() / 10);
        EXPECT_EQ(got, numbered_lines(0, lines));

        queue_lines(queue_, numbered(600));
        EXPECT_EQ(drain(queue_, reader.reader_end), numbered(600));
    }
}

// Ctrl-S on a terminal stops its output; the line discipline would hold a
// plain write until Ctrl-Q.
TEST_F(TraceOutput, APausedTerminalHoldsTheLinesUntilItGoesOnAndLeavesTheTerminalAsItWas) {
    int terminal = -1;
    int emulator = -1;
    ASSERT_EQ(openpty(&emulator, &terminal, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(terminal, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
    const int flags_before = fcntl(terminal, F_GETFL);
    queue_.fd = terminal;

    ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
    const std::string lines = numbered_lines(0, 50);
    queue_lines(queue_, lines);
    for (int pass = 0; pass < 10; ++pass) send_queued(queue_);
    EXPECT_EQ(read_ready(emulator), "");
    EXPECT_EQ(queue_.waiting, lines);
    EXPECT_EQ(fcntl(terminal, F_GETFL), flags_before);

    ASSERT_EQ(tcflow(terminal, TCOON), 0);
    EXPECT_EQ(drain(queue_, emulator), lines);
    close_queue(queue_);
    close(terminal);
    close(emulator);
}

TEST_F(TraceOutput, LinesForAReaderThatHasGoneAreDroppedAndNothingWaits) {
    Reader reader;
    open_pipe(reader);
    close(reader.reader_end);
    reader.reader_end = -1;
    queue_.fd = reader.game_end;
    queue_lines(queue_, numbered_lines(0, 20));
    EXPECT_TRUE(queue_.waiting.empty());
    queue_lines(queue_, numbered(20));
    EXPECT_TRUE(queue_.waiting.empty());
}
