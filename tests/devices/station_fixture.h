/*
 * Gives each test its own station and puts the environment back afterwards. SetUp redirects the
 * environment first, then asks for the work folder, creates the printer folders and writes the
 * port mapping last, because each step needs paths from the earlier ones. Tests create input with
 * file, print, and read the result back with jobs or through the two pseudo-terminals.
 */
#pragma once
// A station for the label output tests: a private work folder (TMPDIR) whose PORTAS.INI maps LPT1
// and PRN to pseudo-terminals and names a spool folder with the printers "Escritorio" (default),
// "Generic / Text Only" and "Zebra"; a private station folder; the current printer reset.
#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "platform/devices/current_printer.h"
#include "platform/devices/spool_folder.h"
#include "pty_pair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace kovra::testing {

// Sets a variable, or removes it when given nullopt, and restores the former value or absence on
// destruction. Only the pointer to the name is kept, so the name must outlive the object.
class EnvVar {
public:
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class StationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // Must come before RetornaPastaTrabalho, so that the work folder is looked up under the
        // private TMPDIR.
        tmpdir_ = std::make_unique<EnvVar>("TMPDIR", tmp_.path().toStdString());
        estacao_ = std::make_unique<EnvVar>("KOVRA_PASTA_ESTACAO", std::nullopt);
        pasta = RetornaPastaTrabalho();
        spool = tmp_.filePath("spool").toStdString();
        // A folder name cannot contain a slash, so the printer "Generic / Text Only" has %2F in
        // its place.
        for (const char* p : {"Escritorio", "Generic %2F Text Only", "Zebra"})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(spool + "/" + p)));
        mapa.map("LPT1", lpt1.slavePath());
        mapa.map("PRN", prn.slavePath());
        setSpoolFolder(spool);
        devices::CurrentPrinter::reset();
    }
    void TearDown() override { devices::CurrentPrinter::reset(); }

    // Writes the mapping with the spool folder (none: CUPS).
    void setSpoolFolder(const std::string& folder)
    {
        // Starts from the ports held in mapa, so LPT1 and PRN have to be mapped before this call.
        devices::IniFile ini = mapa.mapping();
        if (folder.empty())
            ini.removeKey("SPOOL", "PASTA");
        else
            ini.setValue("SPOOL", "PASTA", folder);
        ini.setValue("SPOOL", "PADRAO", "Escritorio");
        ini.save(pasta + kArquivoMapaPortas);
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        std::string path = tmp_.filePath(QString::fromStdString(name)).toStdString();
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The jobs of a spool-folder printer, in order.
    std::vector<std::string> jobs(const std::string& printer) const
    {
        const QDir dir(QString::fromStdString(devices::FolderSpooler(spool, "").printerFolder(printer)));
        std::vector<std::string> out;
        // Job order is the order of the file names.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            out.push_back(f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>");
        }
        return out;
    }

    // Declared first and so destroyed last: the variables are restored before the folder they
    // point to is removed.
    QTemporaryDir tmp_;
    std::unique_ptr<EnvVar> tmpdir_;
    std::unique_ptr<EnvVar> estacao_;
    std::string pasta;
    std::string spool;
    PtyPair lpt1;
    PtyPair prn;
    devices::StationPorts mapa;
};

} // namespace kovra::testing
