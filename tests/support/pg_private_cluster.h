#pragma once
// A PostgreSQL cluster of one test's own, for the tests that stop and restart the server (the
// test run's shared cluster serves the others): scripts/pg_cluster makes it in a temporary folder,
// listening only on a Unix socket there, and removes it at the end, also when the test fails.
// Its password is in its own pgpass file, named in its connection strings. Unlike the shared
// cluster's, its commits are durable.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace kovra::test {

class PrivatePgCluster {
public:
    PrivatePgCluster()
    {
        char tmpl[] = "/tmp/kovra-pg-own.XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("cannot make a folder for a private cluster");
        dir_ = tmpl;
        if (!script("start"))
            throw std::runtime_error("the private cluster did not start in " + dir_);
        // A commit is on disk when it is answered, as on a plant's server: an immediate stop (a
        // crash's) loses nothing that was committed.
        const std::string conf = "echo 'synchronous_commit = on' >> '" + dir_ + "/data/postgresql.conf'";
        if (std::system(conf.c_str()) != 0 || !pgCtl("reload"))
            throw std::runtime_error("the private cluster's commits are not made durable");
    }
    ~PrivatePgCluster() { script("stop"); }
    PrivatePgCluster(const PrivatePgCluster&) = delete;
    PrivatePgCluster& operator=(const PrivatePgCluster&) = delete;

    // libpq's key=value string for a database of the cluster.
    std::string conninfo(const std::string& database = "kovra") const
    {
        return "host=" + dir_ + " port=5432 user=kovra dbname=" + database + " passfile=" + dir_ + "/pgpass";
    }

    // The cluster's folder: its socket, its pgpass.
    const std::string& dir() const { return dir_; }

    // pg_ctl on the cluster's server, as its owner: "restart -m fast", "stop -m immediate", "start".
    bool pgCtl(const std::string& action) const
    {
        const std::string bin = "/usr/lib/postgresql/15/bin/pg_ctl";
        std::string cmd =
            "'" + bin + "' -D '" + dir_ + "/data' -l '" + dir_ + "/server.log' -w -t 60 " + action + " >/dev/null 2>&1";
        if (::geteuid() == 0)
            cmd = "runuser -u kovra-pg -- " + cmd;
        return std::system(cmd.c_str()) == 0;
    }

private:
    bool script(const std::string& what) const
    {
        const std::string cmd = "'" KOVRA_SOURCE_DIR "/scripts/pg_cluster' " + what + " '" + dir_ + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    std::string dir_;
};

} // namespace kovra::test
