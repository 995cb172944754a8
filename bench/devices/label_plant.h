#pragma once
// The plant of the label benchmarks: a demo plant database with 100,000 boxes of product 101 (ids
// 100001 to 200000), the session "Data_Base", LPT1 mapped to a pseudo-terminal, and a label runner
// on the station's output that treats any operator message as a failure; recebeEtiqueta waits for
// one whole label on the printer side.
#include "devices/pty_pair.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "devices/label_runner.h"
#include "devices/station_label_output.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kovra::bench {

struct LabelPlant {
    QTemporaryDir dir;
    std::shared_ptr<db::Session> session;
    std::unique_ptr<kovra::testing::PtyPair> lpt1;
    std::unique_ptr<devices::LabelRunner> runner;

    // extra: engine statements run on the new database before the session opens.
    explicit LabelPlant(const std::function<void(sqlite::SqliteConnection&)>& extra = {})
    {
        ::setenv("TMPDIR", dir.path().toLocal8Bit().constData(), 1);
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        auto conn = plantdb::openPlantConnection(path);
        conn->executeNative(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
            "DATA_PRODUCAO, CODIGO_EMPRESA, QUANTIDADE) "
            "SELECT 100000 + i, printf('%08d', 100000 + i), 101, 20.5, 46370, 1, 4 FROM n");
        if (extra)
            extra(*conn);
        session = db::Session::create("Data_Base", conn);
        session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        lpt1 = std::make_unique<kovra::testing::PtyPair>();
        devices::StationPorts mapa = MapaPortasEstacao();
        mapa.map("LPT1", lpt1->slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        devices::LabelRunner::Services s;
        s.output = std::make_shared<devices::StationLabelOutput>();
        s.mensagem = [](const std::string& texto, int, bool) { throw std::runtime_error(texto); };
        s.pausa = [](std::chrono::milliseconds) {};
        runner = std::make_unique<devices::LabelRunner>(std::move(s));
    }

    // What the printer side received up to and including `fim` (the end of one label), once the
    // runner has finished the job (its outbox row marked). A label that stops arriving for 5 s
    // fails the benchmark rather than waiting for ever.
    std::string recebeEtiqueta(const std::string& fim)
    {
        std::string recebido;
        while (recebido.find(fim) == std::string::npos) {
            const std::string parte = lpt1->read(1, 5000);
            if (parte.empty())
                throw std::runtime_error("the label did not reach the printer; received: " + recebido);
            recebido += parte;
        }
        runner->aguardaOcioso(std::chrono::seconds(10));
        return recebido;
    }
};

} // namespace kovra::bench
