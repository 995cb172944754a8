#include "reception/detail/weighing_wiring.h"

#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/reader_wiring.h"
#include "reception/detail/reception_actions.h"
#include "reception/detail/reception_material.h" // material weighing
#include "reception/weighing/hook_writer.h"
#include "reception/weighing/reception_manual_entry.h"
#include "reception/weighing/reception_weighing.h"
#include "reception/weighing/scale_reader.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"
#include "reception/writing/box_checks.h"

#include <QAbstractButton>
#include <QLabel>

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
    ReceptionServices servicos;
    std::unique_ptr<ItemWriter> escritor;
    std::shared_ptr<std::optional<LeituraPesagem>> atual = std::make_shared<std::optional<LeituraPesagem>>();
    std::unique_ptr<BoxReader> leitor;
    std::unique_ptr<ConfirmacaoPesagem> confirmacao;
    std::unique_ptr<BotaoPesagem> botao;
    std::unique_ptr<ScaleReader> balanca;
    std::shared_ptr<Scheduler> relogio;
    bool confirmando = false;
    double pesoMinimo = 0;
    double codigoPesagemAntigo = 0;

    template <class W>
    W* controle(const char* nome) const
    {
        return janela.findChild<W*>(nome);
    }
    double valor(const char* nome) const
    {
        auto* e = controle<TNumEdit>(nome);
        return e ? e->Value() : 0;
    }
    void poeValor(const char* nome, double v)
    {
        if (auto* e = controle<TNumEdit>(nome))
            e->setValue(v);
    }
    void texto(const char* nome, const std::string& t)
    {
        if (auto* l = controle<QLabel>(nome)) {
            l->setText(QString::fromStdString(t));
            l->setToolTip(l->text()); // whole in the hint when the row cuts it
        }
    }
    void habilita(const char* nome, bool on)
    {
        if (auto* w = controle<QWidget>(nome))
            w->setEnabled(on);
    }
    void lampada(bool on)
    {
        if (janela.LedProduto) {
            janela.LedProduto->setProperty("ligado", on);
            janela.LedProduto->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
        }
    }
    int forma() const { return std::max(0, janela.grupoFormaEntrada->checkedId()); }

    PainelPesagem painel() const
    {
        PainelPesagem p;
        p.produto = valor("edProduto");
        p.material = valor("edMaterial");
        p.tara = valor("edtTara");
        p.taraMaterial = valor("edtTaraMaterial");
        auto* peso = controle<QWidget>("edPeso");
        auto* pesoMaterial = controle<QWidget>("edPesoMaterial");
        if (peso && peso->hasFocus())
            p.foco = CampoPeso::Produto;
        else if (pesoMaterial && pesoMaterial->hasFocus())
            p.foco = CampoPeso::Material;
        auto* pnl = controle<QWidget>("pnlProduto");
        p.painelProduto = !pnl || pnl->isVisibleTo(&janela);
        p.tipoMaterial = ctx.tipoRecepcao() == "M";
        p.temCategoria = !ctx.campo("ID_CATEGORIA_RECEPCAO_PRODUTO").isNull();
        p.formaEntrada = forma();
        p.automatico = janela.cbPesoAutomatico->isChecked();
        p.transferenciaPendente = confirmacao && !confirmacao->vconfirmou_peso_transferencia();
        p.confirmando = confirmando;
        p.pedidoPendente = botao && botao->pedidoPendente();
        p.pesoMinimo = pesoMinimo;
        if (!p.painelProduto) {
            MaterialPanelWiring& m = janela.material();
            p.pedidoPendente = m.botao().pedidoPendente();
            p.confirmando = p.confirmando || m.confirmando();
            p.pesoMinimo = m.pesoMinimo();
        }
        return p;
    }

    void aplica(const ResultadoLeitura& r)
    {
        if (r.ignorado)
            return;
        if (r.pesoProduto)
            poeValor("edPeso", *r.pesoProduto);
        if (r.pesoMaterial)
            poeValor("edPesoMaterial", *r.pesoMaterial);
        if (r.lblPeso)
            texto("lblPeso", db::formatFloatMask(*r.lblPeso, "#,##0.000"));
        if (auto* l = controle<QLabel>("lblPeso"); l && r.cor != CorPeso::Inalterada)
            l->setStyleSheet(r.cor == CorPeso::Verde ? "color: lime" : "color: rgb(255, 51, 51)");
        if (r.alteraBotoes) {
            lampada(r.ledProduto);
            habilita("B_Pesagem", r.botaoProduto);
            habilita("b_PesagemMaterial", r.botaoMaterial);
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
            else if (auto* b = controle<QAbstractButton>("b_PesagemMaterial"); b && b->isEnabled())
                b->click();
            return;
        }
        if (botao && botao->pedidoPendente())
            ui::guarded([&] { botao->B_PesagemClick(estado(), true); });
        else if (auto* b = controle<QAbstractButton>("B_Pesagem"); b && b->isEnabled())
            b->click();
    }

    BotaoPesagem::Estado estado() const
    {
        BotaoPesagem::Estado e;
        const auto& p = janela.controle().parametroPeriferico;
        e.protocolo = p.protocoloBalancaPrix == 1;
        e.comando = static_cast<char>(p.ComandoLeituraPrix);
        e.produto = valor("edProduto");
        e.formaEntrada = forma();
        e.imprimeEtiqueta = janela.cbImprimeEtq->isChecked();
        e.automatico = janela.cbPesoAutomatico->isChecked();
        return e;
    }

    PainelConfirmacao painelConfirmacao() const
    {
        PainelConfirmacao p;
        p.produto = db::formatFloat(valor("edProduto"));
        p.peso = valor("edPeso");
        if (auto* e = controle<QLineEdit>("edtNumeroCaixa"))
            p.numeroCaixa = e->text().toStdString();
        p.formaEntrada = forma();
        p.gancheira = janela.cbGancheira->isChecked();
        p.pecasGancheira = janela.SpinGancheira->value();
        p.utilizaGancheiraRecepcao = ctx.tipoRecepcao() == "C" && (p.formaEntrada == 1 || p.formaEntrada == 2) &&
                                     p.gancheira && janela.cbImprimeEtq->isChecked();
        auto* produto = controle<QWidget>("edProduto");
        p.produtoHabilitado = !produto || produto->isEnabled();
        auto* validade = controle<QWidget>("cxDataValidade");
        p.dataValidadeVisivel = validade && validade->isVisibleTo(&janela);
        p.dataValidade = DiaDigitado(janela, "cxDataValidade");
        p.dataAbate = DiaDigitado(janela, "cxDataAbate");
        return p;
    }

    bool executa()
    {
        confirmando = true;
        ResultadoPesagem r;
        leitor->janela.formaEntrada = forma();
        leitor->janela.portaImpressora = janela.cbPortaImpressora->currentText().toStdString();
        leitor->janela.imprimeEtiqueta = janela.cbImprimeEtq->isChecked();
        leitor->janela.tara = valor("edtTara");
        leitor->janela.permiteEnderecarCamara = janela.controle().permiteEnderecarCamara;
        // The pieces, dates, lot and S.I.F typed go with the weighing.
        LeCamposDigitados(janela, leitor->janela);
        if (auto* idioma = controle<QLineEdit>("edtIdioma"))
            leitor->janela.idioma = idioma->text().toStdString();
        try {
            r = confirmacao->ExecutaPesagemProduto(painelConfirmacao());
        } catch (...) {
            confirmando = false;
            throw;
        }
        confirmando = false;
        if (r.desarma) {
            balanca->maquina().confirmada();
            lampada(false);
            habilita("B_Pesagem", false);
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
            poeValor("edPeso", 0);
        if (r.limpaCampos) {
            if (auto* e = controle<QLineEdit>("edtNumeroCaixa"))
                e->clear();
            for (const char* nome : {"edProduto", "edPecas"})
                poeValor(nome, 0);
            if (r.transferencia)
                poeValor("edtTara", 0);
            for (const char* nome : {"L_Produto", "lblDescricaoFamilia", "lblDescricaoGrupo"})
                texto(nome, "");
        }
        if (r.transferenciaGravada) {
            for (const char* nome : {"edtNumeroCaixa", "edProduto", "edtTara", "edPecas"})
                habilita(nome, true);
            if (auto* e = controle<QLineEdit>("edPeso"))
                e->setReadOnly(false);
            if (forma() == 0)
                habilita("GroupBoxPesagem", false);
        }
        if (r.resultado || !r.idsItens.empty()) {
            // The dates and lot went with the box: none of it is left for the next one.
            for (const char* nome : {"cxDataValidade", "cxDataAbate", "EdtNumeroLote"})
                if (auto* e = controle<QLineEdit>(nome))
                    e->clear();
        }
        if (!r.idsItens.empty()) {
            janela.AtualizaItensRecepcao();
            janela.HabilitaDocumentoEntrada();
        }
        if (r.ativaPesagem)
            ui::guarded([&] { janela.AtivaPesagem(); });
        return r.resultado;
    }

    void saidaProduto()
    {
        EntradaProduto e;
        e.codigo = valor("edProduto");
        e.formaEntrada = forma();
        e.gancheira = janela.cbGancheira->isChecked();
        e.taraRecepcao = ctx.parametrosVen.text("TARA_RECEPCAO");
        e.codigoPesagemAntigo = codigoPesagemAntigo;
        const ProdutoDigitado r =
            LeProdutoDigitado(ctx, e, [this](const std::string& codigo) { return leitor->CalculaTaraProduto(codigo); });
        codigoPesagemAntigo = r.codigoPesagemAntigo;
        if (r.tara)
            poeValor("edtTara", *r.tara);
        if (r.peso)
            poeValor("edPeso", *r.peso);
        if (r.zeraTaraMaterial)
            poeValor("edtTaraMaterial", 0);
        if (r.aborta) {
            ui::showError(r.mensagem);
            if (auto* c = controle<QLineEdit>("edtNumeroCaixa"))
                c->clear();
            for (const char* nome : {"edProduto", "edtTara", "edPeso", "edPecas"})
                poeValor(nome, 0);
            return;
        }
        if (!r.mensagem.empty() && !r.encontrado && r.fonte == 24) {
            forms::ExibeMensagemPadrao(r.mensagem, r.fonte, false);
        } else if (!r.mensagem.empty()) {
            if (r.forma == ProdutoDigitado::Forma::Janela)
                forms::ExibeMensagemPadrao(r.mensagem, r.fonte, false);
            else
                ui::showWarning(r.mensagem);
            return;
        }
        texto("L_Produto", r.descricao);
        texto("lblDescricaoGrupo", r.grupo);
        texto("lblDescricaoFamilia", r.familia);
        pesoMinimo = r.pesoMinimo;
        if (auto* peso = controle<TNumEdit>("edPeso"))
            peso->setDecimals(r.decimaisPeso);
        if (r.encontrado && janela.cbGancheira->isChecked() && r.utilizaGancheira)
            janela.SpinGancheira->setValue(std::max(r.quantidadePecaGancheira, 1));
        balanca->maquina().arma();
    }
};

WeighingWiring::WeighingWiring(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto,
                               ReceptionServices& servicos)
    : p_(std::make_unique<Pesagem>(janela, contexto, servicos))
{
    Pesagem* p = p_.get();
    p->relogio = servicos.scheduler ? servicos.scheduler : std::make_shared<QtScheduler>();
    p->escritor = std::make_unique<ItemWriter>(contexto, p->servicos);
    ReaderHooks ganchos = GanchosDaRecepcao(contexto);
    ganchos.gravaCabecalho = GravaCabecalhoDaJanela(janela);
    ganchos.pedeSequencia = DialogoSequenciaDaJanela(janela, contexto);
    ItemWriter* escritor = p->escritor.get();
    p->leitor = std::make_unique<BoxReader>(
        contexto, p->servicos,
        EscritorDaPesagem([escritor](const ItemRecepcao& i) { return escritor->GravaItemRecepcao(i); }, p->atual),
        ChecksDaRecepcao(contexto), ganchos);
    p->confirmacao = std::make_unique<ConfirmacaoPesagem>(
        contexto, LeitorDaPesagem(*p->leitor, p->atual),
        [escritor](const ItemRecepcao& i) { return escritor->GravaItemRecepcao(i); });

    BotaoPesagem::Acoes a;
    a.faixaPeso = [p]() {
        const db::Value categoria = p->ctx.campo("ID_CATEGORIA_RECEPCAO_PRODUTO");
        if (!ClassificaPorFaixaPeso(*p->ctx.session, categoria))
            return true;
        // The confirmed gross weight: the net shown plus the tare it was taken with.
        const double bruto = p->valor("edPeso") + p->valor("edtTara");
        const FaixaPeso f = LocalizaProdutoPeso(*p->ctx.session, categoria, bruto);
        if (!f.codigoProduto) {
            forms::ExibeMensagemPadrao(f.mensagem, 22, false);
            return false;
        }
        p->poeValor("edProduto", db::parseFloat(*f.codigoProduto).value_or(0));
        p->saidaProduto();
        const double tara = p->leitor->CalculaTaraProduto(*f.codigoProduto);
        p->poeValor("edtTara", tara);
        p->poeValor("edPeso", bruto - tara);
        return true;
    };
    a.ValidaAlmoxarifadoNotaEntrada = [p] {
        const CheckOutcome c = ValidaAlmoxarifadoNotaEntrada(p->ctx, db::formatFloat(p->valor("edProduto")));
        if (auto r = RecusaDe(c))
            ApresentaRecusa(*r);
    };
    // Entry form P with labels: the label-quantity dialog repeats this window's weighing per label.
    janela.acoes().executaPesagem = [p] { return p->executa(); };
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
    a.enviaComando = [&janela](char c) {
        auto& b = janela.controle().balanca;
        if (b.parametros().balancaComunicacao == "I")
            b.ssClientBalanca.write(QByteArray(1, c));
        else
            b.ComPortBalanca.write(QByteArray(1, c));
    };
    a.lblPeso = [p](const std::string& t) { p->texto("lblPeso", t); };
    a.habilitaBotao = [p](bool on) { p->habilita("B_Pesagem", on); };
    p->botao = std::make_unique<BotaoPesagem>(*p->relogio, a);
    p->balanca = std::make_unique<ScaleReader>(
        janela.controle().balanca, *p->relogio, [p] { return p->painel(); },
        [p](const ResultadoLeitura& r) { p->aplica(r); });

    janela.material().armaBalanca = [p] { p->balanca->maquina().arma(); };
    janela.material().desarmaBalanca = [p] { p->balanca->maquina().confirmada(); };
    if (auto* b = p->controle<QAbstractButton>("B_Pesagem"))
        connect(b, &QAbstractButton::clicked, this,
                [p] { ui::guarded([&] { p->botao->B_PesagemClick(p->estado(), false); }); });
    if (auto* e = p->controle<TNumEdit>("edProduto"))
        connect(e, &TNumEdit::exited, this, [p] { ui::guarded([&] { p->saidaProduto(); }); });
}

WeighingWiring::~WeighingWiring() = default;

void WeighingWiring::EstagiaTransferencia(const ItemRecepcao& item)
{
    Pesagem& p = *p_;
    p.confirmacao->estagiaTransferencia(item);
    auto rs = p.ctx.session->execute(
        "SELECT /*PRG #315*/ CODIGO_PRODUTO FROM KOVRA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :S",
        {{"S", item.sequencialProduto}});
    const std::string codigo = rs.rows.empty() ? std::string() : db::valueToString(rs.rows[0][0]);
    for (const char* nome :
         {"GroupBoxPesagem", "pnlProduto", "edtNumeroCaixa", "edProduto", "edtTara", "edPecas", "edPeso"})
        p.habilita(nome, true);
    if (auto* e = p.controle<QLineEdit>("edtNumeroCaixa"))
        e->setText(QString::fromStdString(item.numeroCaixa));
    p.poeValor("edProduto", db::parseFloat(codigo).value_or(0));
    p.poeValor("edtTara", codigo.empty() ? 0 : p.leitor->CalculaTaraProduto(codigo));
    p.poeValor("edPecas", item.pecas);
    p.saidaProduto();
    ReceptionViewState cores;
    for (const char* nome : {"edtNumeroCaixa", "edProduto", "edtTara", "edPecas"}) {
        p.habilita(nome, false);
        cores[nome].cor = Cor::Menu;
    }
    cores["edPeso"].cor = Cor::Info;
    AplicaEstadoTela(p.janela, cores);
    if (auto* e = p.controle<QLineEdit>("edPeso")) {
        e->setReadOnly(true);
        e->setFocus(Qt::OtherFocusReason);
    }
}

ConfirmacaoPesagem& WeighingWiring::confirmacao() { return *p_->confirmacao; }
BotaoPesagem& WeighingWiring::botao() { return *p_->botao; }
ScaleReader& WeighingWiring::leitor() { return *p_->balanca; }

} // namespace kovra::reception
