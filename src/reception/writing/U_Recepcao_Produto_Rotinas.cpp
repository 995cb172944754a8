/*
 * Decides from a product's line and the sales parameters whether a received box is labelled and
 * palletized, then builds the label request or puts the box on the configured pallet. The line is
 * loaded first, since both decisions read it, and the layout id decided here is what the label
 * request expects. Labelling and palletizing find the stock box by its reception item, so that box
 * must be written before either is called. A refusal reaches the operator through the message
 * function and comes back as an empty result or false.
 */
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "reception/writing/box_checks.h"

namespace kovra::reception {

namespace {

// Finds a column by name, ignoring case, and gives a null value when the row or the column is
// missing, so callers can read an empty result without checking it first. The reference points
// into the result set and must not outlive it.
const db::Value& coluna(const db::ResultSet& rs, const std::string& nome, std::size_t linha = 0)
{
    // Static, so that the reference returned for a missing value stays valid after the call.
    static const db::Value nulo;
    if (linha >= rs.rows.size())
        return nulo;
    for (std::size_t i = 0; i < rs.columns.size(); ++i)
        if (text::iequals(rs.columns[i].name, nome))
            return rs.rows[linha][i];
    return nulo;
}

double numero(const db::Value& v, double seNulo = 0) { return numeroValor(v, seNulo); }

std::string texto(const db::Value& v) { return text::trim(db::valueToString(v)); }

// Whether printing is possible with a layout (its text as the window holds it).
bool podeImprimir(const EstadoEtiqueta& e, const std::string& layout)
{
    // RFID suppresses the printed label only when both the terminal and the product use it; one
    // flag alone still prints.
    return e.imprimeMarcado && !text::trim(e.portaImpressora).empty() && !text::trim(layout).empty() &&
           !(e.terminalUtilizaRfid && e.produtoUtilizaRfid);
}

// Starts with a carriage return because it is appended to the reason of each refusal.
const char* const kPalletizacaoNaoEfetuada = "\rPalletização não efetuada !";

} // namespace

MensagemFn mensagemPadrao()
{
    return [](const std::string& t, int fonte) { ui::showLargeMessage(t, fonte); };
}

LinhaProduto CarregaLinhaProduto(db::Session& sessao, double sequencialProduto)
{
    LinhaProduto l;
    l.sequencialProduto = sequencialProduto;
    auto rs =
        sessao.execute("SELECT /*PRG #315*/ L.SEQUENCIAL_LINHA, L.ORIGEM, L.VALIDA_PALLETIZACAO_EXPEDICAO, "
                       "P.FORMA_MOVIMENTACAO FROM KOVRA_VEN.LINHA L, KOVRA_VEN.PRODUTO P "
                       "WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA AND P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
                       {{"SEQUENCIAL_PRODUTO", sequencialProduto}});
    // An unknown product keeps the defaults: its empty origin takes the last branch of
    // DefineImpressaoEtiqueta, and its zero flag keeps it from being palletized automatically.
    if (rs.rows.empty())
        return l;
    l.encontrada = true;
    l.sequencialLinha = numero(coluna(rs, "SEQUENCIAL_LINHA"));
    l.origem = texto(coluna(rs, "ORIGEM"));
    l.validaPalletizacaoExpedicao = static_cast<int>(numero(coluna(rs, "VALIDA_PALLETIZACAO_EXPEDICAO")));
    l.formaMovimentacao = texto(coluna(rs, "FORMA_MOVIMENTACAO"));
    return l;
}

// Chooses the layout by the line's origin: "T" takes the tendal parameter, "E" or "I" with
// movement "L" takes the typed layout, and everything else takes the testeira parameter. An "E"
// product with another movement therefore ignores what was typed.
DecisaoEtiqueta DefineImpressaoEtiqueta(const ReceptionContext& contexto, const LinhaProduto& linha,
                                        const EstadoEtiqueta& estado)
{
    DecisaoEtiqueta d;
    const std::string testeira = texto(contexto.parametrosVen["ID_LAYOUT_TESTEIRA_RECEPCAO"]);
    if (linha.origem == "T") {
        const std::string tendal = texto(contexto.parametrosVen["ID_LAYOUT_TENDAL_RECEPCAO"]);
        d.imprime = podeImprimir(estado, tendal);
        d.painelIndustrializadoVisivel = false;
        d.layoutTexto = tendal;
        d.idLayout = numero(contexto.parametrosVen["ID_LAYOUT_TENDAL_RECEPCAO"]);
    } else if ((linha.origem == "E" || linha.origem == "I") && linha.formaMovimentacao == "L") {
        // Industrialized products: the layout the operator typed, the reception layout when none.
        d.imprime = podeImprimir(estado, estado.layoutDigitado);
        // Follows the checkbox alone, so the panel stays visible when printing is ruled out for
        // another reason, such as no printer port.
        d.painelIndustrializadoVisivel = estado.imprimeMarcado;
        // The fallback fills the text and the id but does not affect the print decision above.
        // With nothing typed and a parameter of 12, the text becomes "12" and the id 12, while
        // imprime stays false.
        d.layoutTexto = text::trim(estado.layoutDigitado).empty() ? testeira : text::trim(estado.layoutDigitado);
        if (auto n = db::parseFloat(d.layoutTexto)) {
            d.idLayout = *n;
        } else {
            // A text such as "12A" leaves the id at 0, so printing is switched off along with the
            // error.
            d.imprime = false;
            d.erro = "'" + d.layoutTexto + "' is not a valid floating point value";
        }
    } else {
        d.imprime = podeImprimir(estado, testeira);
        d.layoutTexto = testeira;
        d.painelIndustrializadoVisivel = false;
        d.idLayout = numero(contexto.parametrosVen["ID_LAYOUT_TESTEIRA_RECEPCAO"]);
    }
    return d;
}

bool VerificaPaletizacaoAutomatica(const ReceptionContext& contexto, const LinhaProduto& linha)
{
    // Needs the parameter to be exactly 1, a reception pallet to be configured and the line's own
    // flag to be 1; any one missing means no automatic palletizing.
    if (contexto.parametrosVen.number("PALLETIZA_AUTOMATICO_RECEPCAO") != 1 ||
        texto(contexto.parametrosVen["ID_PALLET_RECEPCAO_PRODUTO"]).empty())
        return false;
    return linha.validaPalletizacaoExpedicao == 1;
}

namespace {

// Reads the stock box written for a reception item. Both callers use only the first row and treat
// an empty result as a refusal.
db::ResultSet caixaRecepcionada(db::Session& sessao, double idItem)
{
    return sessao.execute(
        "SELECT /*PRG #315*/ L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, L.PESO, L.QUANTIDADE, L.DATA_PRODUCAO, "
        "L.SEQUENCIAL_PRODUTO, NVL(L.CANCELADO, 0) CANCELADO, L.ID_ITEM_PEDIDO_LOTE, L.EXPEDIDO, "
        "L.ID_ORDEM_VENDA, L.ID_IDIOMA FROM KOVRA_PCP.LOTE_ENTRADA L "
        "WHERE L.ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO",
        {{"ID_ITEM_RECEPCAO_PRODUTO", idItem}});
}

} // namespace

std::optional<devices::TEtiqueta> ImprimeEtiquetaRecepcao(const ReceptionContext& contexto,
                                                          const PedidoEtiqueta& pedido, const MensagemFn& mensagem)
{
    devices::TEtiqueta etq;
    // A hook id takes precedence: the item id and the box layout are then ignored and no box is
    // queried.
    if (pedido.idGancheira != 0) {
        const double layout = contexto.parametrosPcp.number("LAYOUT_GANCHEIRA");
        if (layout == 0) {
            mensagem("É necessário configurar o Layout de Gancheira no Cadastro de \"Parâmetros da Produção\"!", 19);
            return std::nullopt;
        }
        etq.idLayoutImpressao = layout;
        etq.idGancheira = pedido.idGancheira;
        etq.imprimeTesteira = pedido.imprimeMarcado;
    } else {
        auto caixa = caixaRecepcionada(*contexto.session, pedido.idItemRecepcao);
        // Checked before the layout, so an item without a stock box gets this message even when
        // the layout is missing too.
        if (caixa.rows.empty()) {
            mensagem("Atenção! O Cadastro do produto está com a opção \"Sem Código de Barras\" marcada! \r"
                     "Verificar o cadastro de produto, aba informações complementares!!!",
                     23);
            return std::nullopt;
        }
        if (pedido.idLayoutEtiqueta == 0) {
            mensagem("É necessário configurar o Layout de Etiqueta no Cadastro de \"Parâmetros de Vendas\"!!!", 19);
            return std::nullopt;
        }
        etq.imprimeTesteira = pedido.imprimeMarcado;
        etq.idLoteEntrada = coluna(caixa, "ID_LOTE_ENTRADA");
        etq.numeroCaixa = db::valueToString(coluna(caixa, "NUMERO_CAIXA"));
        etq.idLayoutImpressao = pedido.idLayoutEtiqueta;
        etq.idIdioma = coluna(caixa, "ID_IDIOMA");
    }
    etq.geraLoteEntrada = false; // the stock box already exists
    etq.validaTesteira = false;
    etq.atualizaPrateleira = false;
    etq.codigoEmpresa = contexto.codigoEmpresa;
    etq.portaImpressora = text::trim(pedido.portaImpressora);
    etq.usaSpoolImpressora = pedido.usaSpool;
    etq.qtdEtiquetas = 1;
    // The hook path never needs the session, so it may be null here; the box path has already used
    // it.
    if (contexto.session)
        etq.dataBaseName = contexto.session->alias();
    return etq;
}

// Checks the box, then the pallet's product, then its sales order, and calls the package only when
// all of them pass, so each refusal returns before anything is changed. Nothing is committed here.
bool PaletizaCaixaRecepcionada(const ReceptionContext& contexto, double idItemRecepcao, const MensagemFn& mensagem)
{
    db::Session& sessao = *contexto.session;
    // Returns false itself, so each check can show its message and leave in one statement.
    auto recusa = [&](const std::string& t) {
        mensagem(t + kPalletizacaoNaoEfetuada, 22);
        return false;
    };
    auto caixa = caixaRecepcionada(sessao, idItemRecepcao);
    if (caixa.rows.empty())
        return recusa("Etiqueta recepcionada (item " + db::valueToString(db::Value(idItemRecepcao)) +
                      ") não localizada!");
    const std::string numeroCaixa = db::valueToString(coluna(caixa, "NUMERO_CAIXA"));
    // Either sign is enough: the shipped flag, or a link to an order item even while the flag is
    // not set.
    if (numero(coluna(caixa, "EXPEDIDO")) == 1 || !coluna(caixa, "ID_ITEM_PEDIDO_LOTE").isNull())
        return recusa("A etiqueta recepcionada (" + numeroCaixa + ") está expedida no sistema!");
    if (numero(coluna(caixa, "CANCELADO")) == 1)
        return recusa("A etiqueta recepcionada (" + numeroCaixa + ") está cancelada no sistema!");

    // Only a pallet without a warehouse address is found. When there is no row, the columns read
    // as null and the product and order checks below do not apply.
    auto pallet = sessao.execute(
        "SELECT /*PRG #315*/ PL.ID_PALLET, "
        "CASE WHEN PL.TIPO = 'N' THEN (SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA LE WHERE LE.ID_PALLET = PL.ID_PALLET) ELSE 0 END QUANTIDADE_CAIXAS, "
        "CASE WHEN PL.TIPO = 'N' THEN NVL(P.QUANTIDADE_CAIXA_PALLET, 0) ELSE 0 END QUANTIDADE_MINIMA, "
        "PL.SEQUENCIAL_PRODUTO, TRIM(P.CODIGO_PRODUTO) CODIGO_PRODUTO, PL.CODIGO_CLIENTE, PL.ID_ORDEM_VENDA, PL.SITUACAO, "
        "PL.ID_CAMARA, PL.TIPO TIPO_PALLET "
        "FROM KOVRA_PCP.PALLET PL LEFT JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PL.SEQUENCIAL_PRODUTO "
        "LEFT JOIN KOVRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = PL.CODIGO_CLIENTE "
        "WHERE PL.ID_PALLET = :ID_PALLET AND PL.ID_ENDERECO_ALMOXARIFADO IS NULL",
        {{"ID_PALLET", contexto.parametrosVen["ID_PALLET_RECEPCAO_PRODUTO"]}});
    const std::string idPallet = db::valueToString(coluna(pallet, "ID_PALLET"));
    const db::Value& produtoPallet = coluna(pallet, "SEQUENCIAL_PRODUTO");
    const double produtoCaixa = numero(coluna(caixa, "SEQUENCIAL_PRODUTO"));
    // Only a type "N" pallet that already has a product restricts what goes on it. For a pallet of
    // product 10 and a box of product 25, the box passes only if 10 is among the parents listed
    // for 25.
    if (texto(coluna(pallet, "TIPO_PALLET")) == "N" && !produtoPallet.isNull() &&
        numero(produtoPallet) != produtoCaixa) {
        // The box's product may go onto a pallet of any of its similar-pallet parents.
        auto pais = sessao.execute(
            "SELECT /*PRG #315*/ S.SEQUENCIAL_PRODUTO, TRIM(S.CODIGO_PRODUTO) CODIGO_PRODUTO "
            "FROM KOVRA_VEN.PRODUTO_SIMILAR_PALLET S WHERE S.SEQUENCIAL_PRODUTO_FILHO = :sequencial_produto",
            {{"sequencial_produto", produtoCaixa}});
        bool similar = false;
        // Index 0 is the parent's SEQUENCIAL_PRODUTO, so the order of the select list matters.
        // Null parents are skipped rather than compared as numbers.
        for (const auto& linha : pais.rows)
            similar = similar || (!linha[0].isNull() && numero(linha[0]) == numero(produtoPallet));
        if (!similar)
            return recusa("Não é possível inserir este produto no pallet " + idPallet +
                          "!\rPallet permite somente o Produto " + db::valueToString(coluna(pallet, "CODIGO_PRODUTO")) +
                          "!");
    }
    const db::Value& ordemPallet = coluna(pallet, "ID_ORDEM_VENDA");
    const db::Value& ordemCaixa = coluna(caixa, "ID_ORDEM_VENDA");
    // A pallet tied to order 7 accepts only boxes of order 7; a box of order 8 or of no order is
    // refused. A pallet without an order skips this check.
    if (!ordemPallet.isNull() && (ordemCaixa.isNull() || numero(ordemCaixa) != numero(ordemPallet)))
        return recusa("A etiqueta recepcionada " + numeroCaixa + " não pertence ao contrato (Ordem Venda) nº " +
                      db::valueToString(ordemPallet) + " do Pallet " + idPallet + "!");

    const db::Value& camara = coluna(pallet, "ID_CAMARA");
    // A missing pallet or chamber is sent as a database null, not as the number 0, which would be
    // taken as an id.
    sessao.execute(
        "BEGIN \n   kovra_pcp.pkg_pallet.adiciona_caixa_pallet(:id_pallet, :id_camara, :id_lote_entrada); \nEND;",
        {{"id_pallet", pallet.rows.empty() ? db::Value() : db::Value(numero(coluna(pallet, "ID_PALLET")))},
         {"id_camara", camara.isNull() ? db::Value() : db::Value(numero(camara))},
         {"id_lote_entrada", db::Value(numero(coluna(caixa, "ID_LOTE_ENTRADA")))}});
    return true;
}

} // namespace kovra::reception
