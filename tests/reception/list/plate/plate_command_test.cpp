// kovra-host plate on the demo plant, as its own process.
#include "demo_database.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

class PlateCommand : public kovra::test::DemoDatabase {
protected:
    // Standard output, then standard error when out is false.
    std::string run(const QString& placa, int& rc, bool out = true)
    {
        QProcess p;
        p.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"),
                {"plate", QString::fromStdString(path), "--plate", placa});
        EXPECT_TRUE(p.waitForFinished(30000));
        rc = p.exitCode();
        return (out ? p.readAllStandardOutput() : p.readAllStandardError()).toStdString();
    }
};

TEST_F(PlateCommand, YesterdaysTruckIsFoundOthersAreNotAndAPartialPlateIsRefused)
{
    int rc = -1;
    EXPECT_EQ(run("ABC 1D23", rc), "pesagem_ok=S cancelou=N\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(run("ABC 1D24", rc), "pesagem_ok=N cancelou=N\n");
    EXPECT_EQ(rc, 0);
    EXPECT_NE(run("ABC 1D2", rc, false).find("placa incompleta"), std::string::npos);
    EXPECT_EQ(rc, 1);
}

} // namespace
