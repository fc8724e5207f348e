// Children through posix_spawnp, their two output pipes read with poll on the caller's thread.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "child_process.h"

extern char** environ;

namespace platform {

namespace {

// The poll period at which a stop request is seen while the child says nothing.
constexpr int kStopPollMs = 100;

void CloseBoth(int fds[2]) {
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
}

}  // namespace

ChildEnd RunChild(const std::vector<std::string>& argv,
                  const std::function<bool(std::string_view)>& output, std::string& errors,
                  std::size_t errorBytes, const std::atomic<int>* stop) {
    ChildEnd end;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (argv.empty()) {
        end.startError = ENOENT;
        return end;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        end.startError = errno;
        CloseBoth(out);
        CloseBoth(err);
        return end;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        end.startError = spawned;
        close(out[0]);
        close(err[0]);
        return end;
    }
    end.started = true;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    bool ending = false;
    char buffer[64 * 1024];
    while (open > 0) {
        if (!ending && stop != nullptr && stop->load() != 0) {
            ending = true;
            kill(pid, SIGTERM);
        }
        const int ready = poll(fds, 2, kStopPollMs);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            pollfd& fd = fds[i];
            if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
                continue;
            }
            const std::string_view piece(buffer, static_cast<std::size_t>(got));
            if (i == 1) {
                if (errors.size() < errorBytes) {
                    errors.append(piece.substr(0, errorBytes - errors.size()));
                }
            } else if (!ending && !output(piece)) {
                ending = true;
                kill(pid, SIGTERM);
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        end.exited = true;
        end.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

}  // namespace platform
