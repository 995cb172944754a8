#pragma once
// What the database tests share: sessions registered under an alias for the life of one test (the
// library's "Data_Base" unless told otherwise), closed and unregistered when the test ends so that
// no later test finds them; and one text form of a value for table-driven comparisons.
#include "platform/db/session.h"
#include "platform/db/value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kovra::test {

// NULL is "<null>", integers and floats in their shortest form, dates "date:<day number>", texts
// as they are, blobs "<blob>".
inline std::string show(const db::Value& v)
{
    if (v.isNull())
        return "<null>";
    if (v.isInteger())
        return std::to_string(std::get<std::int64_t>(v.storage()));
    if (v.isFloat()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v.storage()));
        return buf;
    }
    if (v.isDateTime()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "date:%.15g", std::get<db::DateTime>(v.storage()).days);
        return buf;
    }
    if (v.isText())
        return std::get<std::string>(v.storage());
    return "<blob>";
}

class SessionFixture : public ::testing::Test {
protected:
    void TearDown() override { closeSessions(); }

    // A session on the connection registered under alias, until the test ends.
    std::shared_ptr<db::Session> registerSession(std::shared_ptr<db::Connection> connection,
                                                 const std::string& alias = db::kDataBase)
    {
        auto s = db::Session::create(alias, std::move(connection));
        sessions_.push_back(s);
        return s;
    }

    // A session made elsewhere (a second session, say), closed and unregistered with the others.
    void keepSession(std::shared_ptr<db::Session> s) { sessions_.push_back(std::move(s)); }

    // Closes and unregisters every session registered so far, latest first.
    void closeSessions()
    {
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
            (*it)->close();
            (*it)->unregister();
        }
        sessions_.clear();
    }

private:
    std::vector<std::shared_ptr<db::Session>> sessions_;
};

} // namespace kovra::test
