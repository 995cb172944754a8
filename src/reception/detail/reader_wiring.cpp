#include "reception/detail/reader_wiring.h"

#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/guard.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/reading/U_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor.h"
#include "reception/reading/U_Recepcao_Produto_Sequencia.h"
#include "reception/reading/supplier_label_reader.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"
#include "reception/writing/item_writer.h"

#include <QLineEdit>

#include <cmath>
#include <memory>

namespace kovra::reception {

double DiaDigitado(const QLineEdit* e)
{
    if (text::trim(e->text().toStdString()).empty())
        return 0;
    const auto d = db::parseDateTime(e->text().toStdString());
    return d ? std::floor(d->days) : 0;
}

void LeCamposDigitados(const TF_Recepcao_Produto_Detalhe& janela, JanelaLeitura& c)
{
    const auto* j = &janela;
    const DetailWidgets& w = janela.widgets();
    c.dataValidadeFocavel = w.cxDataValidade->isVisibleTo(j) && w.cxDataValidade->isEnabled();
    c.dataValidade = DiaDigitado(w.cxDataValidade);
    const double abate = DiaDigitado(w.cxDataAbate);
    c.dataAbate = abate > 0 ? db::Value(db::DateTime{abate}) : db::Value();
    c.numeroLoteVisivel = w.EdtNumeroLote->isVisibleTo(j);
    c.numeroLote = w.EdtNumeroLote->text().toStdString();
    c.pecasVisivel = w.edPecas->isVisibleTo(j);
    c.pecas = db::formatFloat(w.edPecas->Value());
    c.sif = db::parseFloat(text::trim(w.edtSif->text().toStdString())).value_or(0);
    c.procedenciaVisivel = w.pnlProcedencia->isVisibleTo(j);
}

std::function<void()> GravaCabecalhoDaJanela(TF_Recepcao_Produto_Detalhe& janela)
{
    return [j = &janela] {
        j->Grava();
        if (j->MainTable && j->MainTable->state() == db::DataSetState::Browse)
            j->MainTable->edit();
    };
}

std::function<std::optional<SequenciaRastreada>()> DialogoSequenciaDaJanela(TF_Recepcao_Produto_Detalhe& janela,
                                                                            ReceptionContext& contexto)
{
    auto* dialogo = janela.findChild<TF_Recepcao_Produto_Sequencia*>("F_Recepcao_Produto_Sequencia");
    if (!dialogo)
        dialogo = new TF_Recepcao_Produto_Sequencia(contexto, &janela);
    return [dialogo] { return dialogo->Pede(); };
}

std::function<bool(const std::string&)>
LeitorFornecedorDaJanela(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto, ReceptionServices& servicos)
{
    auto escritor = std::make_shared<ItemWriter>(contexto, servicos, ItemWriterProfile::etiquetaFornecedor());
    auto leitor = std::make_shared<SupplierLabelReader>(
        contexto, [escritor](const ItemRecepcao& item) { return escritor->GravaItemRecepcao(item); });
    auto* j = &janela;
    leitor->ganchos.DefineImpressaoEtiqueta = [j](double) { return j->cbImprimeEtq->isChecked(); };
    leitor->ganchos.VerificaPaletizacaoAutomatica = [&contexto](double sequencialProduto) {
        return VerificaPaletizacaoAutomatica(contexto, CarregaLinhaProduto(*contexto.session, sequencialProduto));
    };
    // A header being typed is stored before its label (and stays in edit); a save that fails
    // raises, and the label is not read.
    leitor->ganchos.gravaCabecalho = GravaCabecalhoDaJanela(janela);
    leitor->ganchos.completaValores = [j, &contexto](ValoresEtiquetaFornecedor& v) {
        return CompletaPorDialogo(v, contexto.campo("Código Entidade"), j);
    };
    return [j, leitor](const std::string& codigo) {
        const DetailWidgets& campos = j->widgets();
        leitor->janela.formaEntrada = LetraFormaEntrada(std::max(0, j->grupoFormaEntrada->checkedId()));
        leitor->janela.portaImpressora = j->cbPortaImpressora->currentText().toStdString();
        leitor->janela.idioma = campos.edtIdioma->text().toStdString();
        leitor->janela.sif = db::parseFloat(text::trim(campos.edtSif->text().toStdString())).value_or(0);
        leitor->janela.numeroLote = campos.EdtNumeroLote->text().toStdString();
        leitor->janela.permiteEnderecarCamara = j->controle().permiteEnderecarCamara;
        const LeituraFornecedor r = leitor->AdicionaItemEtiquetaFornecedor(codigo);
        if (r.gravacao.gravou) {
            j->AtualizaItensRecepcao();
            j->HabilitaDocumentoEntrada();
        }
        if (!r.foco.empty())
            if (auto* w = ControleDaTela(*j, r.foco); w && w->isVisible() && w->isEnabled())
                w->setFocus(Qt::OtherFocusReason);
        return r.recebido;
    };
}

ReaderWiring::ReaderWiring(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto, ReceptionServices& servicos,
                           std::function<void(const ItemRecepcao&)> estagia)
{
    auto escritor = std::make_shared<ItemWriter>(contexto, servicos);
    // The reception's own decisions go straight from the reader (box checks, pallet decision); the
    // window adds the header save, the traced-piece dialog and its supplier-label routine.
    ReaderHooks ganchos = GanchosDaRecepcao(contexto);
    auto* j = &janela;
    ganchos.gravaCabecalho = GravaCabecalhoDaJanela(janela);
    ganchos.pedeSequencia = DialogoSequenciaDaJanela(janela, contexto);
    ganchos.AdicionaItemEtiquetaFornecedor = LeitorFornecedorDaJanela(janela, contexto, servicos);
    leitor_ =
        std::make_shared<BoxReader>(contexto, servicos, GravacaoPor(escritor), ChecksDaRecepcao(contexto), ganchos);
    const std::shared_ptr<BoxReader>& leitor = leitor_; // the window's handlers keep it too
    // What the window holds at this read: entry form, the station's cold-room addressing (it picks
    // which destinations are valid), hook pieces, printer port, "Imprimir Etiqueta", label language.
    auto campos = [j, leitor] {
        auto& c = leitor->janela;
        c.formaEntrada = std::max(0, j->grupoFormaEntrada->checkedId());
        c.permiteEnderecarCamara = j->controle().permiteEnderecarCamara;
        c.gancheira = j->cbGancheira->isChecked();
        c.pecasGancheira = j->SpinGancheira->value();
        c.portaImpressora = j->cbPortaImpressora->currentText().toStdString();
        c.imprimeEtiqueta = j->cbImprimeEtq->isChecked(); // "Imprimir Etiqueta"
        LeCamposDigitados(*j, c);
        const QLineEdit* idioma = j->widgets().edtIdioma;
        c.idioma = idioma->text().toStdString();
        c.idiomaFocavel = idioma->isVisibleTo(j) && idioma->isEnabled();
    };
    auto conclui = [j, &contexto, estagia = std::move(estagia)](const LeituraCaixa& r) {
        if (contexto.encerrou)
            j->MostraEncerrada(); // found closed in the database at this read
        if (r.caixaEstagiada && estagia)
            estagia(*r.caixaEstagiada); // written once the weighing confirms it
        for (int i = 0; i < r.caixasContadas; ++i)
            j->SomaContador();
        if (!r.idsItens.empty()) {
            j->AtualizaItensRecepcao();
            j->HabilitaDocumentoEntrada();
        }
    };
    janela.setLeituraHandler([leitor, campos, conclui](const std::string& quadro) {
        campos();
        conclui(leitor->LeituraPorta(quadro));
    });
    // A code given as text (the manual barcode box, a storage-return line): the barcode path, as
    // the reader's frames go (the serial reader held meanwhile).
    janela.ProcessaCodigoBarras = [j, leitor, campos, conclui](const std::string& codigo) {
        bool recebido = false;
        j->controle().ProcessaLeitura(codigo, [&](const std::string& c) {
            campos();
            const LeituraCaixa r = leitor->CodigoManual(c);
            conclui(r);
            recebido = r.recebido;
        });
        return recebido;
    };
    // A keyboard reader (TipoLeitor "L") types into edtCodBar: Enter or leaving the edit reads the
    // code (edtCodBarExit). The edit is emptied before the read, so that a message shown meanwhile
    // (the edit loses the focus) does not read it twice.
    connect(janela.edtCodBar, &QLineEdit::editingFinished, this, [j, leitor, campos, conclui] {
        const std::string texto = j->edtCodBar->text().toStdString();
        if (text::trim(texto).empty())
            return;
        j->edtCodBar->clear();
        ui::guarded([&] {
            campos();
            const LeituraCaixa r = leitor->CodigoDigitado(texto);
            conclui(r);
            if (!r.caixaEstagiada)
                j->FocaCodigoBarras();
        });
    });
}

ReaderWiring::~ReaderWiring() = default;

} // namespace kovra::reception
