#include "pallets/U_FramePaletizar.h"

#include "common/U_KOVRA.h"
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "pallets/U_EnderecamentoPallet.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kovra::pallets {

namespace {

// The filter shared by the pallet list and the open-pallet search: origin 'R', the product, and
// the reception or return-lot switches (1 restricts to the given id, 0 takes any).
constexpr const char* kFiltro = " WHERE p.origem = 'R'\n"
                                "   AND p.sequencial_produto = :sequencial_produto\n"
                                "   AND (:recepcao = 0 OR p.id_recepcao_produto = :id_recepcao_produto)\n"
                                "   AND (:devolucao = 0 OR p.id_lote_devolucao = :id_lote_devolucao)";

double numero(const db::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }

std::string textoNumero(const db::Value& v) { return v.isNull() ? std::string() : db::valueToString(v); }

} // namespace

TF_FramePaletizar::TF_FramePaletizar(QWidget* parent) : QFrame(parent)
{
    setObjectName("TF_FramePaletizar");
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(QString::fromUtf8("Paletização"), this);
    GroupBox1->setObjectName("GroupBox1");
    raiz->addWidget(GroupBox1);
    auto* caixa = new QVBoxLayout(GroupBox1);
    grbPallet = new ui::TDBGrid(GroupBox1);
    grbPallet->setObjectName("grbPallet");
    caixa->addWidget(grbPallet);
    pnlBottom = new QFrame(GroupBox1);
    pnlBottom->setObjectName("pnlBottom");
    auto* botoes = new QHBoxLayout(pnlBottom);
    botoes->setContentsMargins(0, 0, 0, 0);
    btnEncerrarPallet = new ui::TSpeedButton("btnEncerrarPallet", "F3 - Encerrar", pnlBottom);
    btnEnderecarPallet = new ui::TSpeedButton("btnEnderecarPallet", QString::fromUtf8("F7 - Endereçar"), pnlBottom);
    btnEtiquetaPallet = new ui::TSpeedButton("btnEtiquetaPallet", "F8 - Etiqueta", pnlBottom);
    for (auto* b : {btnEncerrarPallet, btnEnderecarPallet, btnEtiquetaPallet}) {
        b->setEnabled(false);
        botoes->addWidget(b);
    }
    caixa->addWidget(pnlBottom);

    Q_Pallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Pallet->setSqlText(
        std::string(
            "SELECT p.id_pallet,\n"
            "       pr.quantidade_caixa_pallet capacidade,\n"
            "       (SELECT COUNT(1) FROM kovra_pcp.lote_entrada le WHERE le.id_pallet = p.id_pallet) etiquetas_pallet,\n"
            "       pr.quantidade_caixa_pallet - (SELECT COUNT(1) FROM kovra_pcp.lote_entrada le WHERE le.id_pallet = p.id_pallet) restante,\n"
            "       c.descricao camara,\n"
            "       ea.descricao endereco,\n"
            "       CASE WHEN p.situacao = 'I' THEN 0 ELSE 1 END ordem,\n"
            "       p.situacao\n"
            "  FROM kovra_pcp.pallet p\n"
            "  JOIN kovra_ven.produto pr ON pr.sequencial_produto = p.sequencial_produto\n"
            "  LEFT JOIN kovra_mat.endereco_almoxarifado ea ON ea.id_endereco_almoxarifado = p.id_endereco_almoxarifado\n"
            "  LEFT JOIN kovra_mat.camara c ON c.id_camara = ea.id_camara\n") +
        kFiltro + "\n ORDER BY ordem, p.id_pallet DESC");
    Q_Pallet->afterScroll = [this](db::Query&) { Q_PalletAfterScroll(); };

    Q_BuscaPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_BuscaPallet->setSqlText(std::string("SELECT nvl(MAX(p.id_pallet),0) id_pallet\n  FROM kovra_pcp.pallet p\n") +
                              kFiltro + "\n   AND p.situacao = 'I'");

    Q_Parametros = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Parametros->setSqlText("SELECT desmontar_pallet_ler_etq_exp, codigo_empresa\n"
                             "  FROM kovra_pcp.parametros\n WHERE codigo_empresa = :codigo_empresa");
    Q_LayoutPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_LayoutPallet->setSqlText("SELECT p.layout_pallet_homogeneo, l.ativo\n"
                               "  FROM kovra_pcp.parametros p\n"
                               "  LEFT JOIN kovra_ven.layout_exp l ON l.id_layout_exp = p.layout_pallet_homogeneo\n"
                               " WHERE p.codigo_empresa = :codigo_empresa");
    Q_Arquivos = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Arquivos->setSqlText("SELECT /*PRG# 4902*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, ATIVO\n"
                           "  FROM KOVRA_VEN.LAYOUT_EXP\n WHERE ID_LAYOUT_EXP = :ID_LAYOUT");

    DS_Pallet = std::make_unique<ui::DataSource>(nullptr, Q_Pallet.get());
    grbPallet->setDataSource(DS_Pallet.get());
    // Column widths from the first rows: the list is refreshed after every box.
    grbPallet->horizontalHeader()->setResizeContentsPrecision(30);

    ui::connectGuarded(btnEncerrarPallet, &QToolButton::clicked, this, [this](bool) { btnEncerrarPalletClick(); });
    ui::connectGuarded(btnEnderecarPallet, &QToolButton::clicked, this, [this](bool) { btnEnderecarPalletClick(); });
    ui::connectGuarded(btnEtiquetaPallet, &QToolButton::clicked, this, [this](bool) { btnEtiquetaPalletClick(); });
}

TF_FramePaletizar::~TF_FramePaletizar() = default;

void TF_FramePaletizar::setSessao(std::shared_ptr<db::Session> s)
{
    sessao_ = std::move(s);
    for (auto* q : {Q_Pallet.get(), Q_BuscaPallet.get(), Q_Parametros.get(), Q_LayoutPallet.get(), Q_Arquivos.get()})
        q->setSession(sessao_);
}

std::shared_ptr<db::Session> TF_FramePaletizar::sessao() const
{
    return sessao_ ? sessao_ : db::Session::byAlias(U_KOVRA::kDataBase);
}

void TF_FramePaletizar::ligaFiltro(db::Query& q, double sequencialProduto, double recepcao, double idRecepcao,
                                   double devolucao, double idLote)
{
    q.close();
    q.paramByName("sequencial_produto").setAsFloat(sequencialProduto);
    q.paramByName("recepcao").setAsFloat(recepcao);
    q.paramByName("id_recepcao_produto").setAsFloat(idRecepcao);
    q.paramByName("devolucao").setAsFloat(devolucao);
    q.paramByName("id_lote_devolucao").setAsFloat(idLote);
}

void TF_FramePaletizar::PrepararFrame(double codigo_empresa, double sequencial_produto_, double recepcao,
                                      double devolucao, double vId, const std::string& /*vOrigem*/)
{
    Q_Parametros->close();
    Q_Parametros->paramByName("codigo_empresa").setAsFloat(codigo_empresa);
    Q_Parametros->open();
    Q_LayoutPallet->close();
    Q_LayoutPallet->paramByName("codigo_empresa").setAsFloat(codigo_empresa);
    Q_LayoutPallet->open();
    AtualizaGridPallet(sequencial_produto_, recepcao, devolucao, vId);
}

void TF_FramePaletizar::AtualizaGridPallet(double sequencial_produto_, double recepcao, double devolucao, double vId)
{
    recepcao_ = recepcao;
    devolucao_ = devolucao;
    idRecepcao_ = recepcao > 0 ? vId : 0;
    idLote_ = recepcao > 0 ? 0 : vId;
    // The grid follows once, when the list is open again (not on the close as well).
    DS_Pallet->setDataSet(nullptr);
    try {
        ligaFiltro(*Q_Pallet, sequencial_produto_, recepcao_, idRecepcao_, devolucao_, idLote_);
        Q_Pallet->open();
    } catch (...) {
        DS_Pallet->setDataSet(Q_Pallet.get());
        throw;
    }
    static const std::pair<const char*, const char*> titulos[] = {
        {"ID_PALLET", "Pallet"},  {"CAPACIDADE", "Cap."}, {"ETIQUETAS_PALLET", "Qntd"},
        {"RESTANTE", "Restante"}, {"CAMARA", "Câmara"},   {"ENDERECO", "Endereço"}};
    for (const auto& [campo, titulo] : titulos)
        if (auto* f = Q_Pallet->findField(campo))
            f->displayLabel = titulo;
    for (const char* oculto : {"ORDEM", "SITUACAO"})
        if (auto* f = Q_Pallet->findField(oculto))
            f->visible = false;
    DS_Pallet->setDataSet(Q_Pallet.get());
    AtualizaBotoes();
}

double TF_FramePaletizar::RetornaPallet(double SequencialProduto, double CodigoAlmoxarifado, double id_recepcao_produto,
                                        double id_lote_devolucao)
{
    double recepcao = 0, devolucao = 0, idRecepcao = 0, idLote = 0;
    if (id_recepcao_produto == 0 && id_lote_devolucao > 0) {
        devolucao = 1;
        idLote = id_lote_devolucao;
    } else if (id_recepcao_produto > 0 && id_lote_devolucao == 0) {
        recepcao = 1;
        idRecepcao = id_recepcao_produto;
    } else {
        // Neither or both: restricted to what is given (0 matches no pallet of another reception).
        recepcao = 1;
        idRecepcao = id_recepcao_produto;
        devolucao = 1;
        idLote = id_lote_devolucao;
    }
    // The write lock first, so that two stations never both find no open pallet and open one each.
    // A server's transaction locks nothing by itself: the row of the reception (the lock the item
    // writer takes for each box) or of the return lot makes the stations search one at a time.
    db::Transaction t = sessao()->startTransaction();
    if (idRecepcao > 0)
        sessao()->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = ID_RECEPCAO_PRODUTO"
                          " WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", idRecepcao}});
    if (idLote > 0)
        sessao()->execute("UPDATE KOVRA_VEN.LOTE_DEVOLUCAO SET ID_LOTE_DEVOLUCAO = ID_LOTE_DEVOLUCAO"
                          " WHERE ID_LOTE_DEVOLUCAO = :ID",
                          {{"ID", idLote}});
    ligaFiltro(*Q_BuscaPallet, SequencialProduto, recepcao, idRecepcao, devolucao, idLote);
    Q_BuscaPallet->open();
    const double aberto = numero(Q_BuscaPallet->fieldByName("ID_PALLET"));
    Q_BuscaPallet->close();
    if (aberto > 0) {
        t.commit();
        return aberto;
    }
    const double novo = NovoPallet(SequencialProduto, CodigoAlmoxarifado, id_recepcao_produto, id_lote_devolucao, "R");
    t.commit();
    return novo;
}

double TF_FramePaletizar::NovoPallet(double SequencialProduto, double CodigoAlmoxarifado, double id_recepcao_produto,
                                     double id_lote_devolucao, const std::string& Origem)
{
    double id = 0;
    if (!sessao_) {
        id = U_KOVRA::ProximoSequencial("KOVRA_PCP.SQ_PALLET");
    } else {
        const auto rs = sessao_->execute("SELECT KOVRA_PCP.SQ_PALLET.NEXTVAL SEQUENCIAL FROM DUAL");
        id = rs.rows.empty() ? 0 : rs.rows[0][0].number().value_or(0);
        if (id == 0)
            throw OperatorError("Sequence KOVRA_PCP.SQ_PALLET não existe!");
    }
    double desmontar = 0;
    if (Q_Parametros->active() && !Q_Parametros->isEmpty())
        desmontar = static_cast<double>(Q_Parametros->fieldByName("DESMONTAR_PALLET_LER_ETQ_EXP").asInteger());
    db::Query q(sessao());
    q.setSqlText(
        "BEGIN\n"
        "  INSERT INTO kovra_pcp.pallet (id_pallet, sequencial_produto, data_abertura, usuario_abertura, situacao,\n"
        "    codigo_almoxarifado, codigo_cliente, id_camara, id_ordem_venda, desmontar_automatico, id_destino_abate,\n"
        "    tipo, tara_pallet, tara_rack, tara_strech, tara_cantoneira, id_recepcao_produto, id_lote_devolucao,\n"
        "    origem, nome_terminal)\n"
        "  VALUES (:id_pallet, :sequencial_produto, sysdate, trim(user), 'I',\n"
        "    :codigo_almoxarifado, NULL, NULL, NULL, :desmontar_automatico, NULL,\n"
        "    'N', 0, 0, 0, 0, :id_recepcao_produto, :id_lote_devolucao,\n"
        "    :origem, :nome_terminal);\n"
        "  COMMIT;\n"
        "END;");
    q.paramByName("id_pallet").setAsFloat(id);
    q.paramByName("sequencial_produto").setAsFloat(SequencialProduto);
    q.paramByName("codigo_almoxarifado").setAsFloat(CodigoAlmoxarifado);
    q.paramByName("desmontar_automatico").setAsInteger(static_cast<std::int64_t>(desmontar));
    q.paramByName("id_recepcao_produto").value = id_recepcao_produto > 0 ? db::Value(id_recepcao_produto) : db::Value();
    q.paramByName("id_lote_devolucao").value = id_lote_devolucao > 0 ? db::Value(id_lote_devolucao) : db::Value();
    q.paramByName("origem").setAsString(Origem);
    q.paramByName("nome_terminal").setAsString(U_KOVRA::RetornaNomeEstacao());
    q.execSql();
    return id;
}

void TF_FramePaletizar::EncerrarPallet(double id_pallet, double codigo_empresa, const std::string& porta)
{
    if (!Q_Pallet->active() || Q_Pallet->isEmpty() || numero(Q_Pallet->fieldByName("ETIQUETAS_PALLET")) <= 0) {
        ui::showError("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!");
        throw SilentAbort();
    }
    if (ui::ask("Deseja encerrar o Pallet: " + Q_Pallet->fieldByName("ID_PALLET").asString() +
                " e emitir a etiqueta do mesmo?") != ui::mrYes)
        return;
    FechaPallet(id_pallet, codigo_empresa, porta);
}

void TF_FramePaletizar::FechaPallet(double id_pallet, double codigo_empresa, const std::string& porta)
{
    db::Transaction t = sessao()->startTransaction();
    db::Query q(sessao());
    q.setSqlText("BEGIN\n  UPDATE kovra_pcp.pallet SET situacao = 'C' WHERE id_pallet = :id_pallet;\nEND;");
    q.paramByName("id_pallet").setAsFloat(id_pallet);
    q.execSql();
    try {
        ImprimeEtiquetaPallet(id_pallet, codigo_empresa, porta);
    } catch (const SilentAbort&) {
        // The pallet is closed even when its label is refused (an inactive or missing layout,
        // after its message): a full pallet never stays open, and the next box opens a new one.
        t.commit();
        throw;
    }
    t.commit();
}

void TF_FramePaletizar::ImprimeEtiquetaPallet(double id_pallet, double /*codigo_empresa*/, const std::string& porta)
{
    db::Value layout;
    if (Q_LayoutPallet->active() && !Q_LayoutPallet->isEmpty())
        layout = Q_LayoutPallet->fieldByName("LAYOUT_PALLET_HOMOGENEO").value();
    Q_Arquivos->close();
    Q_Arquivos->paramByName("ID_LAYOUT").value = layout;
    Q_Arquivos->open();
    const bool ativo = !Q_Arquivos->isEmpty() && !Q_Arquivos->fieldByName("ATIVO").isNull() &&
                       Q_Arquivos->fieldByName("ATIVO").asInteger() != 0;
    Q_Arquivos->close();
    if (!ativo) {
        // The configured layout is named even when no such layout exists.
        ui::showError("O Layout (" + textoNumero(layout) + ") encontra-se inativo! Por favor, verifique! ");
        throw SilentAbort();
    }
    devices::TEtiqueta etq;
    etq.imprimeTesteira = true;
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.qtdEtiquetas = 1;
    etq.portaImpressora = porta;
    etq.idLayoutImpressao = layout.number().value_or(0);
    etq.idPallet = id_pallet;
    etq.codigoEmpresa = U_KOVRA::RetornaEmpresa();
    etq.numeroCaixa = "ISENTO";
    etq.usaSpoolImpressora = false;
    if (runner)
        devices::TGeraEtiquetaTesteira::CriarEtq(*runner, std::move(etq), false);
    else
        devices::TGeraEtiquetaTesteira::CriarEtq(std::move(etq), false);
}

bool TF_FramePaletizar::PalletCompleto(int linha) const
{
    if (!Q_Pallet->active() || linha < 1 || linha > Q_Pallet->recordCount())
        return false;
    const int atual = Q_Pallet->recNo();
    Q_Pallet->moveTo(linha);
    const bool cheio = numero(Q_Pallet->fieldByName("RESTANTE")) <= 0;
    Q_Pallet->moveTo(atual);
    return cheio;
}

void TF_FramePaletizar::btnEncerrarPalletClick()
{
    const double empresa =
        Q_Parametros->active() && !Q_Parametros->isEmpty() ? numero(Q_Parametros->fieldByName("CODIGO_EMPRESA")) : 0;
    EncerrarPallet(Q_Pallet->active() && !Q_Pallet->isEmpty() ? numero(Q_Pallet->fieldByName("ID_PALLET")) : 0, empresa,
                   porta_impressora);
}

void TF_FramePaletizar::btnEtiquetaPalletClick()
{
    if (Q_Pallet->active() && !Q_Pallet->isEmpty() && Q_Pallet->fieldByName("SITUACAO").asString() != "I") {
        const double empresa = Q_Parametros->active() && !Q_Parametros->isEmpty()
                                   ? numero(Q_Parametros->fieldByName("CODIGO_EMPRESA"))
                                   : 0;
        ImprimeEtiquetaPallet(numero(Q_Pallet->fieldByName("ID_PALLET")), empresa, porta_impressora);
    } else {
        ui::showError("Atenção! Somente é possível realizar a Impressão de Pallets Completos/Encerrados.");
    }
}

void TF_FramePaletizar::btnEnderecarPalletClick()
{
    auto janela = std::make_unique<TF_EnderecamentoPallet>(this);
    ui::execModal(*janela);
}

void TF_FramePaletizar::Q_PalletAfterScroll()
{
    const bool linha = Q_Pallet->active() && !Q_Pallet->isEmpty();
    const bool aberto = linha && Q_Pallet->fieldByName("SITUACAO").asString() == "I";
    btnEncerrarPallet->setEnabled(linha && aberto);
    btnEtiquetaPallet->setEnabled(linha && !aberto);
}

void TF_FramePaletizar::AtualizaBotoes()
{
    Q_PalletAfterScroll();
    btnEnderecarPallet->setEnabled(Q_Pallet->active() && !Q_Pallet->isEmpty());
}

} // namespace kovra::pallets
