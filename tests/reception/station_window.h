#pragma once
// The demo station KOVRA-DEMO for a detail window under test, on a copy of the demo plant: its
// serial scale (COM1) and reader (COM2) on pseudo-terminals, its station folder and temporary
// folder private to the test, messages scripted, the scheduler driven by hand.
#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/station_ports.h"
#include "platform/ui/dialogs.h"
#include "reception/core/reception_services.h"
#include "reception/station/reception_scale.h"
#include "scale_frames.h"
#include "support/demo_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace kovra::test {

class StationWindow : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        ASSERT_TRUE(tmp.isValid());
        tmpdir = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp.path().toStdString());
        estacaoDir =
            std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp.filePath("estacao").toStdString());
        ASSERT_TRUE(QDir().mkpath(tmp.filePath("estacao")));
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        // The large message in its window, as the operator meets it.
        dialogos->largeWindow = [](const ui::LargeMessage& m) { ui::QtDialogs().largeMessage(m); };
    }

    // Counts the frames the window's scale reads.
    void contaQuadros(reception::ReceptionScale& balanca)
    {
        QObject::connect(&balanca.ComDataPacketBalanca, &devices::DataPacket::packet,
                         [this](const QByteArray&) { ++quadros; });
    }
    // One frame of the demo scale (STX, settled "S", 16 digits of grams with 3 decimals, ETX),
    // read after the station's waiting time.
    void pesa(int gramas)
    {
        const int antes = quadros;
        balancaPty.write(QuadroBalancaDemo(gramas));
        ASSERT_TRUE(QTest::qWaitFor([&] { return quadros > antes; }, 5000));
        relogio->advance(std::chrono::seconds(1));
    }

    QTemporaryDir tmp;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir, estacaoDir;
    kovra::testing::PtyPair balancaPty, leitorPty;
    ui::ScopedScriptedDialogs dialogos;
    std::shared_ptr<reception::ManualScheduler> relogio = std::make_shared<reception::ManualScheduler>();
    int quadros = 0;
};

} // namespace kovra::test
