#include "reception/closing/reception_closing.h"
#include "reception/writing/box_checks.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "reception/closing/reception_post_rules.h"
#include "reception/closing/webhook/Webhooks.API.RecebimentoProdutos.h"
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"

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

// What the publication of a reception tells about its items: their count, keys, weights and
// pieces as committed. Read under the write lock, so that no item lands while it is read.
std::vector<db::Value> ItensPublicados(double idRecepcao)
{
    auto rs =
        sessao()->execute("SELECT /*PRG #314*/ COUNT(1), NVL(SUM(ID_ITEM_RECEPCAO_PRODUTO), 0), NVL(SUM(PESO), 0),"
                          "       NVL(SUM(QUANTIDADE), 0)"
                          "  FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", idRecepcao}});
    return rs.rows.empty() ? std::vector<db::Value>{} : rs.rows[0];
}

bool mesmosItens(const std::vector<db::Value>& a, const std::vector<db::Value>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (db::valueToString(a[i]) != db::valueToString(b[i]))
            return false;
    return true;
}

// The closing's write found the reception other than the publication told.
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

ReceptionClosing::ReceptionClosing(db::Query& registro, ReceptionServices& servicos, QWidget* dono)
    : registro_(registro), servicos_(servicos), dono_(dono)
{
    seams.mostraInconsistencias = [this](double id, const std::string& tipo) {
        TF_Recepcao_Produto_Inconsistencias janela(sessao(), id, tipo, {}, dono_.data());
        ui::execModal(janela);
    };
    seams.publica = [this](const std::string& id, const std::string& operacao) {
        webhook::OpcoesConexao opcoes;
        opcoes.scheduler = servicos_.scheduler;
        opcoes.janela = dono_;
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

        // What the publication will count, read under the write lock (released before the
        // service is called: other stations keep working while it answers).
        const std::vector<db::Value> publicados =
            numaTransacao([&] { return std::optional(ItensPublicados(id)); }).value();

        // The outside service, with no transaction open: a refusal leaves nothing of the
        // operation written (the stamps go with the cache).
        const std::string operacao = encerrar ? "I" : "D";
        const bool habilitado = U_KOVRA::RecursoIntegracaoHabilitado(kApiWebhooks, kRecursoRecebimento);
        if (habilitado) {
            try {
                publica(chave, operacao);
            } catch (const OperatorError& e) {
                descarta(registro_);
                ui::showError(e.what());
                return false;
            }
        }

        // The write. Should it fail after the service accepted, the service is told the opposite
        // at once; both exchanges are in its log.
        // The write takes the lock before it looks: items that another station committed since
        // the publication's count, or a closing or reopening stored meanwhile, refuse it, and the
        // service is told the opposite, as for a failed write.
        try {
            numaTransacao([&] {
                if (!mesmosItens(ItensPublicados(id), publicados))
                    throw RecepcaoMudou{kMsgItensDuranteEncerramento};
                if (EncerramentoAlteradoNoBanco(registro_))
                    throw RecepcaoMudou{kMsgEncerramentoAlterado};
                registro_.applyUpdates();
            });
            registro_.commitUpdates();
        } catch (const SilentAbort&) {
            throw;
        } catch (const RecepcaoMudou& mudou) {
            descarta(registro_);
            std::string mensagem = mudou.mensagem;
            if (habilitado) {
                try {
                    publica(chave, encerrar ? "D" : "I");
                } catch (const std::exception& e2) {
                    mensagem += "\r" + std::string(e2.what());
                }
            }
            ui::showError(mensagem);
            return false;
        } catch (const std::exception& e) {
            descarta(registro_);
            std::string mensagem = e.what();
            if (habilitado) {
                try {
                    publica(chave, encerrar ? "D" : "I");
                } catch (const std::exception& e2) {
                    mensagem += "\r" + std::string(e2.what());
                }
            }
            ui::showError(mensagem);
            return false;
        }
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
