#include "reception/detail/reception_material.h"

#include "forms/C_PesquisaGlobal5.h"
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/core/field_values.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/layout/reception_view_state.h"
#include "reception/weighing/hook_writer.h"
#include "reception/writing/box_checks.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace kovra::reception {

namespace {

using campos::numero;
using campos::texto;

// The search of the material field.
const char* const kSqlPesquisaMaterial =
    "SELECT /*PRG #315*/ NOME \"Material\", CODIGO_MATERIAL \"Código\" FROM KOVRA_MAT.MATERIAL";

} // namespace

// ---- material exit --------------------------------------------------------------------------

bool MaterialBloqueado(db::Session& s, const db::Value& codigoMaterial)
{
    const auto b = s.execute("SELECT /*PRG #1497*/ TIPO FROM KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL "
                             "WHERE CODIGO_MATERIAL = :M ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO_MATERIAL DESC",
                             {{"M", codigoMaterial}});
    return !b.rows.empty() && texto(b.rows[0][0]) == "B";
}

MaterialDigitado LeMaterialDigitado(db::Session& s, const EntradaMaterial& e)
{
    MaterialDigitado r;
    r.codigoPesagemAntigo = e.codigoPesagemAntigo;
    r.decimaisPeso = e.gancheira ? 1 : 3;
    if (!(e.codigo > 0))
        return r; // no material: its labels and minimum cleared
    const auto m = s.execute("SELECT /*PRG #315*/ M.NOME, NVL(M.PESO_BRUTO * 0.15, 0), G.NOME, F.NOME\n"
                             "  FROM KOVRA_MAT.MATERIAL M\n"
                             "  LEFT JOIN KOVRA_MAT.GRUPO G ON G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
                             "  LEFT JOIN KOVRA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
                             " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
                             {{"CODIGO_MATERIAL", e.codigo}});
    if (m.rows.empty()) {
        // Not found: no message; nothing of an earlier material stays, its tare neither.
        r.taraMaterial = 0;
        return r;
    }
    r.encontrado = true;
    r.nome = texto(m.rows[0][0]);
    r.pesoMinimo = numero(m.rows[0][1]);
    r.grupo = texto(m.rows[0][2]);
    r.familia = texto(m.rows[0][3]);
    if (e.codigo != e.codigoPesagemAntigo) {
        r.zeraTaraProduto = true;
        r.taraMaterial = e.taraRecepcao == "P" ? e.taraCarretilha : 0.0;
        r.codigoPesagemAntigo = e.codigo;
    }
    if (MaterialBloqueado(s, e.codigo)) {
        MaterialDigitado bloqueado;
        bloqueado.bloqueado = true;
        bloqueado.mensagem = "Não é possível realizar esta operação com um material bloqueado !";
        bloqueado.taraMaterial = 0;
        bloqueado.codigoPesagemAntigo = e.codigoPesagemAntigo;
        bloqueado.decimaisPeso = r.decimaisPeso;
        return bloqueado;
    }
    return r;
}

std::optional<bool> BotaoMaterialPeloPeso(int formaEntrada, double peso)
{
    if (formaEntrada != feManual)
        return std::nullopt;
    return peso != 0;
}

// ---- recording a weighing -------------------------------------------------------------------

void IncluiMaterialRecepcao(db::Session& s, double idRecepcao, double material, double peso,
                            const std::string& formaEntrada)
{
    // The package records; committing is its caller's.
    s.execute("BEGIN\n"
              "  KOVRA_VEN.PKG_ITEM_RECEPCAO_MATERIAL.INCLUIR(:P_ID_RECEPCAO_PRODUTO, :P_CODIGO_MATERIAL, :P_PESO,"
              " :P_QUANTIDADE, :P_FORMA_ENTRADA);\n"
              "END;",
              {{"P_ID_RECEPCAO_PRODUTO", idRecepcao},
               {"P_CODIGO_MATERIAL", material},
               {"P_PESO", peso},
               {"P_QUANTIDADE", 0.0},
               {"P_FORMA_ENTRADA", formaEntrada.empty() ? db::Value() : db::Value(formaEntrada)}});
}

GravacaoMaterial GravaPesagemMaterial(db::Session& s, const PesagemMaterial& p,
                                      const std::function<void()>& gravaCabecalho)
{
    GravacaoMaterial r;
    if (auto m = AlmoxarifadoInativoMaterial(s, p.codigoAlmoxarifado, p.almoxarifado, p.material, p.materialTexto)) {
        r.mensagem = *m;
        return r;
    }
    if (p.encerrou && p.tipoRecepcao == "M")
        return r;
    if (gravaCabecalho)
        gravaCabecalho();
    auto t = s.startTransaction();
    // The stored closing, under the write lock of this transaction (a closing made elsewhere
    // since the window read the reception).
    if (RecepcaoEncerradaNoBanco(s, p.idRecepcao)) {
        t.rollback();
        r.mensagem = kMsgEncerradaSemItens;
        r.encerrada = true;
        return r;
    }
    IncluiMaterialRecepcao(s, p.idRecepcao, p.material, p.peso, p.formaEntrada);
    t.commit();
    r.gravou = true;
    return r;
}

// ---- the confirm button ---------------------------------------------------------------------

BotaoPesagemMaterial::~BotaoPesagemMaterial()
{
    if (espera_ != 0)
        scheduler_.cancel(espera_);
}

bool BotaoPesagemMaterial::b_PesagemMaterialClick(const Estado& e, bool doPacote)
{
    if (e.protocolo && !doPacote) {
        // A click asks the scale for its weight: one command character.
        if (espera_ != 0)
            return false; // still waiting after the last weighing
        novaPesagem_ = true;
        if (acoes_.portaConectada && acoes_.portaConectada() && acoes_.enviaComando) {
            pedido_ = true;
            acoes_.enviaComando(e.comando);
        }
        return false;
    }
    pedido_ = false;
    novaPesagem_ = false;
    if (acoes_.lampada)
        acoes_.lampada(false);
    if (acoes_.habilitaBotao)
        acoes_.habilitaBotao(false);
    if (acoes_.desarma)
        acoes_.desarma();
    const GravacaoMaterial g = acoes_.grava ? acoes_.grava() : GravacaoMaterial{};
    if (!g.gravou) {
        if (!g.mensagem.empty() && acoes_.recusa)
            acoes_.recusa(g.mensagem);
        return false;
    }
    if (acoes_.depois)
        acoes_.depois();
    if (e.protocolo && e.material > 0) {
        // The button stays off through the wait, whatever the next weighing's set-up above
        // switched on.
        AguardaProximoPedido(scheduler_, espera_, acoes_.lblPeso, acoes_.habilitaBotao);
    }
    return true;
}

// ---- the window's material panel ------------------------------------------------------------

namespace {

template <class W>
W* filho(QWidget& janela, const char* nome)
{
    return janela.findChild<W*>(nome);
}

double valor(QWidget& janela, const char* nome)
{
    auto* e = filho<TNumEdit>(janela, nome);
    return e ? e->Value() : 0;
}

void poeValor(QWidget& janela, const char* nome, double v)
{
    if (auto* e = filho<TNumEdit>(janela, nome))
        e->setValue(v);
}

void poeTexto(QWidget& janela, const char* nome, const std::string& t)
{
    if (auto* l = filho<QLabel>(janela, nome))
        l->setText(QString::fromStdString(t));
}

void lampada(QLabel* led, bool ligada)
{
    if (!led)
        return;
    led->setProperty("ligado", ligada);
    led->setText(ligada ? QStringLiteral("●") : QStringLiteral("○"));
}

} // namespace

MaterialPanelWiring::MaterialPanelWiring(TF_Recepcao_Produto_Detalhe& janela) : janela_(janela)
{
    ReceptionDetailController& c = janela_.controle();
    relogio_ = c.servicos.scheduler ? c.servicos.scheduler : std::make_shared<QtScheduler>();

    // The panel's group and family captions and the search button beside the code.
    auto* painel = filho<QWidget>(janela_, "pnlMaterial");
    auto* material = filho<TNumEdit>(janela_, "edMaterial");
    if (painel && painel->layout() && material) {
        const int depois = painel->layout()->indexOf(material) + 1;
        auto* box = qobject_cast<QBoxLayout*>(painel->layout());
        auto* botao = new QToolButton(painel);
        botao->setObjectName("btnMaterial");
        botao->setText("...");
        auto* grupo = new QLabel(painel);
        grupo->setObjectName("lblGrupoMaterial");
        auto* familia = new QLabel(painel);
        familia->setObjectName("lblFamiliaMaterial");
        if (box) {
            box->insertWidget(depois, botao);
            box->insertWidget(depois + 2, grupo);
            box->insertWidget(depois + 3, familia);
        } else {
            for (QWidget* w :
                 {static_cast<QWidget*>(botao), static_cast<QWidget*>(grupo), static_cast<QWidget*>(familia)})
                painel->layout()->addWidget(w);
        }
        ui::connectGuarded(botao, &QToolButton::clicked, this, [this](bool) { btnMaterialClick(); });
    }
    if (material) {
        material->setDecimals(0);
        ui::connectGuarded(material, &TNumEdit::exited, this, [this] { edMaterialExit(); });
        material->installEventFilter(this);
    }
    if (auto* peso = filho<TNumEdit>(janela_, "edPesoMaterial")) {
        peso->setDecimals(3);
        ui::connectGuarded(peso, &QLineEdit::textChanged, this, [this](const QString&) { edPesoMaterialChange(); });
        ui::connectGuarded(peso, &TNumEdit::exited, this, [this] { edPesoMaterialExit(); });
        peso->installEventFilter(this);
        forms::TrataEnter(peso, forms::EnterDepois::Regra); // its key-down notes Enter, then the move
    }
    if (auto* tara = filho<TNumEdit>(janela_, "edtTaraMaterial"))
        tara->setDecimals(3);
    if (auto* b = filho<QAbstractButton>(janela_, "b_PesagemMaterial"))
        ui::connectGuarded(b, &QAbstractButton::clicked, this, [this](bool) { b_PesagemMaterialClick(false); });

    BotaoPesagemMaterial::Acoes a;
    a.grava = [this] {
        ReceptionContext& ctx = janela_.controle().contexto;
        PesagemMaterial p;
        p.idRecepcao = ctx.idRecepcao();
        p.material = valor(janela_, "edMaterial");
        p.peso = valor(janela_, "edPesoMaterial");
        p.formaEntrada = ctx.formaEntrada();
        p.codigoAlmoxarifado = numero(ctx.campo("Código Almoxarifado"));
        p.almoxarifado = ctx.texto("Código Almoxarifado");
        p.materialTexto = db::formatFloat(p.material);
        p.encerrou = ctx.encerrou;
        p.tipoRecepcao = ctx.tipoRecepcao();
        // A header in edit or insert is stored first and stays in edit.
        return GravaPesagemMaterial(*ctx.session, p, [this, &ctx] {
            db::Query* registro = ctx.record;
            if (!registro || !janela_.MainTable ||
                (registro->state() != db::DataSetState::Edit && registro->state() != db::DataSetState::Insert))
                return;
            janela_.Grava();
            if (registro->active() && registro->state() == db::DataSetState::Browse)
                registro->edit();
        });
    };
    a.recusa = [](const std::string& m) { forms::ExibeMensagemPadrao(m, 14, false); };
    a.portaConectada = [this] { return janela_.controle().balanca.conectada(); };
    a.enviaComando = [this](char comando) {
        auto& b = janela_.controle().balanca;
        if (b.parametros().balancaComunicacao == "I")
            b.ssClientBalanca.write(QByteArray(1, comando));
        else
            b.ComPortBalanca.write(QByteArray(1, comando));
    };
    a.lblPeso = [this](const std::string& t) { poeTexto(janela_, "lblPeso", t); };
    a.habilitaBotao = [this](bool on) {
        if (auto* b = filho<QWidget>(janela_, "b_PesagemMaterial"))
            b->setEnabled(on);
    };
    a.lampada = [this](bool on) { lampada(janela_.LedMaterial, on); };
    a.desarma = [this] {
        janela_.setNovaPesagem(false);
        if (desarmaBalanca)
            desarmaBalanca();
    };
    a.depois = [this] { depoisDaPesagem(); };
    botao_ = std::make_unique<BotaoPesagemMaterial>(*relogio_, std::move(a));
}

MaterialPanelWiring::~MaterialPanelWiring() = default;

bool MaterialPanelWiring::visivel() const
{
    auto* produto = filho<QWidget>(janela_, "pnlProduto");
    auto* material = filho<QWidget>(janela_, "pnlMaterial");
    return material && material->isVisibleTo(&janela_) && !(produto && produto->isVisibleTo(&janela_));
}

BotaoPesagemMaterial::Estado MaterialPanelWiring::estado() const
{
    BotaoPesagemMaterial::Estado e;
    const auto& p = janela_.controle().parametroPeriferico;
    e.protocolo = p.protocoloBalancaPrix == 1;
    e.comando = static_cast<char>(p.ComandoLeituraPrix);
    e.material = valor(janela_, "edMaterial");
    return e;
}

void MaterialPanelWiring::edMaterialExit()
{
    ReceptionContext& ctx = janela_.controle().contexto;
    EntradaMaterial e;
    e.codigo = valor(janela_, "edMaterial");
    e.taraRecepcao = ctx.parametrosVen.text("TARA_RECEPCAO");
    e.taraCarretilha = ctx.parametrosPcp.number("TARA_CARRETILHA");
    e.codigoPesagemAntigo = codigoPesagemAntigo_;
    e.gancheira = janela_.cbGancheira->isChecked();
    const MaterialDigitado r = LeMaterialDigitado(*ctx.session, e);
    codigoPesagemAntigo_ = r.codigoPesagemAntigo;
    if (r.bloqueado) {
        for (const char* nome : {"edMaterial", "edtTaraMaterial", "edPesoMaterial"})
            poeValor(janela_, nome, 0);
        if (auto* m = filho<QWidget>(janela_, "edMaterial"))
            m->setFocus(Qt::OtherFocusReason);
        ui::showError(r.mensagem);
        throw SilentAbort();
    }
    if (r.zeraTaraProduto)
        poeValor(janela_, "edtTara", 0);
    if (r.taraMaterial)
        poeValor(janela_, "edtTaraMaterial", *r.taraMaterial);
    poeTexto(janela_, "lblMaterial", r.nome);
    poeTexto(janela_, "lblGrupoMaterial", r.grupo);
    poeTexto(janela_, "lblFamiliaMaterial", r.familia);
    pesoMinimo_ = r.pesoMinimo;
    janela_.setNovoProdMaterial(0);
    if (auto* peso = filho<TNumEdit>(janela_, "edPesoMaterial"))
        peso->setDecimals(r.decimaisPeso);
    if (r.encontrado && armaBalanca)
        armaBalanca();
}

void MaterialPanelWiring::btnMaterialClick()
{
    if (auto* m = filho<QWidget>(janela_, "edMaterial"))
        m->setFocus(Qt::OtherFocusReason);
    auto* pesquisa = forms::F_PesquisaGlobal5();
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(&janela_);
        pesquisa = local.get();
    }
    const db::Value escolhido = pesquisa->Open(kSqlPesquisaMaterial, 2, 1, 1, forms::pgWordSearch, "");
    if (escolhido.isNull())
        return;
    poeValor(janela_, "edMaterial", numero(escolhido));
    edMaterialExit();
}

void MaterialPanelWiring::edPesoMaterialChange()
{
    const auto ligado = BotaoMaterialPeloPeso(janela_.grupoFormaEntrada->checkedId(), valor(janela_, "edPesoMaterial"));
    if (!ligado)
        return;
    if (auto* b = filho<QWidget>(janela_, "b_PesagemMaterial"))
        b->setEnabled(*ligado);
    lampada(janela_.LedMaterial, *ligado);
}

void MaterialPanelWiring::edPesoMaterialExit()
{
    if (valor(janela_, "edPesoMaterial") > 0)
        janela_.ConcluiLeituraPeso();
    janela_.setNovoProdMaterial(1);
}

void MaterialPanelWiring::b_PesagemMaterialClick(bool doPacote)
{
    if (confirmando_)
        return; // a click or an answer while a weighing is being recorded
    confirmando_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{confirmando_};
    botao_->b_PesagemMaterialClick(estado(), doPacote);
}

void MaterialPanelWiring::depoisDaPesagem()
{
    janela_.AtualizaItensRecepcao();
    poeValor(janela_, "edPesoMaterial", 0);
    auto* material = filho<QWidget>(janela_, "edMaterial");
    if (material && material->isEnabled()) {
        ui::guarded([this] { janela_.AtivaPesagem(); });
    } else {
        poeValor(janela_, "edMaterial", 0);
        for (const char* nome : {"lblMaterial", "lblGrupoMaterial", "lblFamiliaMaterial"})
            poeTexto(janela_, nome, "");
    }
    janela_.ConfiguraTelaTipoRecepcao();
}

bool MaterialPanelWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched->objectName() == "edPesoMaterial")
            janela_.setNovoProdMaterial(enter ? 0 : 1);
        if (watched->objectName() == "edMaterial" && k->key() == Qt::Key_F3 &&
            (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::NoModifier) {
            ui::guarded([this] { btnMaterialClick(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kovra::reception
