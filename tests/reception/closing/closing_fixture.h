#pragma once
// The reception list on a copy of the demo plant with reception 9300 of company 1 ready to close (a
// transfer with document kind P, warehouse 10, entity 2002 and two boxes of product 101 on pallet
// 9301), the integration API pointed at a loopback responder, an ERP procedure that records its
// calls, and the record of what the operator was shown (message boxes and the large messages).
#include "reception/list/list_fixture.h"

#include "reception/closing/reception_closing.h"
#include "reception/list/U_Recepcao_Produto.h"
#include "reception/reading/U_MensagemExpedicao.h"
#include "webhook/webhook_responder.h"

#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/sqlite_connection.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace kovra::test {

inline constexpr int kRecepcaoFechavel = 9300;
inline constexpr const char* kSenhaApi = "Senha-Da-Api-31";

class ClosingFixture : public ReceptionList {
public:
    // The cases of the tables prepare the plant through these.
    using ReceptionList::addReception;
    using ReceptionList::other;

protected:
    void SetUp() override
    {
        ReceptionList::SetUp();
        addReception(kRecepcaoFechavel, "E", "L");
        other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'P', NUMERO_ROMANEIO = NULL "
                       " WHERE ID_RECEPCAO_PRODUTO = :ID",
                       {{"ID", kRecepcaoFechavel}});
        other->execute(
            "INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, "
            " ID_RECEPCAO_PRODUTO) VALUES (9301, 'I', 'R', 101, 10, :ID)",
            {{"ID", kRecepcaoFechavel}});
        addItem(93001, "00009300001", 21.5);
        addItem(93002, "00009300002", 20.25);
        // The ERP: an API whose name says so, its resource, and a procedure that records the calls.
        other->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) "
                       "VALUES (2, 'Protheus ERP', 'https://erp.invalid/api')");
        other->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                       "NOME_RECURSO, STORED_PROCEDURE) VALUES (2, 2, 'RECEPCAOPRODUTO', "
                       "'KOVRA_MAT.PKG_INTEGRACAO_TESTE.RECEPCAO_PRODUTO')");
        auto* dialect = dynamic_cast<sqlite::OracleDialect*>(&connection->dialect());
        ASSERT_NE(dialect, nullptr);
        dialect->routines().addProcedure("KOVRA_MAT.PKG_INTEGRACAO_TESTE.RECEPCAO_PRODUTO",
                                         [this](sqlite::RoutineContext& ctx) {
                                             erp.push_back(show(ctx.args().at(0)) + "|" + show(ctx.args().at(1)));
                                             if (!erpAceita)
                                                 ctx.raiseApplicationError(20901, "ERP indisponível.");
                                         });
        ASSERT_TRUE(responder.listen());
        other->execute("UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = :U, USUARIO = 'kovra', SENHA = :S "
                       " WHERE ID_INTEGRACAO_API = 1",
                       {{"U", "http://127.0.0.1:" + std::to_string(responder.port())}, {"S", kSenhaApi}});
        modais = std::make_unique<ModalScript>([this](QDialog& d) {
            if (auto* m = qobject_cast<reception::TF_Mensagem_Expedicao*>(&d))
                grandes.push_back(m->lblMensagem->text().toStdString());
            else if (aoMostrar)
                aoMostrar(d);
            return int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        lista.reset();
        modais.reset();
        ReceptionList::TearDown();
    }

public:
    void addItem(int id, const std::string& caixa, double peso, int recepcao = kRecepcaoFechavel,
                 db::Value pallet = 9301)
    {
        other->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                       " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_PALLET, CODIGO_ALMOXARIFADO) "
                       " VALUES (:I, :R, 101, :C, :P, 10, :PAL, 10)",
                       {{"I", id}, {"R", recepcao}, {"C", caixa}, {"P", peso}, {"PAL", pallet}});
    }

    // The list on the reception's type, the reception chosen (every state shown).
    reception::TF_Recepcao_Produto& mostraLista(int id = kRecepcaoFechavel, const std::string& tipo = "E")
    {
        lista = showList(tipo);
        lista->cbEncerrados->setChecked(true);
        lista->CheckBox2->setChecked(true);
        lista->AtualizaGrid();
        EXPECT_TRUE(lista->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(id)));
        lista->ajusteEncerramento = [this](reception::ClosingSeams& s) {
            auto publica = s.publica;
            s.publica = [this, publica](const std::string& chave, const std::string& op) {
                transacaoAbertaAoPublicar = transacaoAbertaAoPublicar || base->inTransaction();
                return publica(chave, op);
            };
            if (inconsistencias)
                s.mostraInconsistencias = inconsistencias;
        };
        return *lista;
    }

    // Clicks "Encerrar" (closing or reopening, as the button reads) with the operator's answers.
    std::vector<std::string> clica(std::deque<int> respostas = {ui::mrYes, ui::mrYes, ui::mrYes})
    {
        ui::ScopedScriptedDialogs script;
        script->answers = std::move(respostas);
        grandes.clear();
        EXPECT_TRUE(lista->B_Encerra->isEnabled());
        lista->B_Encerra->click();
        QApplication::processEvents();
        std::vector<std::string> t = script->texts();
        t.insert(t.end(), grandes.begin(), grandes.end());
        return t;
    }

    std::string armazenado(const std::string& coluna, int id = kRecepcaoFechavel)
    {
        return show(scalar("SELECT " + coluna + " FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                           {{"ID", id}}));
    }
    bool fechada(int id = kRecepcaoFechavel) { return armazenado("DATA_ENCERRAMENTO", id) != "<null>"; }

    // The operations the responder received, in order ("insert", "delete").
    std::vector<std::string> operacoes()
    {
        std::vector<std::string> v;
        for (const auto& r : responder.requests()) {
            const QByteArray corpo = r.body;
            const int i = corpo.indexOf("\"operacao\"");
            const int a = corpo.indexOf('"', corpo.indexOf(':', i) + 1);
            const int b = corpo.indexOf('"', a + 1);
            v.push_back(i < 0 ? "?" : corpo.mid(a + 1, b - a - 1).toStdString());
        }
        return v;
    }

    // The log rows, oldest first: "identificador|chave|situacao|resolve|id_resolve(-: none)".
    std::vector<std::string> logs()
    {
        std::vector<std::string> out;
        auto rs =
            connection->execute("SELECT IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO, "
                                " ID_RESOLVE_INTEGRACAO FROM KOVRA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
        for (const auto& r : rs.rows)
            out.push_back(show(r[0]) + "|" + show(r[1]) + "|" + show(r[2]) + "|" + show(r[3]) + "|" +
                          (r[4].isNull() ? "-" : show(r[4])));
        return out;
    }

    host::WebhookResponder responder;
    std::unique_ptr<reception::TF_Recepcao_Produto> lista;
    std::unique_ptr<ModalScript> modais;
    std::vector<std::string> grandes;                                // texts of the large messages shown
    std::function<void(QDialog&)> aoMostrar;                         // other modal windows
    std::function<void(double, const std::string&)> inconsistencias; // replaces the divergence window
    std::vector<std::string> erp;                                    // "key|operation" per ERP call
    bool erpAceita = true;
    bool transacaoAbertaAoPublicar = false;
};

} // namespace kovra::test
