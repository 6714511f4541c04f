#pragma once
// zarvento-host at a pseudo-terminal, as a person runs it: what it prints is read as it comes, and a
// line is typed once the host shows it waits (its prompt), never after a fixed pause.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace hosttest {

class Terminal {
public:
    Terminal(const std::vector<std::string>& args, int columns = 80) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = 24;
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            std::vector<char*> argv;
            std::string program = std::string(ZV_BINARY_DIR) + "/zarvento-host";
            argv.push_back(program.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads until `text` appears after the last place waited for; false after `seconds` without it
    // or when the host closed the terminal.
    bool waitFor(const std::string& text, int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            const auto at = output_.find(text, mark_);
            if (at != std::string::npos) {
                mark_ = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(int(left.count()))) return false;
        }
    }
    // Ctrl-C as typed: the terminal sends the interrupt to the host.
    void interrupt() { (void)!write(master_, "\x03", 1); }
    void type(const std::string& line) {
        const std::string l = line + "\n";
        (void)!write(master_, l.data(), l.size());
    }
    // Waits for the host to end, reading what is left; its exit code (-1 when killed).
    int exitCode(int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline && readSome(200)) {
        }
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Everything printed so far; since the last place waited for.
    const std::string& output() const { return output_; }
    std::string sinceMark(std::size_t from) const { return output_.substr(from); }
    std::size_t mark() const { return mark_; }

private:
    bool readSome(int timeoutMs) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;  // EIO: the host closed its side
        output_.append(buf, std::size_t(n));
        return true;
    }
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string output_;
    std::size_t mark_ = 0;
};

}  // namespace hosttest
