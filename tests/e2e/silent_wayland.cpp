// A Wayland display that never answers: it listens on a socket, takes
// every client that connects and reads what it sends, and replies nothing.
// It writes a line for each client it takes. Killed, it hangs up on them all.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOCKET_PATH\n", argv[0]);
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::fprintf(stderr, "silent_wayland: socket path too long: %s\n", argv[1]);
        return 2;
    }
    std::strcpy(address.sun_path, argv[1]);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0) {
        std::perror("silent_wayland");
        return 1;
    }
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                fds.push_back({client, POLLIN, 0});
                // The test waits for this line before it hangs up.
                std::printf("client %zu\n", fds.size() - 1);
                std::fflush(stdout);
            }
        }
        char sink[4096];
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents != 0 && read(fds[i].fd, sink, sizeof sink) <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;  // poll passes over it from now on
            }
    }
}
