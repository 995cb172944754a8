#pragma once
// The private PostgreSQL cluster of the test run, and a database of its own for each test.
//
// Under ctest the cluster is the run's fixture (scripts/pg_cluster start-tmp, the folder named in
// the file KOVRA_PG_CLUSTER_FILE); a test binary run by hand starts one of its own in a temporary
// folder and removes it when the process ends. Each PgTestDatabase is a new database made from the
// cluster's "kovra" (orafce in it) and dropped at the end, so that tests running side by side never
// see each other's tables.
#include "platform/postgres/pg_connection.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace kovra::test {

// Set when the process's own cluster has stopped (at exit): databases still held then go with it.
inline std::atomic<bool> pgClusterStopped{false};

class PgCluster {
public:
    static PgCluster& instance()
    {
        static PgCluster c;
        return c;
    }
    const std::string& dir() const { return dir_; }
    // libpq's key=value string for a database of the cluster (the password from the pgpass file).
    std::string conninfo(const std::string& database) const
    {
        return "host=" + dir_ + " port=5432 user=kovra dbname=" + database;
    }

    ~PgCluster()
    {
        pgClusterStopped = true;
        if (own_)
            std::system(("'" KOVRA_SOURCE_DIR "/scripts/pg_cluster' stop '" + dir_ + "' >/dev/null 2>&1").c_str());
    }

private:
    PgCluster()
    {
        if (const char* file = std::getenv("KOVRA_PG_CLUSTER_FILE")) {
            std::ifstream in(file);
            std::getline(in, dir_);
        }
        if (dir_.empty()) {
            char tmpl[] = "/tmp/kovra-pg-test.XXXXXX";
            if (!mkdtemp(tmpl))
                throw std::runtime_error("cannot make a folder for the test cluster");
            dir_ = tmpl;
            own_ = true;
            const std::string cmd = "'" KOVRA_SOURCE_DIR "/scripts/pg_cluster' start '" + dir_ + "'";
            if (std::system(cmd.c_str()) != 0)
                throw std::runtime_error("the private test cluster did not start: " + cmd);
        }
        ::setenv("PGPASSFILE", (dir_ + "/pgpass").c_str(), 1);
    }
    std::string dir_;
    bool own_ = false;
};

class PgTestDatabase {
public:
    // A copy of the cluster's database `from` (by default "kovra", the dialect's schema in it; a
    // template database of the caller's, that no session may hold open while it is copied).
    explicit PgTestDatabase(const std::string& from = "kovra")
    {
        static std::atomic<int> counter{0};
        name_ = "kt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        auto& cluster = PgCluster::instance();
        admin_ = postgres::PgConnection::open(cluster.conninfo("postgres"), postgres::PgConnection::Setup::None);
        // The dialect's schema goes into the template once; a database being copied must have no
        // session, so the processes of the run take turns.
        admin_->executeNative("SELECT pg_advisory_lock(4215002)");
        try {
            if (admin_
                    ->execute("SELECT 1 FROM pg_database WHERE datname = 'kovra' AND datallowconn "
                              "AND NOT EXISTS (SELECT 1 FROM pg_shdescription d WHERE d.objoid = pg_database.oid "
                              "AND d.description = 'kovra dialect')")
                    .rows.size() == 1) {
                postgres::PgConnection::open(cluster.conninfo("kovra")); // installs and closes
                admin_->executeNative("COMMENT ON DATABASE kovra IS 'kovra dialect'");
            }
            if (from != "kovra" &&
                (from.empty() || from.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos))
                throw std::invalid_argument("not a test database name: " + from);
            admin_->executeNative("CREATE DATABASE " + name_ + " TEMPLATE " + from);
        } catch (...) {
            admin_->executeNative("SELECT pg_advisory_unlock(4215002)");
            throw;
        }
        admin_->executeNative("SELECT pg_advisory_unlock(4215002)");
    }
    ~PgTestDatabase()
    {
        if (pgClusterStopped)
            return;
        try {
            admin_->executeNative("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "test database %s not dropped: %s\n", name_.c_str(), e.what());
        }
    }
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    std::string conninfo() const { return PgCluster::instance().conninfo(name_); }
    const std::string& name() const { return name_; }
    std::shared_ptr<postgres::PgConnection> open() const { return postgres::PgConnection::open(conninfo()); }

private:
    std::string name_;
    std::shared_ptr<postgres::PgConnection> admin_;
};

} // namespace kovra::test
