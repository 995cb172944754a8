/*
 * Turns the text of one scanned or weighed box into item rows of a stock return, or into one
 * refusal. Both entry points trim the text and meet in le, which demands a barcode layout for that
 * length; AdicionaCaixaRetorno then checks the header and runs a fixed table of steps over one
 * Passo. Each step returns nothing to go on, or a Recusa that ends the read, and later steps use
 * fields filled by earlier ones. Only entrega calls the item writer, once the whole table has
 * passed. Window values come from janela, which must be filled before a code is read.
 */
#include "reception/stock_return/stock_return_box_reader.h"

#include "common/U_KOVRA.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "reception/reading/scanned_box_message.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"

#include <cmath>

namespace kovra::reception {

namespace {

// A value that yields no number becomes seNulo, so a NULL column counts as 0 in the sums and
// comparisons below, unless the caller passes another default, as lePecas does with 1.
double num(const db::Value& v, double seNulo = 0) { return v.number().value_or(seNulo); }
std::string txt(const db::Value& v) { return text::trim(db::valueToString(v)); }

// foco carries the name of a window control, such as edtNumeroLote, and stays empty when the
// refusal points at none.
Recusa refusal(const std::string& id, std::string texto, int fonte, std::string foco = {})
{
    Recusa r;
    r.id = id;
    r.texto = std::move(texto);
    r.fonte = fonte;
    r.foco = std::move(foco);
    return r;
}

// Empty means NULL, blank text, a number of 0 or less, or a date whose day count is 0 or less.
// Text is tested before numbers, so the text "0" counts as filled while the number 0 counts as
// empty.
bool vazio(const db::Value& v)
{
    if (v.isNull())
        return true;
    if (v.isText())
        return text::trim(std::get<std::string>(v.storage())).empty();
    if (auto n = v.number())
        return *n <= 0;
    if (v.isDateTime())
        return std::get<db::DateTime>(v.storage()).days <= 0;
    return false;
}

std::string kg(double v) { return db::formatFloatMask(v, "0.000"); }

// The stock rows of a box, newest first, leaving out rows received by another company. Per row:
// whether it came back on a stock return (a type N reception while not shipped), whether it left
// (shipped, or on an order lot), whether a reception holds it.
const char* const kLocalizaCaixa =
    "SELECT /*PRG #315*/ NVL(L.PESO_EXPEDIDO, L.PESO) PESO, L.QUANTIDADE, L.DATA_PRODUCAO, L.DATA_ABATE, "
    "L.SEQUENCIAL_PRODUTO, L.TARA_EMBALAGEM, L.TARA_CAIXA, L.TARA_TOTAL, NVL(L.CANCELADO, 0) CANCELADO, "
    "L.ID_LINHA_PRODUCAO, P.CODIGO_PRODUTO, "
    "CASE WHEN R.TIPO_RECEPCAO = 'N' AND NVL(L.EXPEDIDO, 0) = 0 THEN 1 ELSE 0 END DEVOLVIDO, "
    "CASE WHEN L.EXPEDIDO = 1 OR L.ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN 1 ELSE 0 END EXPEDIDO, "
    "CASE WHEN I.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN 1 ELSE 0 END TEM_RECEPCAO, "
    "(SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO_LOTE IPL WHERE IPL.NUMERO_CAIXA = L.NUMERO_CAIXA "
    "   AND EXISTS (SELECT 1 FROM KOVRA_PCP.LOTE_ENTRADA L2 WHERE L2.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE)) TEM_ITEM_LOTE "
    "FROM KOVRA_PCP.LOTE_ENTRADA L "
    "LEFT JOIN KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I ON I.ID_ITEM_RECEPCAO_PRODUTO = L.ID_ITEM_RECEPCAO_PRODUTO "
    "LEFT JOIN KOVRA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO "
    "JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
    "WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA AND (R.CODIGO_EMPRESA IS NULL OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA) "
    "ORDER BY L.ID_LOTE_ENTRADA DESC";

// The boxes of the document with this number: its order's lots and its coupon's items. Whether the
// reception already holds the box is an EXISTS (a box there twice is still one answer).
const char* const kValidaCaixa =
    "SELECT /*PRG #315*/ I.NUMERO_CAIXA, P.CODIGO_PRODUTO, I.PESO, I.QUANTIDADE, "
    "CASE WHEN EXISTS (SELECT 1 FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP WHERE IRP.NUMERO_CAIXA = :NUMERO_CAIXA "
    "   AND IRP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO) THEN 1 ELSE 0 END CAIXA_JA_LIDA "
    "FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.ITEM_PEDIDO_LOTE I, KOVRA_PCP.LOTE_ENTRADA LE, KOVRA_VEN.ITEM_PEDIDO IP, "
    "KOVRA_VEN.PEDIDO PD, KOVRA_MAT.NOTA_SAIDA NS "
    "WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
    "AND IP.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO AND PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO "
    "AND NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND LE.ID_ITEM_PEDIDO_LOTE = I.ID_ITEM_PEDIDO_LOTE "
    "AND LE.NUMERO_CAIXA = :NUMERO_CAIXA "
    "UNION ALL "
    "SELECT LE.NUMERO_CAIXA, P.CODIGO_PRODUTO, LE.PESO, LE.QUANTIDADE, " // --CUPOM
    "CASE WHEN EXISTS (SELECT 1 FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP WHERE IRP.NUMERO_CAIXA = :NUMERO_CAIXA "
    "   AND IRP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO) THEN 1 ELSE 0 END CAIXA_JA_LIDA "
    "FROM KOVRA_PDV.CUPOM CP, KOVRA_MAT.NOTA_SAIDA NS, KOVRA_PDV.CUPOM_ITEM IC, KOVRA_PCP.LOTE_ENTRADA LE, KOVRA_VEN.PRODUTO P "
    "WHERE CP.ID_CUPOM = NS.ID_CUPOM AND CP.ID_CUPOM = IC.ID_CUPOM AND IC.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
    "AND LE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA "
    "AND LE.NUMERO_CAIXA = :NUMERO_CAIXA";

} // namespace

std::string MensagemSemLayout(int comprimento)
{
    return "É necessário parametrizar o Código de Barras no Parâmetros de Código de Barra!\n\rCódigo de Barras lido com " +
           std::to_string(comprimento) + " posições.";
}

// The context and the services are kept by reference and must outlive the reader. taras_ shares
// them; it is used here only for CalculaTaraProduto, with the hook fields of its own janela as
// input and its taras as output.
StockReturnBoxReader::StockReturnBoxReader(ReceptionContext& contexto, ReceptionServices& servicos,
                                           ItemWriterFn gravaItem, StockReturnHooks hooks)
    : ctx_(contexto), servicos_(servicos), gravaItem_(std::move(gravaItem)), hooks_(std::move(hooks)),
      taras_(contexto, servicos, {}, {})
{}

// Answers from memory when the context or the loaded record already says closed, and asks the
// database only otherwise.
bool StockReturnBoxReader::RecepcaoEncerrada() const
{
    if (ctx_.encerrou || (ctx_.record && !vazio(ctx_.campo("Data Encerramento"))))
        return true;
    // The loaded record can be older than the stored row, so a closing made elsewhere is found
    // only by reading the table. A reception without a stored row counts as open.
    auto rs = ctx_.session->execute("SELECT /*PRG #000*/ DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO "
                                    "WHERE ID_RECEPCAO_PRODUTO = :ID",
                                    {{"ID", ctx_.idRecepcao()}});
    return !rs.rows.empty() && !rs.rows[0][0].isNull();
}

// Turns a refusal into the result of the read. It is shown first, by the window's hook or else by
// the default message window, and only then moved into r, because the move empties rec. A refusal
// of form Nenhuma is recorded without being shown.
LeituraCaixa StockReturnBoxReader::recusa(LeituraCaixa r, Recusa rec)
{
    if (rec.forma != Recusa::Forma::Nenhuma) {
        if (hooks_.mostraRecusa)
            hooks_.mostraRecusa(rec);
        else
            ApresentaRecusa(rec);
    }
    r.recebido = false;
    r.recusa = std::move(rec);
    return r;
}

LeituraCaixa StockReturnBoxReader::LeituraPorta(const std::string& pacote) { return le(text::trim(pacote), true); }

// Differs from LeituraPorta only in not asking le to save a header in insert; confereCabecalho
// still saves it after its own checks.
LeituraCaixa StockReturnBoxReader::ProcessaCodigoBarras(const std::string& codigo)
{
    return le(text::trim(codigo), false);
}

LeituraCaixa StockReturnBoxReader::le(const std::string& dados, bool salvaCabecalho)
{
    LeituraCaixa r;
    // The length that picks the layout is counted in bytes after trimming, so blanks around the
    // code cannot select another layout.
    const int n = static_cast<int>(dados.size());
    if (!BarcodeLayout::carrega(*ctx_.session, n).existe()) {
        Recusa rec = refusal("LAYOUT", MensagemSemLayout(n), 14);
        // The default message window shows the data prepared here, so this has to run before
        // recusa. With a mostraRecusa hook the window is not used and nothing is prepared.
        if (!hooks_.mostraRecusa)
            PreparaMensagemExpedicao(dados, "0", 0, 0, 0, 0);
        return recusa(r, rec);
    }
    // This comes before the checks of confereCabecalho, so a new header is saved even if one of
    // them then refuses the box. The hook leaves the record in edit, and confereCabecalho then
    // saves it again only if it has changed.
    if (salvaCabecalho && ctx_.record && ctx_.record->state() == db::DataSetState::Insert && hooks_.gravaCabecalho)
        hooks_.gravaCabecalho();
    return AdicionaCaixaRetorno(dados);
}

std::variant<CaixaDocumento, Recusa> StockReturnBoxReader::validaCaixa(const std::string& numeroCaixa)
{
    auto rs = ctx_.session->execute(kValidaCaixa, {{"NUMERO_CAIXA", numeroCaixa},
                                                   {"ID_RECEPCAO_PRODUTO", ctx_.idRecepcao()},
                                                   {"SEQUENCIAL_NOTA_SAIDA", ctx_.campo("SEQUENCIAL_NOTA_SAIDA")}});
    // No row covers two cases at once: a number unknown to the system and a box that left on
    // another document.
    if (rs.rows.empty())
        return refusal("NAO_EXPEDIDA",
                       "Atenção!\rCaixa não encontrada no sistema ou não foi expedido para o documento informado!", 14);
    // One row is enough even when the union returns several: the already-read flag depends only on
    // the bound box and reception, so it is the same in each row.
    const auto& linha = rs.rows[0];
    if (num(linha[4]) == 1)
        return refusal("JA_LIDA", "Atenção!\rEsta Caixa ja foi recepcionada!", 28);
    return CaixaDocumento{txt(linha[0]), txt(linha[1]), num(linha[2]), num(linha[3])};
}

// What the steps of one box learn, each from the ones before it.
struct StockReturnBoxReader::Passo {
    std::string dados;
    int n = 0;
    BarcodeLayout layout;
    ItemLayout itemCaixa;
    // May include the factory digits, see cortaNumeroCaixa.
    std::string numeroCaixa;
    db::ResultSet estoque; // the box's stock rows, newest first
    // Chooses the source for the later steps: the newest stock row when true, the barcode's own
    // fields when false. linha() may be called only when it is true.
    bool emEstoque = false;
    std::string codigoProduto;
    double sequencialProduto = 0;
    int decimais = 2;
    double peso = 0;
    double quantidade = 1;
    // Boxes to write for this one read; above 1 only for a hook.
    int caixas = 1;
    double taraTotal = 0;
    // These stay Null until their step fills them; idIdioma remains Null when no label is printed.
    db::Value dataProducao, dataAbate, idDestino, idIdioma;
    DecisaoEtiqueta etiqueta;
    // The newest stock row (only when the box is in stock).
    const std::vector<db::Value>& linha() const { return estoque.rows[0]; }
};

LeituraCaixa StockReturnBoxReader::AdicionaCaixaRetorno(const std::string& dados)
{
    LeituraCaixa r;
    // The header is checked before the text is looked at, so a closed reception is reported
    // whatever was scanned.
    if (auto rec = confereCabecalho())
        return recusa(r, std::move(*rec));
    // Empty text ends quietly: the untouched result goes back with no refusal and nothing written.
    if (dados.empty())
        return r;
    // Every later message shows this code's data.
    if (!hooks_.mostraRecusa)
        PreparaMensagemExpedicao(dados, "0", 0, 0, 0, 0);
    Passo p;
    p.dados = dados;
    p.n = static_cast<int>(dados.size());
    using Etapa = std::optional<Recusa> (StockReturnBoxReader::*)(Passo&);
    // The order is a dependency chain. cortaNumeroCaixa gives the layout and the box number,
    // confereDocumento the stock rows, confereProduto the product that the warehouse, tare and
    // label steps look up, and lePeso the decimals that leTaras needs. Moving a step ahead of its
    // source would make it work on the defaults of Passo.
    static constexpr Etapa etapas[] = {
        &StockReturnBoxReader::cortaNumeroCaixa, &StockReturnBoxReader::confereDocumento,
        &StockReturnBoxReader::confereProduto,   &StockReturnBoxReader::confereAlmoxarifado,
        &StockReturnBoxReader::lePeso,           &StockReturnBoxReader::lePecas,
        &StockReturnBoxReader::leTaras,          &StockReturnBoxReader::leDatas,
        &StockReturnBoxReader::leDestino,        &StockReturnBoxReader::decideEtiqueta};
    // A refusal stops the loop but does not undo earlier steps: a warehouse that
    // confereAlmoxarifado put in the header stays there if, say, the weight is then refused.
    for (const Etapa etapa : etapas)
        if (auto rec = (this->*etapa)(p))
            return recusa(r, std::move(*rec));
    return entrega(p, r);
}

// Steps 1-4: what the window requires, an open reception, and a new or changed header saved
// before the box.
std::optional<Recusa> StockReturnBoxReader::confereCabecalho()
{
    const auto& ven = ctx_.parametrosVen;
    const JanelaRetorno& j = janela;
    // The date is demanded only when the field is visible, empty and made mandatory by the
    // parameter; a hidden field never blocks the box. The lot number below follows the same rule.
    if (j.dataValidadeVisivel && vazio(j.dataValidade) && ven.number("OBRIGA_DATA_VALIDADE_RECEPCAO") == 1)
        return refusal("VALIDADE", "Atenção! Informe a Data de Validade!", 22, "edtDataValidade");
    if (j.numeroLoteVisivel && text::trim(j.numeroLote).empty() && ven.number("OBRIGA_NUMERO_LOTE_RECEPCAO") == 1)
        return refusal("LOTE", "Atenção! Informe o Número do Lote!", 22, "edtNumeroLote");
    if (RecepcaoEncerrada())
        return refusal("ENCERRADA", "Recepção encerrada!\rImpossível adicionar algum item.", 20);
    if (ctx_.record && hooks_.gravaCabecalho) {
        // A record in insert is always saved, since it is not stored yet. One in edit is saved
        // only if something changed, so reading box after box does not rewrite the header each
        // time.
        const auto estado = ctx_.record->state();
        if (estado == db::DataSetState::Insert ||
            (estado == db::DataSetState::Edit && U_KOVRA::RegistroAlterado(ctx_.record)))
            hooks_.gravaCabecalho();
    }
    return std::nullopt;
}

// Step 7: the box number, with the factory digits when the company prints its code.
std::optional<Recusa> StockReturnBoxReader::cortaNumeroCaixa(Passo& p)
{
    p.layout = BarcodeLayout::carrega(*ctx_.session, p.n);
    p.itemCaixa = p.layout.item("NUMERO_CAIXA");
    if (!p.itemCaixa.existe || p.itemCaixa.qtdDigitos <= 0)
        return refusal(
            "CAIXA",
            "Problemas ao pegar o número da caixa do Código de barras de " + std::to_string(p.n) + " posições!", 22);
    // With 8 digits for the box and 2 for the factory, 10 characters are cut. They are taken in
    // one piece from the position of NUMERO_CAIXA; the factory item adds only its length, not its
    // own position.
    int digitos = p.itemCaixa.qtdDigitos;
    const ItemLayout fabrica = p.layout.item("CODIGO_FABRICA");
    if (fabrica.existe && !ctx_.prefixoEmpresaEtiqueta.empty())
        digitos += fabrica.qtdDigitos;
    // Layout positions count from 1 and string indexes from 0, so position 5 starts at index 4. A
    // position of 0 or less is read as 1.
    const std::size_t inicio = static_cast<std::size_t>(std::max(p.itemCaixa.posicao, 1) - 1);
    // substr throws when the start lies beyond the text, hence the test. A text that ends too
    // early only gives a shorter piece: 10 digits from position 5 of a 12-character code yield 8
    // characters, and the length check below refuses them.
    p.numeroCaixa = inicio < p.dados.size() ? p.dados.substr(inicio, static_cast<std::size_t>(digitos)) : std::string{};
    if (static_cast<int>(p.numeroCaixa.size()) != digitos)
        return refusal("CAIXA",
                       "Número da caixa (" + p.numeroCaixa + ") inválido!\rCódigo de Barras de " + std::to_string(p.n) +
                           " posições exige caixa com " + std::to_string(digitos) + " dígitos.",
                       20);
    return std::nullopt;
}

// Steps 8-9: the box's stock rows, newest first; the box left on the document and is not in this
// reception yet.
std::optional<Recusa> StockReturnBoxReader::confereDocumento(Passo& p)
{
    // Finding nothing is no refusal at this point. The query leaves out rows received by another
    // company, so a box having only such rows is also treated as not in stock and is read from its
    // code.
    p.estoque = ctx_.session->execute(kLocalizaCaixa,
                                      {{"NUMERO_CAIXA", p.numeroCaixa}, {"CODIGO_EMPRESA", ctx_.codigoEmpresa}});
    p.emEstoque = !p.estoque.rows.empty();
    auto doDocumento = validaCaixa(p.numeroCaixa);
    // Only the refusal matters here; the product, weight and quantity of the document's box are
    // not carried into Passo.
    if (auto* rec = std::get_if<Recusa>(&doDocumento))
        return *rec;
    return std::nullopt;
}

// Steps 10-11: the product, and the history of a box in stock.
std::optional<Recusa> StockReturnBoxReader::confereProduto(Passo& p)
{
    if (!p.emEstoque) {
        // Only digits go into the EAN search; an empty or ambiguous one names no product.
        auto produto = ProdutoPorEan(*ctx_.session, p.layout.corta(p.dados, "EAN13"));
        if (!produto)
            return refusal("EAN",
                           "Código EAN do produto não cadastrado ou parametrizado com quantidade de dígitos "
                           "diferente no cadastro de \"Parâmetros de Código de Barras\"!",
                           19);
        p.codigoProduto = produto->codigoProduto;
        p.sequencialProduto = produto->sequencialProduto;
        return std::nullopt;
    }
    // Columns are read by position in the SELECT of kLocalizaCaixa (10 product code, 11 returned,
    // 12 shipped, 13 has reception, 14 order lots), so a change in that list must be repeated here
    // and in the steps that use linha().
    const auto& c = p.linha();
    p.codigoProduto = txt(c[10]);
    p.sequencialProduto = num(c[4]);
    // Returns and receptions are summed over all the box's rows, while cancelled, shipped and the
    // order-lot count come from the newest row alone.
    double devolvido = 0, temRecepcao = 0;
    for (const auto& linha : p.estoque.rows) {
        devolvido += num(linha[11]);
        temRecepcao += num(linha[13]);
    }
    const double expedido = num(c[12]);
    const double temItemLote = num(c[14]);
    if (num(c[8]) == 1)
        return refusal("CANCELADA", "Esta caixa está cancelada. Não será possível recepcioná-la!", 18);
    // expedido is 0 or 1 and devolvido is a count of rows, so one returned row is enough to refuse
    // the box.
    if (devolvido != 0 && devolvido >= expedido)
        return refusal("RETORNOU", "Este produto já Retornou ao Estoque!", 28);
    // Refuses a box with order lots whose newest row is not shipped, or with fewer order lots than
    // receptions. One lot and two receptions give 1 < 2 and are refused; two lots and one
    // reception pass. A box without order lots, such as one sold by coupon, is not stopped here.
    if ((temItemLote != 0 && expedido == 0) || (temItemLote != 0 && expedido != 0 && temItemLote < temRecepcao))
        return refusal("NAO_EXPEDIDO", "Tipo Recepção inválido! Este produto não foi expedido!", 18);
    return std::nullopt;
}

// Step 12: a warehouse of the company: the header's, else the product's own.
std::optional<Recusa> StockReturnBoxReader::confereAlmoxarifado(Passo& p)
{
    db::Session& s = *ctx_.session;
    // A header without a warehouse matches no row, since comparing with NULL is never true in SQL,
    // and so falls through to the product's warehouse.
    const auto deEmpresa = s.execute("SELECT CODIGO_ALMOXARIFADO FROM KOVRA_MAT.V_ALMOXARIFADO "
                                     "WHERE CODIGO_ALMOXARIFADO = :CODIGO AND CODIGO_EMPRESA = :EMPRESA",
                                     {{"CODIGO", ctx_.campo("Código Almoxarifado")}, {"EMPRESA", ctx_.codigoEmpresa}});
    if (!deEmpresa.rows.empty())
        return std::nullopt;
    const auto doProduto = s.execute("SELECT /*PRG #000*/ P.CODIGO_ALMOXARIFADO FROM KOVRA_VEN.PRODUTO P "
                                     "JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = P.CODIGO_ALMOXARIFADO "
                                     "WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
                                     {{"CODIGO_EMPRESA", ctx_.codigoEmpresa}, {"CODIGO_PRODUTO", p.codigoProduto}});
    if (doProduto.rows.empty() || doProduto.rows[0][0].isNull())
        return refusal("ALMOXARIFADO", "Almoxarifado não encontrado ou inativo!", 28);
    const double almox = num(doProduto.rows[0][0]);
    // With a hook the window applies the warehouse itself. Without one the field is set directly,
    // but only while the record is open for writing; in browse or inactive state it is left alone.
    if (hooks_.almoxarifadoDoProduto) {
        hooks_.almoxarifadoDoProduto(almox);
    } else if (ctx_.record && ctx_.record->state() != db::DataSetState::Browse &&
               ctx_.record->state() != db::DataSetState::Inactive) {
        if (db::Field* f = ctx_.record->findField("Código Almoxarifado"))
            f->setValue(almox);
    }
    return std::nullopt;
}

// Steps 13-14: implied decimals of the code's weights (2 when the layout does not say); the
// weight: the weighing's (entry form B), the stock row's, else the code's.
std::optional<Recusa> StockReturnBoxReader::lePeso(Passo& p)
{
    const ItemLayout itemDecimais = p.layout.item("NUMERO_DECIMAIS");
    // Position 0 means the layout has no such item and keeps the default of 2. An item that is
    // present but unreadable is refused, because a wrong number of decimals would shift the weight
    // and the total tare read from the code.
    if (itemDecimais.existe && itemDecimais.posicao != 0) {
        auto d = p.layout.valorInteiro(p.dados, "NUMERO_DECIMAIS");
        if (!d)
            return refusal("DECIMAIS", "Problema ao Obter os \"Decimais\" dos pesos !", 25);
        p.decimais = static_cast<int>(*d);
    }
    const JanelaRetorno& j = janela;
    std::optional<double> peso;
    // For a hook each row gets the weight per box; a single box gets the net as weighed. A
    // weighing wins even when the box is in stock.
    if (j.formaEntrada == 1 && j.pesagem)
        peso = j.pesagem->caixas > 1 ? j.pesagem->porCaixa : j.pesagem->liquido;
    else if (p.emEstoque)
        peso = num(p.linha()[0]);
    else
        peso = p.layout.valorDecimal(p.dados, "PESO_LIQUIDO", p.decimais);
    // Only a weight read from the code can be missing here. A stock row with a NULL weight becomes
    // 0 through num and is stopped by the next check.
    if (!peso)
        return refusal("PESO", "Peso do produto(" + kg(0) + ") inválido !", 28);
    if (*peso == 0)
        return refusal("PESO_ZERO", "Peso do produto deve ser maior que zero!", 26);
    p.peso = *peso;
    return std::nullopt;
}

// Steps 15-17: pieces and boxes.
std::optional<Recusa> StockReturnBoxReader::lePecas(Passo& p)
{
    const JanelaRetorno& j = janela;
    if (p.emEstoque)
        p.quantidade = num(p.linha()[1], 1);
    else if (const ItemLayout q = p.layout.item("QUANTIDADE"); q.posicao > 0 && q.qtdDigitos > 0)
        p.quantidade = p.layout.valorInteiro(p.dados, "QUANTIDADE").value_or(1);
    // A stored or coded quantity of 0 or less counts as one piece instead of refusing the box.
    if (p.quantidade <= 0)
        p.quantidade = 1;
    // On a hook each box is a row of one piece: a spin value of 3 gives 3 boxes with quantity 1,
    // and a spin value below 1 still gives one box.
    if (j.gancheira) {
        p.caixas = std::max(j.spinGancheira, 1);
        p.quantidade = 1;
    }
    // Typed pieces come last and so override the stock row, the code and the hook: 3 boxes with 5
    // typed remain 3 boxes, each with quantity 5.
    if (j.pecasVisivel && j.formaEntrada == 1) {
        const auto pecas = db::parseFloat(text::trim(j.pecas));
        if (!pecas)
            return refusal("PECAS", "Problemas com o valor informado no campo \"Peças\" !", 26);
        if (*pecas <= 0)
            return refusal("PECAS", "O valor informado no campo Peças deve ser maior que zero!", 26);
        p.quantidade = *pecas;
    }
    return std::nullopt;
}

// Steps 18-19: tares; only the total comes from the box or its code.
std::optional<Recusa> StockReturnBoxReader::leTaras(Passo& p)
{
    // CalculaTaraProduto takes the hook settings from its own janela, so they must be copied
    // before the call. Its result stays in taras_.taras, where entrega later picks up the box and
    // packaging tares.
    taras_.janela.gancheira = janela.gancheira;
    taras_.janela.pecasGancheira = janela.spinGancheira;
    taras_.CalculaTaraProduto(p.codigoProduto);
    p.taraTotal = taras_.taras.taraTotalUnd;
    if (p.emEstoque) {
        // A NULL total in the stock row becomes 0; the product's calculated total is not used for
        // a box in stock.
        p.taraTotal = num(p.linha()[7]);
    } else if (const ItemLayout t = p.layout.item("TARA_TOTAL"); t.posicao > 0 && t.qtdDigitos > 0) {
        auto v = p.layout.valorDecimal(p.dados, "TARA_TOTAL", p.decimais);
        if (!v)
            return refusal("TARA_TOTAL", "Problemas ao obter a \"Tara Total\" !", 26);
        p.taraTotal = *v;
    }
    return std::nullopt;
}

// Step 20: production and slaughter dates.
std::optional<Recusa> StockReturnBoxReader::leDatas(Passo& p)
{
    p.dataAbate = janela.dataAbate;
    // Stock dates replace the window's slaughter date even when the stored one is NULL. For a box
    // not in stock the slaughter date comes from the window.
    if (p.emEstoque) {
        p.dataProducao = p.linha()[2];
        p.dataAbate = p.linha()[3];
    } else if (p.layout.item("DATA_PRODUCAO").posicao != 0) {
        // A layout that carries a date must give a valid one; the current time is the fallback
        // only when the layout has none.
        const DataLida lida = p.layout.dataProducao(p.dados, db::DateTime{db::clockNow()});
        if (lida.estado != DataLida::Estado::Valida)
            return refusal("DATA", "Data inválida!", 28);
        p.dataProducao = lida.data;
    } else {
        p.dataProducao = db::DateTime{db::clockNow()};
    }
    return std::nullopt;
}

// Step 21: the destination of the reception, cold room or not as the station says.
std::optional<Recusa> StockReturnBoxReader::leDestino(Passo& p)
{
    // The condition joined to the SQL is one of two fixed texts chosen by the flag, while the code
    // itself is bound. A destination that exists but is of the other kind is refused as invalid.
    const auto destino = ctx_.session->execute(
        std::string(
            "SELECT ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO WHERE CODIGO_DESTINO = :CODIGO AND ") +
            (janela.permiteEnderecarCamara ? "ID_CAMARA IS NOT NULL" : "ID_CAMARA IS NULL"),
        {{"CODIGO", ctx_.campo("CODIGO_DESTINO")}});
    if (destino.rows.empty() || destino.rows[0][0].isNull())
        return refusal("DESTINO", "Destino da Recepção inválido!", 18);
    p.idDestino = destino.rows[0][0];
    return std::nullopt;
}

// Step 22: label decision and its language. Automatic palletizing does nothing here: a box goes
// on a pallet only through "Paletizar".
std::optional<Recusa> StockReturnBoxReader::decideEtiqueta(Passo& p)
{
    const JanelaRetorno& j = janela;
    const LinhaProduto linha = CarregaLinhaProduto(*ctx_.session, p.sequencialProduto);
    EstadoEtiqueta estado;
    estado.imprimeMarcado = j.imprimeEtiqueta;
    estado.portaImpressora = j.portaImpressora;
    p.etiqueta = DefineImpressaoEtiqueta(ctx_, linha, estado);
    // Without a label the language is not checked, so an empty or wrong language field does not
    // hold up the box.
    if (!p.etiqueta.imprime)
        return std::nullopt;
    // The refusal names the language field only when the window can focus it.
    const std::string foco = j.idiomaFocavel ? "edtIdioma" : "";
    const auto numero = db::parseFloat(text::trim(j.idioma));
    if (!numero)
        return refusal("IDIOMA", "Problemas ao localizar o Idioma da Etiqueta a ser Impressa!", 23, foco);
    // A number that parses is not enough; it must exist in the table, and the stored id is the one
    // passed on.
    const auto idioma =
        ctx_.session->execute("SELECT ID_IDIOMA FROM KOVRA_PCP.IDIOMA WHERE ID_IDIOMA = :ID", {{"ID", *numero}});
    if (idioma.rows.empty() || idioma.rows[0][0].isNull())
        return refusal("IDIOMA", "Idioma da Etiqueta a ser Impressa não localizado!", 23, foco);
    p.idIdioma = idioma.rows[0][0];
    return std::nullopt;
}

// Step 23: the rows, one per box of the hook, in one transaction.
LeituraCaixa StockReturnBoxReader::entrega(Passo& p, LeituraCaixa r)
{
    const JanelaRetorno& j = janela;
    const bool formaB = j.formaEntrada == 1;
    const TarasProduto& tp = taras_.taras;
    ItemRecepcao item;
    item.quantidadeEtiquetas = p.caixas;
    // This is the layout's width for the box number alone, without the factory digits that
    // numeroCaixa may carry.
    item.larguraNumeroCaixa = p.itemCaixa.qtdDigitos;
    item.paletizaAutomatico = false;
    item.imprimeEtiqueta = p.etiqueta.imprime;
    item.idLayoutEtiqueta = p.etiqueta.idLayout;
    item.idIdioma = p.idIdioma;
    item.idDestino = p.idDestino;
    item.dataProducao = p.dataProducao;
    item.taraCaixa = tp.taraCaixa;
    item.taraEmbalagem = tp.taraEmbalagem;
    item.taraTotal = p.taraTotal;
    item.pecas = p.quantidade;
    item.sequencialProduto = p.sequencialProduto;
    item.peso = p.peso;
    item.numeroCaixa = p.numeroCaixa;
    item.formaEntrada = formaB ? "B" : "L";
    // Values that vazio counts as empty, such as a date with day count 0, are passed as Null so
    // that no meaningless date reaches the writer. The expiry date gets the same treatment.
    item.dataAbate = vazio(p.dataAbate) ? db::Value() : p.dataAbate;
    item.dataValidade = vazio(j.dataValidade) ? db::Value() : j.dataValidade;
    item.numeroLote = j.numeroLote;
    item.sif = j.sif;
    item.portaImpressora = text::trim(j.portaImpressora);
    // A hook row and one hook label when the boxes are weighed on a hook with labels on.
    const bool gancheira = formaB && j.gancheira && j.imprimeEtiqueta && j.utilizaGancheira;
    item.quantidadePecaGancheira = gancheira ? p.caixas : 0;
    // The boxes of a hook add up to what was weighed.
    if (p.caixas > 1 && formaB && j.pesagem)
        item.pesoGancheira = j.pesagem->liquido;

    // The writer must have been given to the constructor: calling an empty std::function throws.
    const ItemWriteOutcome w = gravaItem_(item);
    r.recebido = w.gravou;
    r.idsItens = w.idsItens;
    r.numerosCaixa = w.numerosCaixa;
    // Counts the rows actually written, which is the number of ids returned and not the number of
    // boxes asked for.
    r.caixasContadas = static_cast<int>(w.idsItens.size());
    if (!w.gravou) {
        // The writer can still report a duplicate although validaCaixa found none earlier in the
        // read; it then gets the same id as that refusal. The result is filled in directly, not
        // through recusa.
        Recusa rec = refusal(w.duplicada ? "JA_LIDA" : "GRAVACAO", w.mensagem, 0);
        rec.forma = Recusa::Forma::Nenhuma; // the writer showed it
        r.recusa = rec;
    }
    return r;
}

} // namespace kovra::reception
