#include "reception/closing/reception_closing.h"
#include "reception/writing/box_checks.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "reception/closing/reception_post_rules.h"
#include "reception/closing/webhook/Webhooks.API.RecebimentoProdutos.h"

#include <optional>
#include <type_traits>

namespace kovra::reception {

namespace {

std::shared_ptr<db::Session> sessao() { return db::Session::byAlias(db::kDataBase); }

std::string textoId(double id) { return db::valueToString(db::Value(static_cast<std::int64_t>(id))); }

// Runs work in a transaction of its own (a savepoint inside one already open); rolled back on error.
template <class F>
auto numaTransacao(F&& trabalho)
{
    auto s = sessao();
    db::Transaction t = s->startTransaction();
    if constexpr (std::is_void_v<decltype(trabalho())>) {
        trabalho();
        t.commit();
    } else {
        auto r = trabalho();
        if (r)
            t.commit();
        else
            t.rollback();
        return r;
    }
}

// The record back as it was fetched: the stamps posted into its cache are dropped.
void descarta(db::Query& registro) noexcept
{
    try {
        if (registro.state() != db::DataSetState::Browse)
            registro.cancel();
        registro.cancelUpdates();
    } catch (...) {
        // The failure under way is the one the operator must see.
    }
}

// Takes the reception's row until the transaction ends, as every box written into it does: the
// boxes that other stations read meanwhile wait for this transaction, then find the reception as
// it leaves it.
void TomaRecepcao(double idRecepcao)
{
    sessao()->execute("UPDATE /*PRG #314*/ KOVRA_VEN.RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = ID_RECEPCAO_PRODUTO"
                      " WHERE ID_RECEPCAO_PRODUTO = :ID",
                      {{"ID", idRecepcao}});
}

// The write found the reception closed or reopened elsewhere since the record read it.
struct RecepcaoMudou {
    std::string mensagem;
};

} // namespace

std::string MensagemPalletsAbertos(const std::vector<double>& pallets)
{
    std::string lista;
    for (double p : pallets)
        lista += (lista.empty() ? "" : ", ") + textoId(p);
    return "Antes de Encerrar a Recepção é necessário Encerrar os seguintes Pallets: " + lista +
           ".\r\r"
           "Deseja encerrá-los agora ?";
}

std::string MensagemDivergenciasPendentes(int quantidade)
{
    return "Operação não permitida! Existe(m) " + std::to_string(quantidade) +
           " divergência(s) sem justificativa para esta Recepção. Verifique!";
}

ReceptionClosing::ReceptionClosing(db::Query& registro, ReceptionServices& servicos)
    : registro_(registro), servicos_(servicos)
{
    seams.publica = [this](const std::string& id, const std::string& operacao) {
        webhook::OpcoesConexao opcoes;
        opcoes.scheduler = servicos_.scheduler;
        opcoes.aguardando = seams.aguardando;
        webhook::TRecebimentoProdutos modulo(opcoes);
        return modulo.Post_RecebimentoProdutos(id, "N", operacao, "N");
    };
}

std::vector<double> ReceptionClosing::PalletsAbertos(double idRecepcao)
{
    auto rs = sessao()->execute("SELECT /*PRG #314*/ DISTINCT P.ID_PALLET, PR.CODIGO_PRODUTO, PR.DESCRICAO"
                                "  FROM KOVRA_PCP.PALLET P"
                                "  JOIN KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP ON IRP.ID_PALLET = P.ID_PALLET"
                                "  JOIN KOVRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IRP.SEQUENCIAL_PRODUTO"
                                " WHERE P.SITUACAO = 'I' AND IRP.ID_RECEPCAO_PRODUTO = :P_ID_RECEPCAO_PRODUTO"
                                " ORDER BY P.ID_PALLET",
                                {{"P_ID_RECEPCAO_PRODUTO", idRecepcao}});
    std::vector<double> ids;
    for (const auto& r : rs.rows) {
        const double id = r[0].number().value_or(0);
        if (ids.empty() || ids.back() != id)
            ids.push_back(id);
    }
    return ids;
}

bool ReceptionClosing::VerificaSeExisteJustificativa(double idRecepcao, const std::string& tipoDocumento)
{
    if (tipoDocumento != "N" && tipoDocumento != "R")
        return true;
    // The package commits; inside a transaction of its own that commit ends only its own work.
    numaTransacao([&] {
        sessao()->execute(
            " BEGIN /*PRG #314*/ \n"
            "   kovra_ven.pkg_historico_recepcao_produto.gera_historico_recepcao(:id_recepcao_produto); \n"
            "   COMMIT; \n"
            " END; ",
            {{"id_recepcao_produto", idRecepcao}});
    });
    return DivergenciasPendentes(idRecepcao) == 0;
}

int ReceptionClosing::DivergenciasPendentes(double idRecepcao)
{
    auto rs = sessao()->execute("SELECT /*PRG #314*/ COUNT(1) QUANTIDADE FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO"
                                " WHERE JUSTIFICADO = 0 AND ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO",
                                {{"ID_RECEPCAO_PRODUTO", idRecepcao}});
    return rs.rows.empty() ? 0 : static_cast<int>(rs.rows[0][0].number().value_or(0));
}

bool ReceptionClosing::PermiteEncerrar(double idRecepcao, const std::string& tipoDocumento,
                                       const std::string& v_operacao)
{
    if ((tipoDocumento != "N" && tipoDocumento != "R") || v_operacao == "DESFAZER")
        return true;
    return DivergenciasPendentes(idRecepcao) <= 0;
}

void ReceptionClosing::VerificaEtiquetasIncompletas(double idRecepcao)
{
    auto rs = sessao()->execute("SELECT /*PRG #314*/ 1 FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IT"
                                "  JOIN KOVRA_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
                                " WHERE NVL(PROD.UTILIZA_ATUALIZACAO_ETQ_RECP, 0) = 1 AND NVL(IT.INCOMPLETA, 0) = 1"
                                "   AND IT.ID_RECEPCAO_PRODUTO = :ID",
                                {{"ID", idRecepcao}});
    if (!rs.rows.empty()) {
        ui::showWarning(kMsgEtiquetasIncompletas);
        throw SilentAbort();
    }
}

void ReceptionClosing::publica(const std::string& id, const std::string& operacao)
{
    std::string resultado;
    try {
        resultado = seams.publica(id, operacao);
    } catch (const std::exception& e) {
        throw OperatorError(kMsgErroWebhook + std::string(e.what()));
    }
    if (resultado != "OK")
        throw OperatorError(kMsgErroWebhook + resultado);
}

std::optional<std::string> ReceptionClosing::grava()
{
    const double id = registro_.fieldByName("ID_RECEPCAO_PRODUTO").asFloat();
    try {
        numaTransacao([&] {
            TomaRecepcao(id);
            if (EncerramentoAlteradoNoBanco(registro_))
                throw RecepcaoMudou{kMsgEncerramentoAlterado};
            registro_.applyUpdates();
        });
    } catch (const SilentAbort&) {
        throw;
    } catch (const RecepcaoMudou& mudou) {
        return mudou.mensagem;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

void ReceptionClosing::devolveCarimbos()
{
    const double id = registro_.fieldByName("ID_RECEPCAO_PRODUTO").asFloat();
    numaTransacao([&] {
        TomaRecepcao(id);
        auto rs =
            sessao()->execute("SELECT /*PRG #314*/ USUARIO_ENCERRAMENTO, DATA_ENCERRAMENTO, DATA_DESFAZ_ENCERRAMENTO"
                              "  FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                              {{"ID", id}});
        // Only a closing that is still this one's (closed by this user, not reopened since): a
        // reopening made elsewhere meanwhile stays. The time is not compared: a server keeps it to
        // the second.
        if (rs.rows.empty() || rs.rows[0][1].isNull() || !rs.rows[0][2].isNull() ||
            db::valueToString(rs.rows[0][0]) != registro_.fieldByName("Usuário Encerramento").asString())
            return;
        sessao()->execute(
            "UPDATE /*PRG #314*/ KOVRA_VEN.RECEPCAO_PRODUTO"
            "   SET DATA_ENCERRAMENTO = :DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO = :USUARIO_ENCERRAMENTO,"
            "       DATA_DESFAZ_ENCERRAMENTO = :DATA_DESFAZ, USUARIO_DESFAZ_ENCERRAMENTO = :USUARIO_DESFAZ"
            " WHERE ID_RECEPCAO_PRODUTO = :ID",
            {{"DATA_ENCERRAMENTO", registro_.fieldByName("Data Encerramento").oldValue()},
             {"USUARIO_ENCERRAMENTO", registro_.fieldByName("Usuário Encerramento").oldValue()},
             {"DATA_DESFAZ", registro_.fieldByName("Data Desfaz Encerramento").oldValue()},
             {"USUARIO_DESFAZ", registro_.fieldByName("Usuario Desfaz Encerramento").oldValue()},
             {"ID", id}});
    });
}

bool ReceptionClosing::Encerra() { return executa(Operacao::Encerrar); }
bool ReceptionClosing::DesfazEncerramento() { return executa(Operacao::Desfazer); }

bool ReceptionClosing::executa(Operacao op)
{
    const bool encerrar = op == Operacao::Encerrar;
    if (!registro_.active() || registro_.isEmpty())
        return false;
    const double id = registro_.fieldByName("ID_RECEPCAO_PRODUTO").asFloat();
    const std::string chave = textoId(id);
    const std::string tipoDocumento = registro_.fieldByName("TIPO_DOCUMENTO").asString();
    const std::string tipoRecepcao = registro_.fieldByName("Tipo Recepção").asString();

    if (ui::ask(encerrar ? kMsgConfirmaEncerramento : kMsgConfirmaDesfazer) != ui::mrYes)
        return false;
    try {
        if (encerrar) {
            // Open pallets: closed on the operator's word, which stands whatever follows.
            const std::vector<double> pallets = PalletsAbertos(id);
            if (!pallets.empty()) {
                if (ui::ask(MensagemPalletsAbertos(pallets)) != ui::mrYes)
                    return false;
                numaTransacao([&] {
                    for (double p : pallets)
                        sessao()->execute("UPDATE /*PRG #314*/ KOVRA_PCP.PALLET SET SITUACAO = 'C'"
                                          " WHERE ID_PALLET = :ID_PALLET",
                                          {{"ID_PALLET", p}});
                });
            }
            // Divergences: the operator justifies them in their window, with nothing held open.
            if (!VerificaSeExisteJustificativa(id, tipoDocumento)) {
                if (seams.mostraInconsistencias)
                    seams.mostraInconsistencias(id, tipoRecepcao);
                if (!PermiteEncerrar(id, tipoDocumento, "ENCERRAR")) {
                    ui::showWarning(MensagemDivergenciasPendentes(DivergenciasPendentes(id)));
                    return false;
                }
            }
            VerificaEtiquetasIncompletas(id);
        } else if (tipoDocumento == "N") {
            auto rs = sessao()->execute(
                "SELECT /*PRG #314*/ NE.SITUACAO, P.RECEPCAO_FISICA"
                "  FROM KOVRA_VEN.RECEPCAO_PRODUTO RP"
                "  JOIN KOVRA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = RP.ID_ENTIDADE"
                "  JOIN KOVRA_MAT.NOTA_ENTRADA NE ON NE.NOTA_ENTRADA = RP.NUMERO_NOTA_ENTRADA AND NE.SERIE = RP.SERIE"
                "   AND NE.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR"
                "  LEFT JOIN KOVRA_MAT.NOTA_ENTRADA_PARAMETROS P ON P.CODIGO_EMPRESA = RP.CODIGO_EMPRESA"
                " WHERE RP.ID_RECEPCAO_PRODUTO = :ID",
                {{"ID", id}});
            if (!rs.rows.empty() && db::valueToString(rs.rows[0][0]) == "F" &&
                db::valueToString(rs.rows[0][1]) == "O") {
                ui::showWarning(kMsgDesfazerNotaFechada);
                return false;
            }
        }

        // The stamps, posted into the record's cache through every save rule: a refused save stops
        // here, before anyone outside is told.
        registro_.edit();
        const db::Value agora(U_KOVRA::RetornaDataHoraServidor());
        const db::Value usuario(U_KOVRA::RetornaUsuario());
        if (encerrar) {
            registro_.fieldByName("Data Encerramento").setValue(agora);
            registro_.fieldByName("Usuário Encerramento").setValue(usuario);
            registro_.fieldByName("Data Desfaz Encerramento").clear();
            registro_.fieldByName("Usuario Desfaz Encerramento").clear();
        } else {
            registro_.fieldByName("Data Encerramento").clear();
            registro_.fieldByName("Usuário Encerramento").clear();
            registro_.fieldByName("Data Desfaz Encerramento").setValue(agora);
            registro_.fieldByName("Usuario Desfaz Encerramento").setValue(usuario);
            registro_.fieldByName("IMPRESSO").setAsInteger(0);
        }
        registro_.post();

        // The ERP procedure, committed on its own (false: its message was shown).
        if (U_KOVRA::IntegracaoProtheusConfigurada()) {
            const bool aceito = numaTransacao([&] {
                return U_KOVRA::ExecutaIntegracaoProtheus(U_KOVRA::TRecursoIntegracaoProtheus::riRECEPCAOPRODUTO, chave,
                                                          encerrar ? 0 : 2, "");
            });
            if (!aceito) {
                descarta(registro_);
                return false;
            }
        }

        const std::string operacao = encerrar ? "I" : "D";
        const bool habilitado = U_KOVRA::RecursoIntegracaoHabilitado(kApiWebhooks, kRecursoRecebimento);
        // A closing is written before the outside service hears of it, a reopening after: either
        // way no item lands between what the service is told and what the plant stores (a closed
        // reception takes none), whatever the other stations read meanwhile.
        if (encerrar) {
            if (auto erro = grava()) {
                descarta(registro_);
                ui::showError(*erro);
                return false;
            }
            if (habilitado) {
                try {
                    publica(chave, operacao);
                } catch (const OperatorError& e) {
                    // The service refused: the closing's stamps are put back, the reception open.
                    std::string mensagem = e.what();
                    try {
                        devolveCarimbos();
                    } catch (const std::exception& e2) {
                        mensagem += "\r" + std::string(e2.what());
                    }
                    descarta(registro_);
                    ui::showError(mensagem);
                    return false;
                }
            }
        } else {
            // The outside service, with no transaction open: a refusal leaves nothing of the
            // reopening written (the stamps go with the cache).
            if (habilitado) {
                try {
                    publica(chave, operacao);
                } catch (const OperatorError& e) {
                    descarta(registro_);
                    ui::showError(e.what());
                    return false;
                }
            }
            // Should the write fail after the service accepted, the service is told the opposite
            // at once; both exchanges are in its log.
            if (auto erro = grava()) {
                descarta(registro_);
                std::string mensagem = *erro;
                if (habilitado) {
                    try {
                        publica(chave, "I");
                    } catch (const std::exception& e2) {
                        mensagem += "\r" + std::string(e2.what());
                    }
                }
                ui::showError(mensagem);
                return false;
            }
        }
        registro_.commitUpdates();
        if (seams.depois) {
            try {
                seams.depois();
            } catch (...) {
                // The list's refresh after the write: its errors change nothing that was written.
            }
        }
        return true;
    } catch (const SilentAbort&) {
        descarta(registro_);
        return false;
    } catch (...) {
        descarta(registro_);
        throw;
    }
}

} // namespace kovra::reception
