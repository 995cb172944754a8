/*
 * Builds the reception detail windows and opens the dialogs reached from them. MontaJanelaDetalhe
 * makes the window with its panel parts, MontaPesagem adds the weighing, and AbreJanelaRecepcao
 * adds the box reads last because they forward transfer boxes to that weighing. The parts are held
 * by the window's partes(), while the callbacks between them keep plain pointers or references and
 * so never extend the window's life. Both dialog functions give the reader back through a local
 * destructor, so no way out of them can skip it.
 */
#include "reception/detail/detail_assembly.h"

#include "platform/db/query.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Material_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/batch_buttons_wiring.h"
#include "reception/detail/detail_actions_wiring.h"
#include "reception/detail/header_lookups_wiring.h"
#include "reception/detail/material_panel_wiring.h"
#include "reception/detail/reader_wiring.h"
#include "reception/detail/weighing_panel_wiring.h"
#include "reception/detail/weighing_wiring.h"
#include "reception/stock_return/U_RecepcaoProdutoDetalheRetornoEstoque.h"

#include <QToolButton>

namespace kovra::reception {

std::unique_ptr<TF_Recepcao_Produto_Detalhe> MontaJanelaDetalhe(ReceptionContext& contexto, ReceptionServices& servicos,
                                                                QWidget* dono)
{
    auto janela = std::make_unique<TF_Recepcao_Produto_Detalhe>(contexto, servicos, dono);
    // The callbacks keep this raw pointer. It stays valid when the unique_ptr is returned, since
    // only ownership moves and the window keeps its address.
    TF_Recepcao_Produto_Detalhe* j = janela.get();
    // Each part is put in before the next is made: the later ones reach the earlier ones.
    auto& partes = janela->partes();
    partes.cabecalho = std::make_shared<HeaderLookupsWiring>(*j);     // header lookups
    partes.painelPesagem = std::make_shared<WeighingPanelWiring>(*j); // the weighing panel as typed
    partes.acoes = std::make_shared<DetailActionsWiring>(*j);         // antenna, pallet frame, keys
    partes.acoes->abrirEstorno = [j] { AbreEstornoDetalhe(*j); };
    partes.material = std::make_shared<MaterialPanelWiring>(*j);  // material weighing
    partes.botoesLote = std::make_shared<BatchButtonsWiring>(*j); // export and storage-return buttons
    ui::connectGuarded(j->b_Detalhe, &QToolButton::clicked, j, [j](bool) { AbreDetalhesRecepcao(*j); });
    ui::connectGuarded(j->SpeedButton3, &QToolButton::clicked, j, [j](bool) { j->SpeedButton3Click(); });
    return janela;
}

// The returned reference points at the object held in partes.pesagem. Calling this again for the
// same window replaces that object, so a reference kept from the first call must not be used
// afterwards.
WeighingWiring& MontaPesagem(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto,
                             ReceptionServices& servicos)
{
    auto& partes = janela.partes();
    partes.pesagem = std::make_shared<WeighingWiring>(janela, contexto, servicos);
    return *partes.pesagem;
}

std::unique_ptr<forms::TF_DetailGrid5> AbreJanelaRecepcao(const std::string& tipo, ReceptionContext& contexto,
                                                          ReceptionServices& servicos, QWidget* dono)
{
    if (tipo == "N") {
        // The callback is stored in the window it points to, so it holds a bare pointer; an owning
        // one would keep the window alive in a cycle. The scheduler is copied into it, so the
        // callback does not depend on `servicos` still existing when the button is used.
        auto retorno = std::make_unique<TF_RecepcaoProdutoDetalheRetornoEstoque>(contexto, servicos, dono);
        // "Estornar": the reversal as the stock return opens it (no box counter, no tags).
        retorno->abrirEstorno = [r = retorno.get(), agenda = servicos.scheduler](ReceptionContext& c) {
            AberturaEstorno a;
            a.origem = OrigemEstorno::RetornoEstoque;
            a.scheduler = agenda;
            AbreEstornoRecepcao(c, std::move(a), r);
        };
        return retorno;
    }
    auto janela = MontaJanelaDetalhe(contexto, servicos, dono);
    // The weighing and the reads are built over this reference and not over the `servicos`
    // argument, so they see the same services as the window's controller.
    ReceptionServices& proprios = janela->controle().servicos; // the window's own
    WeighingWiring& pesagem = MontaPesagem(*janela, contexto, proprios);
    // A transfer box waiting for its weighing is confirmed by the panel.
    janela->partes().leitura = std::make_shared<ReaderWiring>(
        *janela, contexto, proprios, [&pesagem](const ItemRecepcao& item) { pesagem.EstagiaTransferencia(item); });
    return janela;
}

// Chooses the list by which group box is shown, products first; with neither shown nothing opens.
// isVisibleTo asks about visibility relative to the window, so the choice also holds while the
// window itself is not on screen.
void AbreDetalhesRecepcao(TF_Recepcao_Produto_Detalhe& janela)
{
    auto& controle = janela.controle();
    const ReceptionContext& contexto = controle.contexto;
    const bool leitor = contexto.formaEntrada() == "L";
    // Resumes the reader when the function ends, including the early returns for an empty grid and
    // an exception from a dialog. With an entry form other than "L" `ativo` is false and the
    // reader is left alone both ways.
    struct Leitor {
        ReceptionDetailController& c;
        bool ativo;
        ~Leitor()
        {
            if (ativo)
                c.RetomaLeitor();
        }
    } retoma{controle, leitor};
    if (leitor)
        controle.SuspendeLeitor();
    // Keeps a null field as an empty Value, so that the isNull tests after the refresh can tell
    // "no key" from a key of 0.
    auto valor = [](db::Query& q, const char* campo) {
        return q.fieldByName(campo).isNull() ? db::Value{} : q.fieldByName(campo).value();
    };
    if (janela.GroupBoxProdutos->isVisibleTo(&janela)) {
        auto& itens = janela.Q_Item_Recepcao_Produto;
        if (!itens.active() || itens.isEmpty())
            return;
        // The key is taken before the dialog opens, because the refresh afterwards reads the items
        // again and the current row can no longer be relied on.
        const db::Value produto = valor(itens, "SEQUENCIAL_PRODUTO");
        TF_Recepcao_Produto_Detalhe_Item lista(
            ListaCaixasRecepcao::de(contexto, produto.number().value_or(0),
                                    itens.fieldByName("CODIGO_DESCRICAO_PRODUTO").asString()),
            &janela);
        lista.AbreLista();
        ui::execModal(lista);
        janela.AtualizaItensRecepcao();
        // The refresh may leave the query closed, and a null key has no row to go back to; in both
        // cases the cursor stays where the refresh put it.
        if (itens.active() && !produto.isNull())
            itens.locate("SEQUENCIAL_PRODUTO", produto);
        janela.HabilitaDocumentoEntrada();
    } else if (janela.GroupBoxMateriais->isVisibleTo(&janela)) {
        auto& itens = janela.Q_Item_Recepcao_Material;
        if (!itens.active() || itens.isEmpty())
            return;
        // Same sequence as for products, keyed by the material code; a null code opens the list
        // with 0 and is not searched for afterwards.
        const db::Value material = valor(itens, "CODIGO_MATERIAL");
        TF_Recepcao_Produto_Detalhe_Material_Item lista(contexto.session, contexto.idRecepcao(),
                                                        material.number().value_or(0),
                                                        itens.fieldByName("NOME").asString(), &janela);
        lista.AbreLista();
        ui::execModal(lista);
        janela.AtualizaItensRecepcao();
        if (itens.active() && !material.isNull())
            itens.locate("CODIGO_MATERIAL", material);
    }
}

// Returns what AbreEstornoRecepcao reports and refreshes the items only when that is true. The
// refresh still runs with the reader handed over, since `retoma` is destroyed after it.
bool AbreEstornoDetalhe(TF_Recepcao_Produto_Detalhe& janela)
{
    auto& controle = janela.controle();
    // The reversal reads with the station's reader: the port is handed over while it is open and
    // taken back after, its buffers cleared.
    struct Retoma {
        ReceptionDetailController& c;
        ~Retoma() { c.RetomaLeitor(); }
    } retoma{controle};
    controle.CedeLeitor();
    AberturaEstorno a;
    a.origem = OrigemEstorno::DetalheRecepcao;
    a.contadorCaixa = [&janela] { janela.ContadorCaixa(); };
    a.rfid = controle.servicos.rfid;
    a.scheduler = controle.servicos.scheduler;
    const bool aberta = AbreEstornoRecepcao(controle.contexto, std::move(a), nullptr);
    if (aberta)
        janela.AtualizaItensRecepcao();
    return aberta;
}

} // namespace kovra::reception
