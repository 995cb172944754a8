/*
 * Wires the detail window's product weighing to the scale, the confirm button and the product
 * field. Each scale reading goes through painel(), which gathers the panel's state, and comes back
 * to aplica(), which writes the weight, sets lamps and buttons and may start the confirmation. The
 * button then calls executa(), which runs ConfirmacaoPesagem and turns its result into messages,
 * cleared fields and a refreshed list. Leaving the product field runs saidaProduto(), which fills
 * the panel and arms the scale's machine for the next weight. These steps share one Pesagem, whose
 * lambdas hold a raw pointer to it, so it must live as long as they can be called.
 */
#include "reception/detail/weighing_wiring.h"

#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_actions_wiring.h"
#include "reception/detail/material_panel_wiring.h" // material weighing
#include "reception/detail/reader_wiring.h"
#include "reception/weighing/hook_writer.h"
#include "reception/weighing/reception_manual_entry.h"
#include "reception/weighing/reception_weighing.h"
#include "reception/weighing/scale_reader.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"
#include "reception/writing/box_checks.h"

#include <QAbstractButton>
#include <QLabel>

#include <array>

namespace kovra::reception {

struct WeighingWiring::Pesagem {
    Pesagem(TF_Recepcao_Produto_Detalhe& j, ReceptionContext& c, const ReceptionServices& s)
        : janela(j), ctx(c), servicos(s)
    {
        // A weighing prints through the label engine and writes its hook rows unless the caller
        // gives its own.
        if (!servicos.labels)
            servicos.labels = std::make_shared<EngineLabelRequester>();
        if (!servicos.hooks)
            servicos.hooks = std::make_shared<DbHookWriter>(ctx);
    }

    TF_Recepcao_Produto_Detalhe& janela;
    ReceptionContext& ctx;
    // A copy, so the defaults filled in by the constructor stay here and never reach the caller's
    // services.
    ReceptionServices servicos;
    // Declared before leitor and confirmacao because their lambdas keep its raw pointer: members
    // are destroyed in reverse order, so the writer outlives both.
    std::unique_ptr<ItemWriter> escritor;
    // One slot for the current reading, handed to both EscritorDaPesagem and LeitorDaPesagem. Both
    // must get this same pointer, or what one side stores would not be seen by the other.
    std::shared_ptr<std::optional<LeituraPesagem>> atual = std::make_shared<std::optional<LeituraPesagem>>();
    std::unique_ptr<BoxReader> leitor;
    std::unique_ptr<ConfirmacaoPesagem> confirmacao;
    std::unique_ptr<BotaoPesagem> botao;
    std::unique_ptr<ScaleReader> balanca;
    std::shared_ptr<Scheduler> relogio;
    // True just while ExecutaPesagemProduto runs; painel() passes it on, so a scale reading that
    // arrives meanwhile is judged as one during a confirmation.
    bool confirmando = false;
    // Taken from the product in saidaProduto() once it is accepted, and read by painel() while the
    // product panel is shown.
    double pesoMinimo = 0;
    // Carried from one saidaProduto() to the next: it goes into LeProdutoDigitado and is replaced
    // by the value that comes back.
    double codigoPesagemAntigo = 0;

    static void poeValor(TNumEdit* e, double v) { e->setValue(v); }
    static void texto(QLabel* l, const std::string& t)
    {
        l->setText(QString::fromStdString(t));
        l->setToolTip(l->text()); // whole in the hint when the row cuts it
    }
    static void habilita(QWidget* w, bool on) { w->setEnabled(on); }
    void lampada(bool on)
    {
        if (janela.LedProduto) {
            janela.LedProduto->setProperty("ligado", on);
            janela.LedProduto->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
        }
    }
    // With no entry form checked the button group's id is -1, which counts here as form 0.
    int forma() const { return std::max(0, janela.grupoFormaEntrada->checkedId()); }
    // The box's number, product, tare and pieces: what a staged transfer box locks.
    std::array<QWidget*, 4> caixaProdutoTaraPecas() const
    {
        const DetailWidgets& w = janela.widgets();
        return {w.edtNumeroCaixa, w.edProduto, w.edtTara, w.edPecas};
    }

    // Built afresh from the widgets at each call, so the scale reader judges a weight by what the
    // user has typed and focused at that moment.
    PainelPesagem painel() const
    {
        PainelPesagem p;
        p.produto = janela.widgets().edProduto->Value();
        p.material = janela.widgets().edMaterial->Value();
        p.tara = janela.widgets().edtTara->Value();
        p.taraMaterial = janela.widgets().edtTaraMaterial->Value();
        auto* peso = janela.widgets().edPeso;
        auto* pesoMaterial = janela.widgets().edPesoMaterial;
        // The focused weight edit tells which field the reading is for. With neither focused,
        // p.foco keeps its default.
        if (peso && peso->hasFocus())
            p.foco = CampoPeso::Produto;
        else if (pesoMaterial && pesoMaterial->hasFocus())
            p.foco = CampoPeso::Material;
        auto* pnl = janela.widgets().pnlProduto;
        // isVisibleTo asks whether the panel would show if the window did, so it holds even before
        // the window is on screen. A missing panel counts as the product's being shown.
        p.painelProduto = !pnl || pnl->isVisibleTo(&janela);
        p.tipoMaterial = ctx.tipoRecepcao() == "M";
        p.temCategoria = !ctx.campo("ID_CATEGORIA_RECEPCAO_PRODUTO").isNull();
        p.formaEntrada = forma();
        p.automatico = janela.cbPesoAutomatico->isChecked();
        p.transferenciaPendente = confirmacao && !confirmacao->vconfirmou_peso_transferencia();
        p.confirmando = confirmando;
        p.pedidoPendente = botao && botao->pedidoPendente();
        p.pesoMinimo = pesoMinimo;
        // With the product panel hidden, the pending request and the minimum weight come from the
        // material panel instead. The confirming flag is combined, not replaced, so a product
        // confirmation still running counts too.
        if (!p.painelProduto) {
            MaterialPanelWiring& m = janela.material();
            p.pedidoPendente = m.botao().pedidoPendente();
            p.confirmando = p.confirmando || m.confirmando();
            p.pesoMinimo = m.pesoMinimo();
        }
        return p;
    }

    // Writes just the values the reading carries and leaves the other widgets alone. The
    // confirmation comes last because executa() reads the weight back from the edit, not from r.
    void aplica(const ResultadoLeitura& r)
    {
        if (r.ignorado)
            return;
        if (r.pesoProduto)
            poeValor(janela.widgets().edPeso, *r.pesoProduto);
        if (r.pesoMaterial)
            poeValor(janela.widgets().edPesoMaterial, *r.pesoMaterial);
        if (r.lblPeso)
            texto(janela.widgets().lblPeso, db::formatFloatMask(*r.lblPeso, "#,##0.000"));
        if (auto* l = janela.widgets().lblPeso; l && r.cor != CorPeso::Inalterada)
            l->setStyleSheet(r.cor == CorPeso::Verde ? "color: lime" : "color: rgb(255, 51, 51)");
        // Must come before the confirmation below, which clicks a button only when it is enabled.
        if (r.alteraBotoes) {
            lampada(r.ledProduto);
            habilita(janela.widgets().B_Pesagem, r.botaoProduto);
            habilita(janela.widgets().b_PesagemMaterial, r.botaoMaterial);
            if (janela.LedMaterial) {
                janela.LedMaterial->setProperty("ligado", r.ledMaterial);
                janela.LedMaterial->setText(r.ledMaterial ? QStringLiteral("●") : QStringLiteral("○"));
            }
        }
        if (!r.confirmar)
            return;
        // The material panel shown: its button, or its requested weighing, takes the weight.
        if (MaterialPanelWiring& m = janela.material(); m.visivel()) {
            if (m.botao().pedidoPendente())
                ui::guarded([&] { m.b_PesagemMaterialClick(true); });
            else if (auto* b = janela.widgets().b_PesagemMaterial; b && b->isEnabled())
                b->click();
            // Leaves even when the material button is disabled, so a weight taken with the
            // material panel shown does not fall through to the product's confirmation.
            return;
        }
        // A pending request is answered by calling the button's handler with true, which works
        // even while the button is disabled. Without one, the weight acts as a user's click and
        // passes false through the connection made in the constructor.
        if (botao && botao->pedidoPendente())
            ui::guarded([&] { botao->B_PesagemClick(estado(), true); });
        else if (auto* b = janela.widgets().B_Pesagem; b && b->isEnabled())
            b->click();
    }

    // The settings are read at each click, so a change of entry form, label or automatic option
    // counts from the next weighing.
    BotaoPesagem::Estado estado() const
    {
        BotaoPesagem::Estado e;
        const auto& p = janela.controle().parametroPeriferico;
        e.protocolo = p.protocoloBalancaPrix == 1;
        // Narrowed to one char because enviaComando writes exactly one byte; a numeric 65 would go
        // out as 'A'.
        e.comando = static_cast<char>(p.ComandoLeituraPrix);
        e.produto = janela.widgets().edProduto->Value();
        e.formaEntrada = forma();
        e.imprimeEtiqueta = janela.cbImprimeEtq->isChecked();
        e.automatico = janela.cbPesoAutomatico->isChecked();
        return e;
    }

    PainelConfirmacao painelConfirmacao() const
    {
        PainelConfirmacao p;
        p.produto = db::formatFloat(janela.widgets().edProduto->Value());
        p.peso = janela.widgets().edPeso->Value();
        if (auto* e = janela.widgets().edtNumeroCaixa)
            p.numeroCaixa = e->text().toStdString();
        p.formaEntrada = forma();
        p.gancheira = janela.cbGancheira->isChecked();
        p.pecasGancheira = janela.SpinGancheira->value();
        // Hooks count only when four things hold together: reception type C, entry form 1 or 2,
        // the hook box ticked and labels on. Type C with form 2 and hooks ticked but labels off
        // gives false.
        p.utilizaGancheiraRecepcao = ctx.tipoRecepcao() == "C" && (p.formaEntrada == 1 || p.formaEntrada == 2) &&
                                     p.gancheira && janela.cbImprimeEtq->isChecked();
        auto* produto = janela.widgets().edProduto;
        // False while a staged transfer box is shown, since EstagiaTransferencia disables the
        // product edit.
        p.produtoHabilitado = !produto || produto->isEnabled();
        auto* validade = janela.widgets().cxDataValidade;
        p.dataValidadeVisivel = validade && validade->isVisibleTo(&janela);
        p.dataValidade = DiaDigitado(janela.widgets().cxDataValidade);
        p.dataAbate = DiaDigitado(janela.widgets().cxDataAbate);
        return p;
    }

    // Runs one confirmation and applies its result to the window. The confirm button and each
    // repeat of the label-quantity dialog both come here, so nothing in it may rely on a real
    // click.
    bool executa()
    {
        confirmando = true;
        ResultadoPesagem r;
        // The box reader works from its own copy of the panel, so the copy is refreshed before
        // each confirmation; otherwise the box would be handled with the values of an earlier one.
        leitor->janela.formaEntrada = forma();
        leitor->janela.portaImpressora = janela.cbPortaImpressora->currentText().toStdString();
        leitor->janela.imprimeEtiqueta = janela.cbImprimeEtq->isChecked();
        leitor->janela.tara = janela.widgets().edtTara->Value();
        leitor->janela.permiteEnderecarCamara = janela.controle().permiteEnderecarCamara;
        // The pieces, dates, lot and S.I.F typed go with the weighing.
        LeCamposDigitados(janela, leitor->janela);
        if (auto* idioma = janela.widgets().edtIdioma)
            leitor->janela.idioma = idioma->text().toStdString();
        try {
            r = confirmacao->ExecutaPesagemProduto(painelConfirmacao());
        } catch (...) {
            // Cleared before the exception leaves, or painel() would report a running confirmation
            // for good.
            confirmando = false;
            throw;
        }
        confirmando = false;
        // Done before any message is shown, so the scale is already disarmed while the user reads
        // it. A later reading can enable the button again through aplica().
        if (r.desarma) {
            balanca->maquina().confirmada();
            lampada(false);
            habilita(janela.widgets().B_Pesagem, false);
        }
        if (!r.mensagem.empty()) {
            if (r.forma == ResultadoPesagem::Forma::Janela)
                forms::ExibeMensagemPadrao(r.mensagem, r.fonte, false);
            else if (r.forma == ResultadoPesagem::Forma::Erro)
                ui::showError(r.mensagem);
            else
                ui::showWarning(r.mensagem, ".:: Advertência ::.");
        }
        if (r.zeraPeso)
            poeValor(janela.widgets().edPeso, 0);
        if (r.limpaCampos) {
            janela.widgets().edtNumeroCaixa->clear();
            for (TNumEdit* e : {janela.widgets().edProduto, janela.widgets().edPecas})
                poeValor(e, 0);
            // The tare is zeroed just for a transfer box; for other boxes it is left as it stands.
            if (r.transferencia)
                poeValor(janela.widgets().edtTara, 0);
            for (QLabel* l :
                 {janela.widgets().L_Produto, janela.widgets().lblDescricaoFamilia, janela.widgets().lblDescricaoGrupo})
                texto(l, "");
        }
        // Undoes the locks of EstagiaTransferencia once the box is written. In entry form 0 the
        // weighing group, which staging had enabled, is turned off again.
        if (r.transferenciaGravada) {
            for (QWidget* w : caixaProdutoTaraPecas())
                habilita(w, true);
            janela.widgets().edPeso->setReadOnly(false);
            if (forma() == 0)
                habilita(janela.GroupBoxPesagem, false);
        }
        if (r.resultado || !r.idsItens.empty()) {
            // The dates and lot went with the box: none of it is left for the next one.
            for (QLineEdit* e :
                 {janela.widgets().cxDataValidade, janela.widgets().cxDataAbate, janela.widgets().EdtNumeroLote})
                e->clear();
        }
        // Depends on the written ids, not on r.resultado, so items that did get written show in
        // the list even when the weighing as a whole returns false.
        if (!r.idsItens.empty()) {
            janela.AtualizaItensRecepcao();
            janela.HabilitaDocumentoEntrada();
        }
        if (r.ativaPesagem)
            ui::guarded([&] { janela.AtivaPesagem(); });
        return r.resultado;
    }

    // Reads the product code from the edit, so callers that set the code themselves, such as the
    // weight range choice and EstagiaTransferencia, must fill the edit first.
    void saidaProduto()
    {
        EntradaProduto e;
        e.codigo = janela.widgets().edProduto->Value();
        e.formaEntrada = forma();
        e.gancheira = janela.cbGancheira->isChecked();
        e.taraRecepcao = ctx.parametrosVen.text("TARA_RECEPCAO");
        e.codigoPesagemAntigo = codigoPesagemAntigo;
        const ProdutoDigitado r =
            LeProdutoDigitado(ctx, e, [this](const std::string& codigo) { return leitor->CalculaTaraProduto(codigo); });
        // This code, the tare and the weight are applied before the refusals below, so they change
        // even for a refused product. An abort then zeroes the tare and weight again.
        codigoPesagemAntigo = r.codigoPesagemAntigo;
        if (r.tara)
            poeValor(janela.widgets().edtTara, *r.tara);
        if (r.peso)
            poeValor(janela.widgets().edPeso, *r.peso);
        if (r.zeraTaraMaterial)
            poeValor(janela.widgets().edtTaraMaterial, 0);
        if (r.aborta) {
            ui::showError(r.mensagem);
            janela.widgets().edtNumeroCaixa->clear();
            for (TNumEdit* campo : {janela.widgets().edProduto, janela.widgets().edtTara, janela.widgets().edPeso,
                                    janela.widgets().edPecas})
                poeValor(campo, 0);
            return;
        }
        // A product not found with source 24 shows its message and goes on to fill the panel and
        // arm the scale. With other messages the method returns, leaving the descriptions and
        // minimum weight as they were and the scale not armed by this call.
        if (!r.mensagem.empty() && !r.encontrado && r.fonte == 24) {
            forms::ExibeMensagemPadrao(r.mensagem, r.fonte, false);
        } else if (!r.mensagem.empty()) {
            if (r.forma == ProdutoDigitado::Forma::Janela)
                forms::ExibeMensagemPadrao(r.mensagem, r.fonte, false);
            else
                ui::showWarning(r.mensagem);
            return;
        }
        texto(janela.widgets().L_Produto, r.descricao);
        texto(janela.widgets().lblDescricaoGrupo, r.grupo);
        texto(janela.widgets().lblDescricaoFamilia, r.familia);
        pesoMinimo = r.pesoMinimo;
        janela.widgets().edPeso->setDecimals(r.decimaisPeso);
        // At least one piece per hook: a product registered with 0 sets the spin to 1.
        if (r.encontrado && janela.cbGancheira->isChecked() && r.utilizaGancheira)
            janela.SpinGancheira->setValue(std::max(r.quantidadePecaGancheira, 1));
        // Reached only when the product passed the checks above, so a refused one does not arm the
        // scale.
        balanca->maquina().arma();
    }
};

// The order matters: the writer comes first because the reader and confirmation use it, then the
// button, and last the scale reader, whose callbacks reach them all. The lambdas capture the plain
// pointer p, valid because p_ is never replaced.
WeighingWiring::WeighingWiring(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto,
                               ReceptionServices& servicos)
    : p_(std::make_unique<Pesagem>(janela, contexto, servicos))
{
    Pesagem* p = p_.get();
    p->relogio = servicos.scheduler ? servicos.scheduler : std::make_shared<QtScheduler>();
    p->escritor = std::make_unique<ItemWriter>(contexto, p->servicos);
    ReaderHooks ganchos = GanchosDaRecepcao(contexto);
    // The reception's general hooks are taken first, then these two are replaced by versions bound
    // to this window.
    ganchos.gravaCabecalho = GravaCabecalhoDaJanela(janela);
    ganchos.pedeSequencia = DialogoSequenciaDaJanela(janela, contexto);
    ItemWriter* escritor = p->escritor.get();
    // The reader writes through a wrapper tied to atual, while the confirmation's last argument
    // goes straight to the same ItemWriter.
    p->leitor = std::make_unique<BoxReader>(
        contexto, p->servicos,
        EscritorDaPesagem([escritor](const ItemRecepcao& i) { return escritor->GravaItemRecepcao(i); }, p->atual),
        ChecksDaRecepcao(contexto), ganchos);
    p->confirmacao = std::make_unique<ConfirmacaoPesagem>(
        contexto, LeitorDaPesagem(*p->leitor, p->atual),
        [escritor](const ItemRecepcao& i) { return escritor->GravaItemRecepcao(i); });

    BotaoPesagem::Acoes a;
    // Swaps the product for the one whose weight range holds the gross weight. It returns true
    // when the category does not classify by range, and false, after a message, when no product
    // fits.
    a.faixaPeso = [p]() {
        const db::Value categoria = p->ctx.campo("ID_CATEGORIA_RECEPCAO_PRODUTO");
        if (!ClassificaPorFaixaPeso(*p->ctx.session, categoria))
            return true;
        // The confirmed gross weight: the net shown plus the tare it was taken with.
        const double bruto = p->janela.widgets().edPeso->Value() + p->janela.widgets().edtTara->Value();
        const FaixaPeso f = LocalizaProdutoPeso(*p->ctx.session, categoria, bruto);
        if (!f.codigoProduto) {
            forms::ExibeMensagemPadrao(f.mensagem, 22, false);
            return false;
        }
        p->poeValor(p->janela.widgets().edProduto, db::parseFloat(*f.codigoProduto).value_or(0));
        p->saidaProduto();
        // saidaProduto() may have rewritten the tare and the weight, so both are set again from
        // the gross kept above. A net of 20 with tare 1.5 is 21.5 gross; if the new product's tare
        // is 2, the net becomes 19.5.
        const double tara = p->leitor->CalculaTaraProduto(*f.codigoProduto);
        p->poeValor(p->janela.widgets().edtTara, tara);
        p->poeValor(p->janela.widgets().edPeso, bruto - tara);
        return true;
    };
    a.ValidaAlmoxarifadoNotaEntrada = [p] {
        const CheckOutcome c =
            ValidaAlmoxarifadoNotaEntrada(p->ctx, db::formatFloat(p->janela.widgets().edProduto->Value()));
        if (auto r = RecusaDe(c))
            ApresentaRecusa(*r);
    };
    // Entry form P with labels: the label-quantity dialog repeats this window's weighing per label.
    janela.acoes().executaPesagem = [p] { return p->executa(); };
    // The actions are looked up when the dialog opens, not when this lambda is made, so an
    // executaModal assigned later still counts.
    a.quantidadeEtiquetas = [&janela] {
        auto& acoes = janela.acoes();
        return ImprimeEtiquetasPesagem(
            janela.controle().contexto.codigoEmpresa, acoes.executaPesagem,
            [&janela] {
                // "&Detalhe": the boxes list, as the window's "Detalhes" opens it.
                if (janela.b_Detalhe->isEnabled())
                    janela.b_Detalhe->click();
            },
            &janela, acoes.executaModal);
    };
    a.ValidaNumeroNotaTransferencia = [p] {
        if (auto r = RecusaDe(ValidaNumeroNotaTransferencia(p->ctx))) {
            ApresentaRecusa(*r);
            return false;
        }
        return true;
    };
    a.ExecutaPesagemProduto = [p] { return p->executa(); };
    a.portaConectada = [&janela] { return janela.controle().balanca.conectada(); };
    // Communication "I" writes to ssClientBalanca, any other value to ComPortBalanca. QByteArray
    // takes the count first: swapping the arguments would send c copies of byte 1.
    a.enviaComando = [&janela](char c) {
        auto& b = janela.controle().balanca;
        if (b.parametros().balancaComunicacao == "I")
            b.ssClientBalanca.write(QByteArray(1, c));
        else
            b.ComPortBalanca.write(QByteArray(1, c));
    };
    a.lblPeso = [p](const std::string& t) { p->texto(p->janela.widgets().lblPeso, t); };
    a.habilitaBotao = [p](bool on) { p->habilita(p->janela.widgets().B_Pesagem, on); };
    // Made once the callbacks above are in place, since the button gets them here.
    p->botao = std::make_unique<BotaoPesagem>(*p->relogio, a);
    p->balanca = std::make_unique<ScaleReader>(
        janela.controle().balanca, *p->relogio, [p] { return p->painel(); },
        [p](const ResultadoLeitura& r) { p->aplica(r); });

    // The material panel has no scale machine of its own here: it arms and disarms this one
    // through these two seams.
    janela.material().armaBalanca = [p] { p->balanca->maquina().arma(); };
    janela.material().desarmaBalanca = [p] { p->balanca->maquina().confirmada(); };
    if (auto* b = p->janela.widgets().B_Pesagem)
        connect(b, &QAbstractButton::clicked, this,
                [p] { ui::guarded([&] { p->botao->B_PesagemClick(p->estado(), false); }); });
    if (auto* e = p->janela.widgets().edProduto)
        connect(e, &TNumEdit::exited, this, [p] { ui::guarded([&] { p->saidaProduto(); }); });
}

// Defined here, where Pesagem is complete; unique_ptr could not delete the type the header only
// declares.
WeighingWiring::~WeighingWiring() = default;

// Stages the box, finds its product's code, unlocks and fills the panel, runs the product's exit
// and only then locks the fields.
void WeighingWiring::EstagiaTransferencia(const ItemRecepcao& item)
{
    Pesagem& p = *p_;
    p.confirmacao->estagiaTransferencia(item);
    auto rs = p.ctx.session->execute(
        "SELECT /*PRG #315*/ CODIGO_PRODUTO FROM KOVRA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :S",
        {{"S", item.sequencialProduto}});
    // Without a product row the code stays empty, which gives product 0 and tare 0 below instead
    // of a failure.
    const std::string codigo = rs.rows.empty() ? std::string() : db::valueToString(rs.rows[0][0]);
    const DetailWidgets& w = p.janela.widgets();
    // The group box and panel are enabled along with the edits because a Qt widget stays disabled
    // inside a disabled parent, as after executa() in form 0.
    for (QWidget* c : std::initializer_list<QWidget*>{p.janela.GroupBoxPesagem, w.pnlProduto, w.edtNumeroCaixa,
                                                      w.edProduto, w.edtTara, w.edPecas, w.edPeso})
        p.habilita(c, true);
    p.janela.widgets().edtNumeroCaixa->setText(QString::fromStdString(item.numeroCaixa));
    p.poeValor(p.janela.widgets().edProduto, db::parseFloat(codigo).value_or(0));
    p.poeValor(p.janela.widgets().edtTara, codigo.empty() ? 0 : p.leitor->CalculaTaraProduto(codigo));
    p.poeValor(p.janela.widgets().edPecas, item.pecas);
    // Needs the product edit filled above, and arms the scale if the product is accepted.
    p.saidaProduto();
    ReceptionViewState cores;
    for (QWidget* c : p.caixaProdutoTaraPecas()) {
        p.habilita(c, false);
        // The state is keyed by object name, so each widget's objectName must be the name
        // AplicaEstadoTela looks for.
        cores[c->objectName().toStdString()].cor = Cor::Menu;
    }
    cores["edPeso"].cor = Cor::Info;
    AplicaEstadoTela(p.janela, cores);
    if (auto* e = p.janela.widgets().edPeso) {
        // Read-only rather than disabled, so the edit can still take the focus, which is how
        // painel() knows the weight is for the product.
        e->setReadOnly(true);
        e->setFocus(Qt::OtherFocusReason);
    }
}

ConfirmacaoPesagem& WeighingWiring::confirmacao() { return *p_->confirmacao; }
BotaoPesagem& WeighingWiring::botao() { return *p_->botao; }
// Returns the scale reader, not the box reader that Pesagem itself calls leitor.
ScaleReader& WeighingWiring::leitor() { return *p_->balanca; }

} // namespace kovra::reception
