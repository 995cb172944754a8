/*
 * Opens the reception window, modally or not, and builds what it works with: the default services,
 * the factory of detail windows and the settings context of a company. Function-local statics hold
 * the last opened window, the non-modal windows, the factory and the service adjustment, each
 * created at its first use. An adjustment has to be set before ServicosPadrao runs, because it is
 * applied once to each set of services as that set is built.
 */
#include "reception/reception_opening.h"

#include "common/U_KOVRA.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "reception/U_RecepcaoProdutoDetalheRetornoEstoque.h"
#include "reception/U_Recepcao_Produto_Detalhe.h"
#include "reception/U_Recepcao_Produto_Estornar.h"
#include "reception/database_authenticator.h"
#include "reception/reader_wiring.h"
#include "reception/reception_weighing.h"
#include "reception/weighing/weighing_wiring.h"

#include <QPointer>

#include <cstdio>
#include <vector>

namespace kovra::reception {

namespace {

QPointer<TF_Recepcao_Produto>& referencia()
{
    static QPointer<TF_Recepcao_Produto> p;
    return p;
}

// The windows of non-modal calls, kept until LiberaJanelasRecepcao.
std::vector<QPointer<TF_Recepcao_Produto>>& abertas()
{
    static std::vector<QPointer<TF_Recepcao_Produto>> v;
    return v;
}

// The windows the export's list opens, unless one is set with DefineFabricaJanelaDetalhe: the
// stock-return window for type N, the detail window for every other type.
DetailWindowFactory FabricaPadrao()
{
    return [](const std::string& tipo, ReceptionContext& contexto, ReceptionServices& servicos,
              QWidget* dono) -> std::unique_ptr<forms::TF_DetailGrid5> {
        // --- stock return ---
        if (tipo == "N") {
            auto retorno = std::make_unique<TF_RecepcaoProdutoDetalheRetornoEstoque>(contexto, servicos, dono);
            // "Estornar": the reversal as the stock return opens it (no box counter, no tags).
            auto* r = retorno.get();
            // The callback is stored in the window it points to, so the raw pointer lives as long
            // as the callback's owner; moving the unique_ptr out does not change the address. The
            // scheduler is copied into the capture and does not depend on the services argument.
            r->abrirEstorno = [r, agenda = servicos.scheduler](ReceptionContext& c) {
                AberturaEstorno a;
                a.origem = OrigemEstorno::RetornoEstoque;
                a.scheduler = agenda;
                AbreEstornoRecepcao(c, std::move(a), r);
            };
            return retorno;
        }
        // --- end stock return ---
        auto janela = std::make_unique<TF_Recepcao_Produto_Detalhe>(contexto, servicos, dono);
        ReceptionServices& proprios = janela->controle().servicos;         // the window's own
        // Has to come before LigaLeitorCaixas, whose callback captures this panel pointer by
        // value.
        PesagemJanela* pesagem = LigaPesagem(*janela, contexto, proprios); // the weighing panel
        // A transfer box waiting for its weighing is confirmed by the panel.
        LigaLeitorCaixas(*janela, contexto, proprios,
                         [pesagem](const ItemRecepcao& item) { EstagiaTransferencia(*pesagem, item); });
        return janela;
    };
}

DetailWindowFactory& fabrica()
{
    static DetailWindowFactory f = FabricaPadrao();
    return f;
}

std::function<void(ReceptionServices&)>& ajuste()
{
    static std::function<void(ReceptionServices&)> a;
    return a;
}

// Binds the parameters by name and copies the row out before the local query is destroyed. A
// select without rows gives an empty SettingsRow, whose columns all read as Null.
SettingsRow Linha(const std::vector<std::string>& sql, const db::Params& params)
{
    db::Query q;
    q.setSql(sql);
    for (const auto& [nome, valor] : params)
        q.paramByName(nome).value = valor;
    q.open();
    return SettingsRow::from(q);
}

} // namespace

TF_Recepcao_Produto* F_Recepcao_Produto() { return referencia().data(); }

void DefineFabricaJanelaDetalhe(DetailWindowFactory f) { fabrica() = std::move(f); }
const DetailWindowFactory& FabricaJanelaDetalhe() { return fabrica(); }

void DefineAjusteServicos(std::function<void(ReceptionServices&)> a) { ajuste() = std::move(a); }

ReceptionServices ServicosPadrao()
{
    ReceptionServices s;
    s.scheduler = std::make_shared<QtScheduler>();
    s.authenticator = std::make_shared<DatabaseAuthenticator>();
    s.labels = std::make_shared<EngineLabelRequester>(); // the library's label runner
    // Runs after the three defaults are in place, so the adjustment can replace any of them.
    if (ajuste())
        ajuste()(s);
    return s;
}

void PreparaContexto(ReceptionContext& c, db::Query* registro, double codigoEmpresa)
{
    c.session = db::Session::byAlias(db::kDataBase);
    c.record = registro;
    c.codigoEmpresa = codigoEmpresa;
    const db::Params empresa{{"CODIGO_EMPRESA", codigoEmpresa}};
    c.parametrosVen = Linha({"SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"}, empresa);
    c.parametrosPcp = Linha({"SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"}, empresa);
    // The box-number prefix: the company's code as "000" when its labels print it.
    const SettingsRow numeracao = Linha(
        {"SELECT IMPRIME_EMPRESA FROM KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"},
        empresa);
    c.prefixoEmpresaEtiqueta.clear();
    // The width is a minimum: company 7 gives "007" and company 1234 gives "1234". With the
    // setting off, null or without a row, the prefix stays cleared.
    if (numeracao.number("IMPRIME_EMPRESA") == 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(codigoEmpresa));
        c.prefixoEmpresaEtiqueta = buf;
    }
    c.nomeTerminal = U_KOVRA::RetornaNomeEstacao();
    // The station row is found by company and terminal name, so nomeTerminal must be filled before
    // this select.
    c.estacao = Linha(
        {"SELECT * FROM KOVRA_PCP.PARAMETRO_BALANCA", " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ESTACAO = :ESTACAO"},
        {{"CODIGO_EMPRESA", codigoEmpresa}, {"ESTACAO", c.nomeTerminal}});
    c.funcionario = Linha({"SELECT * FROM KOVRA_RH.FUNCIONARIO WHERE USERNAME = USER"}, {});
    c.versaoControleEstoque =
        static_cast<int>(U_KOVRA::RetornaConfiguracao("VERSAO_CONTROLE_ESTOQUE").number().value_or(0));
    c.codigoPaisEmpresa = U_KOVRA::RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
    // A context prepared again must not carry these two flags over from its previous use.
    c.encerrou = false;
    c.loginConfirmado = false;
}

void Ex_F_Recepcao_Produto(bool modal, const std::function<bool()>& relogioConfere)
{
    auto* janela = new TF_Recepcao_Produto(ServicosPadrao(), FabricaJanelaDetalhe());
    QPointer<TF_Recepcao_Produto> guarda(janela);
    referencia() = janela; // a QPointer: it clears itself whenever the window goes
    if (modal) {
        // Deletes the modal window on both ways out, the refused clock check and the normal close.
        // It goes through the QPointer, so a window already destroyed reads as null and the delete
        // does nothing.
        struct Libera {
            QPointer<TF_Recepcao_Produto>& janela;
            ~Libera() { delete janela.data(); }
        } libera{guarda};
        // Only modal calls are checked; the window already exists but has not been shown, and a
        // false answer discards it after the warning.
        if (!relogioConfere()) {
            ui::showWarning(kMsgRelogioDivergente);
            return;
        }
        ui::execModal(*janela);
        return;
    }
    abertas().push_back(guarda);
    janela->show();
}

void LiberaJanelasRecepcao()
{
    // The list is moved out and emptied first, so a window's destructor that reaches abertas()
    // cannot disturb the vector being walked. Windows closed and destroyed earlier are null
    // entries here.
    auto janelas = std::move(abertas());
    abertas().clear();
    for (auto& j : janelas)
        delete j.data();
}

} // namespace kovra::reception
