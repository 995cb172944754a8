#pragma once
// A relay between sessions and a cluster's Unix socket (a cluster made by scripts/pg_cluster),
// standing for the network between a station and its server: it passes every byte both ways, and
// on request it loses the server's answer to the next COMMIT (the server did commit; the
// connection then breaks) or the next request that carries a given text (a COMMIT, a statement
// being prepared: it never reaches the server), then turns connections away for a while, as a
// server that cannot be reached. It listens in a temporary folder of its own, removed at the end.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kovra::test {

class PgRelay {
public:
    enum class Loss { None, CommitAnswer, Request };

    explicit PgRelay(const std::string& clusterDir) : server_(clusterDir + "/.s.PGSQL.5432")
    {
        char tmpl[] = "/tmp/kovra-pg-relay.XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("cannot make a folder for the relay");
        dir_ = tmpl;
        // The cluster's password, under the relay's socket folder as its host.
        std::ifstream in(clusterDir + "/pgpass");
        std::string line;
        std::getline(in, line);
        const auto port = line.find(":5432:");
        if (port == std::string::npos)
            throw std::runtime_error("the private cluster's pgpass has no line for its socket");
        {
            std::ofstream out(dir_ + "/pgpass");
            out << dir_ << line.substr(port) << "\n";
        }
        std::filesystem::permissions(dir_ + "/pgpass",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un a = address(dir_ + "/.s.PGSQL.5432");
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 16) != 0)
            throw std::runtime_error("the relay cannot listen in " + dir_);
        accepting_ = std::thread([this] { accept(); });
    }
    ~PgRelay()
    {
        stop_ = true;
        accepting_.join(); // no pipe starts after it
        for (auto& t : pipes_)
            t.join();
        ::close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PgRelay(const PgRelay&) = delete;
    PgRelay& operator=(const PgRelay&) = delete;

    std::string conninfo(const std::string& database = "kovra") const
    {
        return "host=" + dir_ + " port=5432 user=kovra dbname=" + database + " passfile=" + dir_ + "/pgpass";
    }

    // The next request a session sends that carries `text` (CommitAnswer: the next COMMIT) loses
    // what is asked; then connections are turned away for `away` (zero: the server can be reached
    // again at once).
    void lose(Loss what, std::chrono::milliseconds away = {}, const std::string& text = "COMMIT")
    {
        {
            std::lock_guard g(mutex_);
            away_ = away;
            text_ = what == Loss::CommitAnswer ? "COMMIT" : text;
        }
        loss_ = what;
    }
    // Whether the relay turns connections away now.
    bool away() const { return std::chrono::steady_clock::now() < awayUntil(); }

private:
    static sockaddr_un address(const std::string& path)
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (path.size() >= sizeof a.sun_path)
            throw std::runtime_error("socket path too long: " + path);
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        return a;
    }

    std::chrono::steady_clock::time_point awayUntil() const
    {
        std::lock_guard g(mutex_);
        return awayUntil_;
    }

    void accept()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            if (away()) {
                ::close(client);
                continue;
            }
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un a = address(server_);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            pipes_.emplace_back([this, client, server] { pipe(client, server); }); // this thread's alone
        }
    }

    // All of it to the socket; false when the other side is gone (never a SIGPIPE).
    static bool sendAll(int fd, const char* data, ssize_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            data += w;
            n -= w;
        }
        return true;
    }

    static bool contains(const char* data, ssize_t n, std::string_view what)
    {
        return std::string_view(data, static_cast<std::size_t>(n)).find(what) != std::string_view::npos;
    }

    // Both ways between one session and the server, until one side ends or a loss breaks it.
    void pipe(int client, int server)
    {
        bool commitSent = false; // a COMMIT whose answer is to be lost went through
        char buf[65536];
        while (!stop_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            if (p[0].revents) {
                const ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0)
                    break;
                const Loss loss = loss_;
                if (loss != Loss::None && contains(buf, n, text()) && loss_.exchange(Loss::None) == loss) {
                    if (loss == Loss::Request) {
                        goAway();
                        break;
                    }
                    commitSent = true;
                }
                if (!sendAll(server, buf, n))
                    break;
            }
            if (p[1].revents) {
                const ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0)
                    break;
                // The server's CommandComplete "COMMIT" ('C', its length, the tag): done on the
                // server, never told; what came before it in the answer goes through.
                const auto tag = commitSent ? std::string_view(buf, static_cast<std::size_t>(n)).find("COMMIT")
                                            : std::string_view::npos;
                if (tag != std::string_view::npos && tag >= 5) {
                    const auto before = static_cast<ssize_t>(tag - 5);
                    if (sendAll(client, buf, before))
                        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // read before the break
                    goAway();
                    break;
                }
                if (!sendAll(client, buf, n))
                    break;
            }
        }
        ::close(client);
        ::close(server);
    }

    void goAway()
    {
        std::lock_guard g(mutex_);
        awayUntil_ = std::chrono::steady_clock::now() + away_;
    }
    std::string text() const
    {
        std::lock_guard g(mutex_);
        return text_;
    }

    std::string server_;
    std::string dir_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<Loss> loss_{Loss::None};
    mutable std::mutex mutex_;
    std::chrono::milliseconds away_{};
    std::string text_;
    std::chrono::steady_clock::time_point awayUntil_{};
    std::vector<std::thread> pipes_;
    std::thread accepting_;
};

} // namespace kovra::test
