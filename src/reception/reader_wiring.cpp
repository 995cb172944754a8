/*
 * Connects the detail window's reads to a BoxReader. For each frame the handler copies the
 * window's current settings into the reader, lets it read, then stages the box, advances the
 * counter and refreshes the items from the result. Check outcomes are translated into the refusals
 * the reader takes. The handler shares ownership of the reader and the writer, but the window and
 * the context are held by pointer or reference and must outlive it.
 */
#include "reception/reader_wiring.h"

#include "reception/U_Recepcao_Produto_Detalhe.h"
#include "reception/U_Recepcao_Produto_Rotinas.h"
#include "reception/item_writer.h"
#include "reception/supplier_label_reader.h"

#include <QLineEdit>

#include <memory>

namespace kovra::reception {

// No value means the check passed; a refusal without text is still a refusal.
std::optional<Recusa> RecusaDe(const CheckOutcome& c)
{
    if (c.ok)
        return std::nullopt;
    Recusa r;
    r.texto = c.mensagem;
    r.fonte = c.fonte;
    // The text is tested first: without it the form is Nenhuma even when erro is set. With text,
    // erro gives Erro and anything else Janela.
    r.forma = c.mensagem.empty() ? Recusa::Forma::Nenhuma : c.erro ? Recusa::Forma::Erro : Recusa::Forma::Janela;
    r.esvazia = c.limpaCodigoBarras;
    r.foco = c.foco == FocoCheck::CodigoBarras ? "edtCodBar" : c.foco == FocoCheck::Produto ? "edProduto" : "";
    return r;
}

// The context is captured by reference, so each check sees its state at the time of the read and
// not at the time of wiring.
BoxChecks ChecksDaRecepcao(ReceptionContext& contexto)
{
    BoxChecks c;
    c.ValidaCaixaConsistencia = [&contexto](int forma, const std::string& caixa) {
        return RecusaDe(ValidaCaixaConsistencia(contexto, forma, caixa));
    };
    c.ValidaNumeroNotaTransferencia = [&contexto] { return RecusaDe(ValidaNumeroNotaTransferencia(contexto)); };
    return c;
}

void LigaLeitorCaixas(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto, ReceptionServices& servicos,
                      std::function<void(const ItemRecepcao&)> estagia)
{
    // Shared because the lambda below is stored as a copyable function: its copies all write
    // through this one ItemWriter.
    auto escritor = std::make_shared<ItemWriter>(contexto, servicos);
    ReaderHooks ganchos;
    auto* j = &janela;
    // The checkbox is read at each call and the argument is ignored, so ticking it between two
    // reads takes effect at once.
    ganchos.DefineImpressaoEtiqueta = [j](double) { return j->cbImprimeEtq->isChecked(); };
    ganchos.VerificaPaletizacaoAutomatica = [&contexto](double sequencialProduto) {
        return VerificaPaletizacaoAutomatica(contexto, CarregaLinhaProduto(*contexto.session, sequencialProduto));
    };
    // --- supplier labels
    ganchos.AdicionaItemEtiquetaFornecedor = LeitorFornecedorDaJanela(janela, contexto, servicos);
    // --- end supplier labels
    auto leitor = std::make_shared<BoxReader>(
        contexto, servicos, [escritor](const ItemRecepcao& item) { return escritor->GravaItemRecepcao(item); },
        ChecksDaRecepcao(contexto), ganchos);
    janela.setLeituraHandler([j, leitor, estagia = std::move(estagia)](const std::string& quadro) {
        // What the window holds at this read: entry form, the station's cold-room addressing (it
        // picks which destinations are valid), hook pieces, printer port.
        auto& campos = leitor->janela;
        // checkedId() is -1 when no button of the group is checked; the reader then gets 0.
        campos.formaEntrada = std::max(0, j->grupoFormaEntrada->checkedId());
        campos.permiteEnderecarCamara = j->controle().permiteEnderecarCamara;
        campos.gancheira = j->cbGancheira->isChecked();
        campos.pecasGancheira = j->SpinGancheira->value();
        campos.portaImpressora = j->cbPortaImpressora->currentText().toStdString();
        // The field is looked up by name because it may be absent; the reader then keeps the
        // values it had. isVisibleTo(j) asks whether the field would show when the window does, so
        // a hidden window does not make it unfocusable.
        if (const auto* idioma = j->findChild<QLineEdit*>("edtIdioma")) {
            campos.idioma = idioma->text().toStdString();
            campos.idiomaFocavel = idioma->isVisibleTo(j) && idioma->isEnabled();
        }
        // Must come after the settings above, which the reader takes from its own copy.
        const LeituraCaixa r = leitor->LeituraPorta(quadro);
        if (r.caixaEstagiada && estagia)
            estagia(*r.caixaEstagiada); // written once the weighing confirms it
        // One step of the counter per box: caixasContadas 3 gives three calls, 0 gives none.
        for (int i = 0; i < r.caixasContadas; ++i)
            j->SomaContador();
        // Without item ids there is nothing new to show, so a refused or merely staged read skips
        // the refresh.
        if (!r.idsItens.empty()) {
            j->AtualizaItensRecepcao();
            j->HabilitaDocumentoEntrada();
        }
    });
}

} // namespace kovra::reception
