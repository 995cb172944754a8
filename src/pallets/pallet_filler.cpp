/*
 * Finds or opens the pallet that takes a product's next box, closes it and sends its label.
 * Prepara loads the company settings and leaves them open; NovoPallet and the label printing read
 * them from there. RetornaPallet then locks the reception or return lot, searches for an open
 * pallet and falls back on NovoPallet. PalletCompleto tells when a pallet is full, and FechaPallet
 * closes it and prints. The panel's list, the open-pallet search and the state reading are built
 * from the same SQL pieces, so they agree on which pallets count and how their fill is computed.
 */
#include "pallets/pallet_filler.h"

#include "common/U_KOVRA.h"
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"

namespace kovra::pallets {

namespace {

double numero(const db::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }

// A null gives an empty text, so the refusal of a layout that was never configured shows empty
// parentheses.
std::string textoNumero(const db::Value& v) { return v.isNull() ? std::string() : db::valueToString(v); }

// Stops before the WHERE so that each statement adds its own: the list takes the shared filter,
// the state query a single id. With a capacity of 40 and 38 entries, restante is 2; the count is
// written twice because a select list cannot use its own aliases. The outer joins keep pallets
// that have no address yet, and ordem is 0 for situation 'I', which sorts open pallets first.
constexpr const char* kColunasPallet =
    "SELECT p.id_pallet,\n"
    "       pr.quantidade_caixa_pallet capacidade,\n"
    "       (SELECT COUNT(1) FROM kovra_pcp.lote_entrada le WHERE le.id_pallet = p.id_pallet) etiquetas_pallet,\n"
    "       pr.quantidade_caixa_pallet - (SELECT COUNT(1) FROM kovra_pcp.lote_entrada le WHERE le.id_pallet = "
    "p.id_pallet) restante,\n"
    "       c.descricao camara,\n"
    "       ea.descricao endereco,\n"
    "       CASE WHEN p.situacao = 'I' THEN 0 ELSE 1 END ordem,\n"
    "       p.situacao\n"
    "  FROM kovra_pcp.pallet p\n"
    "  JOIN kovra_ven.produto pr ON pr.sequencial_produto = p.sequencial_produto\n"
    "  LEFT JOIN kovra_mat.endereco_almoxarifado ea ON ea.id_endereco_almoxarifado = p.id_endereco_almoxarifado\n"
    "  LEFT JOIN kovra_mat.camara c ON c.id_camara = ea.id_camara\n";

} // namespace

// A switch of 0 makes its OR true whatever the id, so that id is ignored; 1 leaves only the
// comparison. The statement around it must name the pallet table p, and may append further AND
// conditions.
const char* const kFiltroPallets = " WHERE p.origem = 'R'\n"
                                   "   AND p.sequencial_produto = :sequencial_produto\n"
                                   "   AND (:recepcao = 0 OR p.id_recepcao_produto = :id_recepcao_produto)\n"
                                   "   AND (:devolucao = 0 OR p.id_lote_devolucao = :id_lote_devolucao)";

std::string SqlListaPallets()
{
    return std::string(kColunasPallet) + kFiltroPallets + "\n ORDER BY ordem, p.id_pallet DESC";
}

// Binds all five parameters on each call, so no id from an earlier search stays behind in a reused
// query. The query is closed first and left closed; the caller opens it.
void LigaFiltroPallets(db::Query& q, double sequencialProduto, double recepcao, double idRecepcao, double devolucao,
                       double idLote)
{
    q.close();
    q.paramByName("sequencial_produto").setAsFloat(sequencialProduto);
    q.paramByName("recepcao").setAsFloat(recepcao);
    q.paramByName("id_recepcao_produto").setAsFloat(idRecepcao);
    q.paramByName("devolucao").setAsFloat(devolucao);
    q.paramByName("id_lote_devolucao").setAsFloat(idLote);
}

PalletFiller::PalletFiller(std::shared_ptr<db::Session> sessao)
{
    Q_BuscaPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    // The aggregate returns one row even when nothing matches, and nvl turns its null into 0, so
    // RetornaPallet reads the field without an empty check. If pallets 98 and 105 are both open,
    // 105 is taken.
    Q_BuscaPallet->setSqlText(std::string("SELECT nvl(MAX(p.id_pallet),0) id_pallet\n  FROM kovra_pcp.pallet p\n") +
                              kFiltroPallets + "\n   AND p.situacao = 'I'");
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
    Q_EstadoPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_EstadoPallet->setSqlText(std::string(kColunasPallet) + " WHERE p.id_pallet = :id_pallet");
    if (sessao)
        setSessao(std::move(sessao));
}

// The five queries must follow the session, or their reads would run outside the transactions that
// the other methods start on it. The pointer is kept as well, for the statements created at each
// call.
void PalletFiller::setSessao(std::shared_ptr<db::Session> s)
{
    sessao_ = std::move(s);
    for (auto* q :
         {Q_BuscaPallet.get(), Q_Parametros.get(), Q_LayoutPallet.get(), Q_Arquivos.get(), Q_EstadoPallet.get()})
        q->setSession(sessao_);
}

std::shared_ptr<db::Session> PalletFiller::sessao() const
{
    return sessao_ ? sessao_ : db::Session::byAlias(U_KOVRA::kDataBase);
}

// Both queries stay open after this and serve as the settings' copy: a change in the database is
// seen at the next Prepara. Without it, new pallets get a dismantling flag of 0 and labels are
// refused for lack of a layout.
void PalletFiller::Prepara(double codigoEmpresa)
{
    Q_Parametros->close();
    Q_Parametros->paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    Q_Parametros->open();
    Q_LayoutPallet->close();
    Q_LayoutPallet->paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    Q_LayoutPallet->open();
}

double PalletFiller::codigoEmpresa() const
{
    return Q_Parametros->active() && !Q_Parametros->isEmpty() ? numero(Q_Parametros->fieldByName("CODIGO_EMPRESA")) : 0;
}

double PalletFiller::RetornaPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcaoProduto,
                                   double idLoteDevolucao)
{
    double recepcao = 0, devolucao = 0, idRecepcao = 0, idLote = 0;
    // Reception 0 with lot 7 searches by the lot alone; reception 120 with lot 0 searches by the
    // reception alone. The other switch stays 0, so the id not given does not narrow the search.
    if (idRecepcaoProduto == 0 && idLoteDevolucao > 0) {
        devolucao = 1;
        idLote = idLoteDevolucao;
    } else if (idRecepcaoProduto > 0 && idLoteDevolucao == 0) {
        recepcao = 1;
        idRecepcao = idRecepcaoProduto;
    } else {
        // Neither or both: restricted to what is given (0 matches no pallet of another reception).
        recepcao = 1;
        idRecepcao = idRecepcaoProduto;
        // With both given, say reception 120 and lot 7, a pallet must carry both ids to match.
        devolucao = 1;
        idLote = idLoteDevolucao;
    }
    // The write lock first, so that two stations never both find no open pallet and open one each.
    // A server's transaction locks nothing by itself: the row of the reception (the lock the item
    // writer takes for each box) or of the return lot makes the stations search one at a time.
    db::Transaction t = sessao()->startTransaction();
    // Setting the column to itself changes no data but takes the row's lock, and a second station
    // waits here before it searches.
    if (idRecepcao > 0)
        sessao()->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = ID_RECEPCAO_PRODUTO"
                          " WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", idRecepcao}});
    // The reception is locked before the lot; the fixed order keeps two calls that need both rows
    // from each holding the one the other waits for.
    if (idLote > 0)
        sessao()->execute("UPDATE KOVRA_VEN.LOTE_DEVOLUCAO SET ID_LOTE_DEVOLUCAO = ID_LOTE_DEVOLUCAO"
                          " WHERE ID_LOTE_DEVOLUCAO = :ID",
                          {{"ID", idLote}});
    LigaFiltroPallets(*Q_BuscaPallet, sequencialProduto, recepcao, idRecepcao, devolucao, idLote);
    Q_BuscaPallet->open();
    const double aberto = numero(Q_BuscaPallet->fieldByName("ID_PALLET"));
    Q_BuscaPallet->close();
    if (aberto > 0) {
        t.commit();
        return aberto;
    }
    // The origin has to be the 'R' of kFiltroPallets, or the next box's search would not find this
    // pallet.
    const double novo = NovoPallet(sequencialProduto, codigoAlmoxarifado, idRecepcaoProduto, idLoteDevolucao, "R");
    t.commit();
    return novo;
}

double PalletFiller::NovoPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcao, double idLote,
                                const std::string& origem)
{
    double id = 0;
    // The id is drawn before the insert because the caller needs it back. With a session given,
    // the sequence is read on that same session rather than through the library's function.
    if (!sessao_) {
        id = U_KOVRA::ProximoSequencial("KOVRA_PCP.SQ_PALLET");
    } else {
        const auto rs = sessao_->execute("SELECT KOVRA_PCP.SQ_PALLET.NEXTVAL SEQUENCIAL FROM DUAL");
        // No row or a null value both become 0, which is refused below, so no pallet is inserted
        // with id 0.
        id = rs.rows.empty() ? 0 : rs.rows[0][0].number().value_or(0);
        if (id == 0)
            throw OperatorError("Sequence KOVRA_PCP.SQ_PALLET não existe!");
    }
    double desmontar = 0;
    if (Q_Parametros->active() && !Q_Parametros->isEmpty())
        desmontar = static_cast<double>(Q_Parametros->fieldByName("DESMONTAR_PALLET_LER_ETQ_EXP").asInteger());
    db::Query q(sessao());
    // The situation 'I' is what the open-pallet search looks for and FechaPallet later replaces
    // with 'C'. Opening time and user come from the database, so stations with different clocks
    // still record comparable times.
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
    q.paramByName("sequencial_produto").setAsFloat(sequencialProduto);
    q.paramByName("codigo_almoxarifado").setAsFloat(codigoAlmoxarifado);
    q.paramByName("desmontar_automatico").setAsInteger(static_cast<std::int64_t>(desmontar));
    // An id of 0 means not given and is stored as null, not as 0, so the pallet points to no
    // reception; the lot below follows the same rule.
    q.paramByName("id_recepcao_produto").value = idRecepcao > 0 ? db::Value(idRecepcao) : db::Value();
    q.paramByName("id_lote_devolucao").value = idLote > 0 ? db::Value(idLote) : db::Value();
    q.paramByName("origem").setAsString(origem);
    q.paramByName("nome_terminal").setAsString(U_KOVRA::RetornaNomeEstacao());
    q.execSql();
    return id;
}

// The situation is changed before the label is requested, so both belong to one transaction. Only
// SilentAbort keeps the closing without a label; another error leaves before the commit and the
// pallet's change is undone with it.
void PalletFiller::FechaPallet(double idPallet, double codigoEmpresa, const std::string& porta)
{
    db::Transaction t = sessao()->startTransaction();
    db::Query q(sessao());
    q.setSqlText("BEGIN\n  UPDATE kovra_pcp.pallet SET situacao = 'C' WHERE id_pallet = :id_pallet;\nEND;");
    q.paramByName("id_pallet").setAsFloat(idPallet);
    q.execSql();
    try {
        ImprimeEtiquetaPallet(idPallet, codigoEmpresa, porta);
    } catch (const SilentAbort&) {
        // The pallet is closed even when its label is refused (an inactive or missing layout,
        // after its message): a full pallet never stays open, and the next box opens a new one.
        t.commit();
        // Passed on after the commit so that the caller stops too; the operator has already read
        // the message.
        throw;
    }
    t.commit();
}

// The layout is the one Prepara loaded, while the company on the label is the one
// U_KOVRA::RetornaEmpresa gives.
void PalletFiller::ImprimeEtiquetaPallet(double idPallet, double /*codigoEmpresa*/, const std::string& porta)
{
    db::Value layout;
    if (Q_LayoutPallet->active() && !Q_LayoutPallet->isEmpty())
        layout = Q_LayoutPallet->fieldByName("LAYOUT_PALLET_HOMOGENEO").value();
    Q_Arquivos->close();
    // A null layout equals no id in SQL, so the query comes back empty and ends in the same
    // refusal as an unknown layout.
    Q_Arquivos->paramByName("ID_LAYOUT").value = layout;
    Q_Arquivos->open();
    // A missing row, a null flag and a 0 all count as inactive. The layout is reread for each
    // label, so switching one off takes effect at the next print.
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
    etq.idPallet = idPallet;
    etq.codigoEmpresa = U_KOVRA::RetornaEmpresa();
    etq.numeroCaixa = "ISENTO";
    etq.usaSpoolImpressora = false;
    if (runner)
        devices::TGeraEtiquetaTesteira::CriarEtq(*runner, std::move(etq), false);
    else
        devices::TGeraEtiquetaTesteira::CriarEtq(std::move(etq), false);
}

// Closed again after reading, so each call fetches the current row instead of an earlier one.
std::string PalletFiller::situacao(double idPallet)
{
    Q_EstadoPallet->close();
    Q_EstadoPallet->paramByName("id_pallet").setAsFloat(idPallet);
    Q_EstadoPallet->open();
    std::string s = Q_EstadoPallet->isEmpty() ? std::string() : Q_EstadoPallet->fieldByName("SITUACAO").asString();
    Q_EstadoPallet->close();
    return s;
}

bool PalletFiller::PalletCompleto(double idPallet)
{
    Q_EstadoPallet->close();
    Q_EstadoPallet->paramByName("id_pallet").setAsFloat(idPallet);
    Q_EstadoPallet->open();
    // Full at 0 or below: capacity 40 with 40 entries leaves 0, with 41 leaves -1. A null
    // remainder, from a product without a capacity, reads as 0 and counts as full, while a pallet
    // that does not exist does not.
    const bool cheio = !Q_EstadoPallet->isEmpty() && numero(Q_EstadoPallet->fieldByName("RESTANTE")) <= 0;
    Q_EstadoPallet->close();
    return cheio;
}

} // namespace kovra::pallets
