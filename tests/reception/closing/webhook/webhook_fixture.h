#pragma once
// What the webhook tests share: a copy of the demo plant per test whose API "DolvantiWebhooks" the
// test points at a loopback responder, a certificate authority and server certificate made once per
// run by openssl, a manual scheduler for the transfer time-out, one reception with items (9100), and
// the log rows as text.
#include "support/demo_database.h"

#include "reception/closing/webhook/Webhooks.API.Conn.h"
#include "reception/closing/webhook/Webhooks.API.RecebimentoProdutos.h"
#include "reception/core/reception_services.h"
#include "webhook/webhook_pki.h"
#include "webhook/webhook_responder.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

namespace kovra::test {

using host::WebhookReply;
using host::WebhookRequest;
using host::WebhookResponder;
using reception::ManualScheduler;
using reception::webhook::OpcoesConexao;
using reception::webhook::TConexao;
using reception::webhook::TRecebimentoProdutos;

inline constexpr const char* kSenha = "S3nha-Do-Webhook-77";
inline constexpr const char* kUsuario = "kovra";
inline constexpr const char* kServico = "webhooks/recebimento-produtos";
inline constexpr double kRecepcao = 9100;

class WebhookFixture : public DemoDatabase {
protected:
    static const host::WebhookPki& pki()
    {
        static QTemporaryDir dir;
        static const host::WebhookPki made = host::makeWebhookPki(dir.path());
        return made;
    }

    void SetUp() override
    {
        DemoDatabase::SetUp();
        base = session(db::kDataBase);
        scheduler = std::make_shared<ManualScheduler>();
        relogio = std::make_unique<db::ScopedClock>([this] { return agora; });
        insereRecepcao();
        ASSERT_TRUE(responder.listen());
        aponta(responder);
    }

    void TearDown() override
    {
        relogio.reset();
        DemoDatabase::TearDown();
    }

    // The API's address (NULL when url is empty) and credentials.
    void aponta(const std::string& url, const std::string& usuario = kUsuario, const std::string& senha = kSenha)
    {
        connection->execute("UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = :U, USUARIO = :N, SENHA = :S "
                            " WHERE ID_INTEGRACAO_API = 1",
                            {{"U", url.empty() ? db::Value() : db::Value(url)},
                             {"N", usuario.empty() ? db::Value() : db::Value(usuario)},
                             {"S", senha.empty() ? db::Value() : db::Value(senha)}});
    }
    void aponta(const WebhookResponder& r, const std::string& caminho = "")
    {
        aponta(std::string(r.tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(r.port()) + caminho);
    }

    OpcoesConexao opcoes(bool confiaCa = false)
    {
        OpcoesConexao o;
        o.http.tempoLimite = std::chrono::seconds(30);
        o.http.arquivoCa = confiaCa ? pki().caFile : QString();
        o.scheduler = scheduler;
        return o;
    }

    std::string publica(const std::string& operacao = "I", bool confiaCa = false, const std::string& id = "9100")
    {
        TRecebimentoProdutos r(opcoes(confiaCa));
        return r.Post_RecebimentoProdutos(id, "N", operacao, "N");
    }

    // Reception 9100 (company 1, a transfer with shipping list 800, entity 9001) with three boxes of
    // two products: B200 12,3 + 4,1 kg, A100 7,25 kg.
    void insereRecepcao()
    {
        connection->execute("INSERT INTO KOVRA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA, CODIGO_ENTIDADE, CPF_CNPJ, NOME) "
                            "VALUES (9001, 1, 9001, '12.345.678/0001-90', 'Frigorífico Teste')");
        for (auto [seq, codigo] : {std::pair{9001, "B200"}, {9002, "A100"}})
            connection->execute("INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) "
                                "VALUES (:S, :C, 'Produto de teste')",
                                {{"S", seq}, {"C", codigo}});
        connection->execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, "
                            " DATA_RECEPCAO, TIPO_RECEPCAO, TIPO_DOCUMENTO, NUMERO_ROMANEIO, SERIE, ID_ENTIDADE, "
                            " SITUACAO) VALUES (9100, 1, :D, 'T', 'R', 800, '1', 9001, 'A')",
                            {{"D", db::makeDateTime(2026, 12, 17, 9, 30, 5)}});
        int caixa = 0;
        for (auto [produto, peso] : {std::pair{9001, 12.3}, {9001, 4.1}, {9002, 7.25}}) {
            ++caixa;
            connection->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, "
                                " ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, QUANTIDADE, PESO) "
                                " VALUES (:I, 9100, :P, :C, 1, :W)",
                                {{"I", 9100 + caixa}, {"P", produto}, {"C", 91000 + caixa}, {"W", peso}});
        }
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
    // Every column of every log and resource row, as one text (to look for what must not be there).
    std::string tudoRegistrado()
    {
        std::string out;
        for (const char* t : {"KOVRA_MAT.INTEGRACAO_LOG", "KOVRA_MAT.INTEGRACAO_RECURSO"})
            for (const auto& r : connection->execute(std::string("SELECT * FROM ") + t).rows)
                for (const auto& v : r)
                    out += show(v) + "\n";
        return out;
    }
    std::string coluna(const std::string& nome, int linha = 0)
    {
        auto rs = connection->execute("SELECT " + nome + " FROM KOVRA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
        return linha < static_cast<int>(rs.rows.size()) ? show(rs.rows[linha][0]) : "<no row>";
    }

    WebhookResponder responder; // plain HTTP on loopback; the API points at it
    std::shared_ptr<db::Session> base;
    std::shared_ptr<ManualScheduler> scheduler;
    double agora = db::makeDateTime(2026, 12, 17, 10, 0, 0).days;
    std::unique_ptr<db::ScopedClock> relogio;
};

} // namespace kovra::test
