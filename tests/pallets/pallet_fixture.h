#pragma once
// The demo plant with a recording label runner (see the label tests), scripted standard dialogs,
// and the large shop-floor messages recorded instead of shown. The plant is the embedded engine's
// file, or for a suite that runs on both engines (engine()) a database of the test run's private
// server cluster made from the server's demo plant (see the label tests' fixture).
#include "devices/labels/label_fixture.h"
#include "host/plantdb/fixture.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"

#include <QString>

#include <string>
#include <vector>

namespace kovra::pallets::test {

class PalletTest : public devices::test::LabelTest {
public:
    void SetUp() override
    {
        LabelTest::SetUp();
        previousRunner = ui::setModalRunner([this](QDialog& d) {
            if (auto* m = qobject_cast<TF_ImpressaoEtiquetasMensagem*>(&d)) {
                const QString t = m->Label1->text().isEmpty() ? m->Panel1Caption->text() : m->Label1->text();
                grandes.push_back(t.toStdString());
                return 1;
            }
            return 0;
        });
        previousErrors = ui::setErrorHandler([this](const std::exception& e) { erros.emplace_back(e.what()); });
    }
    void TearDown() override
    {
        ui::setModalRunner(std::move(previousRunner));
        ui::setErrorHandler(std::move(previousErrors));
        LabelTest::TearDown();
    }

    void q(const std::string& sql, const db::Params& p = {}) { session->execute(sql, p); }
    double num(const std::string& sql, const db::Params& p = {}) { return scalar(sql, p).number().value_or(-1); }
    // A pallet row (no address unless given).
    void pallet(int id, const std::string& situacao, db::Value produto, db::Value endereco = {}, db::Value camara = {},
                const std::string& tipo = "N")
    {
        q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, TIPO, SEQUENCIAL_PRODUTO, ID_ENDERECO_ALMOXARIFADO, "
          "ID_CAMARA, CODIGO_ALMOXARIFADO) VALUES (:I, :S, 'R', :T, :P, :E, :C, 10)",
          {{"I", id}, {"S", situacao}, {"T", tipo}, {"P", produto}, {"E", endereco}, {"C", camara}});
    }
    // A box on a pallet.
    void caixa(db::Value idPallet, db::Value produto = 101)
    {
        static int n = 50000;
        ++n;
        q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET, PESO) "
          "VALUES (:I, :N, :P, :PA, 20)",
          {{"I", n}, {"N", std::to_string(n)}, {"P", produto}, {"PA", idPallet}});
    }
    // What a refusal must leave alone: pallets and addresses as they are.
    std::string estado()
    {
        std::string s;
        for (const auto& sql :
             {"SELECT ID_PALLET, SITUACAO, ID_ENDERECO_ALMOXARIFADO, ID_CAMARA FROM KOVRA_PCP.PALLET ORDER BY 1",
              "SELECT ID_ENDERECO_ALMOXARIFADO, ALOCADO, SITUACAO FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO ORDER BY 1"})
            for (const auto& r : session->execute(sql).rows) {
                for (const auto& v : r)
                    s += db::valueToString(v) + ",";
                s += ";";
            }
        return s;
    }

    ui::ScopedScriptedDialogs dialogos;
    std::vector<std::string> grandes; // the large messages, "\r" shown as line breaks
    std::vector<std::string> erros;   // errors that reached the error window
    ui::ModalRunner previousRunner;
    ui::ErrorHandler previousErrors;
};

} // namespace kovra::pallets::test
