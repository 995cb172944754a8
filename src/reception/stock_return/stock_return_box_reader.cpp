#include "reception/stock_return/stock_return_box_reader.h"

#include "common/U_KOVRA.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "reception/reading/U_MensagemExpedicao.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"

#include <cmath>

namespace kovra::reception {

namespace {

double num(const db::Value& v, double seNulo = 0) { return v.number().value_or(seNulo); }
std::string txt(const db::Value& v) { return text::trim(db::valueToString(v)); }

Recusa refusal(const std::string& id, std::string texto, int fonte, std::string foco = {})
{
    Recusa r;
    r.id = id;
    r.texto = std::move(texto);
    r.fonte = fonte;
    r.foco = std::move(foco);
    return r;
}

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

RetornoEstoqueBoxReader::RetornoEstoqueBoxReader(ReceptionContext& contexto, ReceptionServices& servicos,
                                                 ItemWriterFn gravaItem, StockReturnHooks hooks)
    : ctx_(contexto), servicos_(servicos), gravaItem_(std::move(gravaItem)), hooks_(std::move(hooks)),
      taras_(contexto, servicos, {}, {})
{}

bool RetornoEstoqueBoxReader::RecepcaoEncerrada() const
{
    if (ctx_.encerrou || (ctx_.record && !vazio(ctx_.campo("Data Encerramento"))))
        return true;
    auto rs = ctx_.session->execute("SELECT /*PRG #000*/ DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO "
                                    "WHERE ID_RECEPCAO_PRODUTO = :ID",
                                    {{"ID", ctx_.idRecepcao()}});
    return !rs.rows.empty() && !rs.rows[0][0].isNull();
}

LeituraCaixa RetornoEstoqueBoxReader::recusa(LeituraCaixa r, Recusa rec)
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

LeituraCaixa RetornoEstoqueBoxReader::LeituraPorta(const std::string& pacote) { return le(text::trim(pacote), true); }

LeituraCaixa RetornoEstoqueBoxReader::ProcessaCodigoBarras(const std::string& codigo)
{
    return le(text::trim(codigo), false);
}

LeituraCaixa RetornoEstoqueBoxReader::le(const std::string& dados, bool salvaCabecalho)
{
    LeituraCaixa r;
    const int n = static_cast<int>(dados.size());
    if (!BarcodeLayout::carrega(*ctx_.session, n).existe()) {
        Recusa rec = refusal("LAYOUT", MensagemSemLayout(n), 14);
        if (!hooks_.mostraRecusa)
            PreparaMensagemExpedicao(dados, "0", 0, 0, 0, 0);
        return recusa(r, rec);
    }
    if (salvaCabecalho && ctx_.record && ctx_.record->state() == db::DataSetState::Insert && hooks_.gravaCabecalho)
        hooks_.gravaCabecalho();
    return AdicionaCaixaRetorno(dados);
}

std::variant<CaixaDocumento, Recusa> RetornoEstoqueBoxReader::validaCaixa(const std::string& numeroCaixa)
{
    auto rs = ctx_.session->execute(kValidaCaixa, {{"NUMERO_CAIXA", numeroCaixa},
                                                   {"ID_RECEPCAO_PRODUTO", ctx_.idRecepcao()},
                                                   {"SEQUENCIAL_NOTA_SAIDA", ctx_.campo("SEQUENCIAL_NOTA_SAIDA")}});
    if (rs.rows.empty())
        return refusal("NAO_EXPEDIDA",
                       "Atenção!\rCaixa não encontrada no sistema ou não foi expedido para o documento informado!", 14);
    const auto& linha = rs.rows[0];
    if (num(linha[4]) == 1)
        return refusal("JA_LIDA", "Atenção!\rEsta Caixa ja foi recepcionada!", 28);
    return CaixaDocumento{txt(linha[0]), txt(linha[1]), num(linha[2]), num(linha[3])};
}

LeituraCaixa RetornoEstoqueBoxReader::AdicionaCaixaRetorno(const std::string& dados)
{
    LeituraCaixa r;
    const auto& ven = ctx_.parametrosVen;
    const JanelaRetorno& j = janela;
    const bool formaB = j.formaEntrada == 1;

    // 1-3: what the window requires, and an open reception.
    if (j.dataValidadeVisivel && vazio(j.dataValidade) && ven.number("OBRIGA_DATA_VALIDADE_RECEPCAO") == 1)
        return recusa(r, refusal("VALIDADE", "Atenção! Informe a Data de Validade!", 22, "edtDataValidade"));
    if (j.numeroLoteVisivel && text::trim(j.numeroLote).empty() && ven.number("OBRIGA_NUMERO_LOTE_RECEPCAO") == 1)
        return recusa(r, refusal("LOTE", "Atenção! Informe o Número do Lote!", 22, "edtNumeroLote"));
    if (RecepcaoEncerrada())
        return recusa(r, refusal("ENCERRADA", "Recepção encerrada!\rImpossível adicionar algum item.", 20));
    // 4: a new or changed header is saved before the box.
    if (ctx_.record && hooks_.gravaCabecalho) {
        const auto estado = ctx_.record->state();
        if (estado == db::DataSetState::Insert ||
            (estado == db::DataSetState::Edit && U_KOVRA::RegistroAlterado(ctx_.record)))
            hooks_.gravaCabecalho();
    }
    if (dados.empty())
        return r;
    // 6: every later message shows this code's data.
    if (!hooks_.mostraRecusa)
        PreparaMensagemExpedicao(dados, "0", 0, 0, 0, 0);

    // 7: the box number, with the factory digits when the company prints its code.
    db::Session& s = *ctx_.session;
    const int n = static_cast<int>(dados.size());
    const BarcodeLayout layout = BarcodeLayout::carrega(s, n);
    const ItemLayout itemCaixa = layout.item("NUMERO_CAIXA");
    if (!itemCaixa.existe || itemCaixa.qtdDigitos <= 0)
        return recusa(r, refusal("CAIXA",
                                 "Problemas ao pegar o número da caixa do Código de barras de " + std::to_string(n) +
                                     " posições!",
                                 22));
    int digitos = itemCaixa.qtdDigitos;
    const ItemLayout fabrica = layout.item("CODIGO_FABRICA");
    if (fabrica.existe && !ctx_.prefixoEmpresaEtiqueta.empty())
        digitos += fabrica.qtdDigitos;
    const std::size_t inicio = static_cast<std::size_t>(std::max(itemCaixa.posicao, 1) - 1);
    const std::string numeroCaixa =
        inicio < dados.size() ? dados.substr(inicio, static_cast<std::size_t>(digitos)) : std::string{};
    if (static_cast<int>(numeroCaixa.size()) != digitos)
        return recusa(r, refusal("CAIXA",
                                 "Número da caixa (" + numeroCaixa + ") inválido!\rCódigo de Barras de " +
                                     std::to_string(n) + " posições exige caixa com " + std::to_string(digitos) +
                                     " dígitos.",
                                 20));

    // 8: the box's stock rows, newest first.
    auto estoque = s.execute(kLocalizaCaixa, {{"NUMERO_CAIXA", numeroCaixa}, {"CODIGO_EMPRESA", ctx_.codigoEmpresa}});
    const bool emEstoque = !estoque.rows.empty();

    // 9: the box left on the document and is not in this reception yet.
    auto doDocumento = validaCaixa(numeroCaixa);
    if (auto* rec = std::get_if<Recusa>(&doDocumento))
        return recusa(r, *rec);

    // 10/11: the product, and the history of a box in stock.
    std::string codigoProduto;
    double sequencialProduto = 0;
    if (emEstoque) {
        const auto& c = estoque.rows[0];
        codigoProduto = txt(c[10]);
        sequencialProduto = num(c[4]);
        double devolvido = 0, temRecepcao = 0;
        for (const auto& linha : estoque.rows) {
            devolvido += num(linha[11]);
            temRecepcao += num(linha[13]);
        }
        const double expedido = num(c[12]);
        const double temItemLote = num(c[14]);
        if (num(c[8]) == 1)
            return recusa(r, refusal("CANCELADA", "Esta caixa está cancelada. Não será possível recepcioná-la!", 18));
        if (devolvido != 0 && devolvido >= expedido)
            return recusa(r, refusal("RETORNOU", "Este produto já Retornou ao Estoque!", 28));
        if ((temItemLote != 0 && expedido == 0) || (temItemLote != 0 && expedido != 0 && temItemLote < temRecepcao))
            return recusa(r, refusal("NAO_EXPEDIDO", "Tipo Recepção inválido! Este produto não foi expedido!", 18));
    } else {
        // Only digits go into the EAN search; an empty or ambiguous one names no product.
        auto produto = ProdutoPorEan(s, layout.corta(dados, "EAN13"));
        if (!produto)
            return recusa(r, refusal("EAN",
                                     "Código EAN do produto não cadastrado ou parametrizado com quantidade de dígitos "
                                     "diferente no cadastro de \"Parâmetros de Código de Barras\"!",
                                     19));
        codigoProduto = produto->codigoProduto;
        sequencialProduto = produto->sequencialProduto;
    }

    // 12: a warehouse of the company: the header's, else the product's own.
    {
        const auto deEmpresa =
            s.execute("SELECT CODIGO_ALMOXARIFADO FROM KOVRA_MAT.V_ALMOXARIFADO "
                      "WHERE CODIGO_ALMOXARIFADO = :CODIGO AND CODIGO_EMPRESA = :EMPRESA",
                      {{"CODIGO", ctx_.campo("Código Almoxarifado")}, {"EMPRESA", ctx_.codigoEmpresa}});
        if (deEmpresa.rows.empty()) {
            const auto doProduto =
                s.execute("SELECT /*PRG #000*/ P.CODIGO_ALMOXARIFADO FROM KOVRA_VEN.PRODUTO P "
                          "JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = P.CODIGO_ALMOXARIFADO "
                          "WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
                          {{"CODIGO_EMPRESA", ctx_.codigoEmpresa}, {"CODIGO_PRODUTO", codigoProduto}});
            if (doProduto.rows.empty() || doProduto.rows[0][0].isNull())
                return recusa(r, refusal("ALMOXARIFADO", "Almoxarifado não encontrado ou inativo!", 28));
            const double almox = num(doProduto.rows[0][0]);
            if (hooks_.almoxarifadoDoProduto) {
                hooks_.almoxarifadoDoProduto(almox);
            } else if (ctx_.record && ctx_.record->state() != db::DataSetState::Browse &&
                       ctx_.record->state() != db::DataSetState::Inactive) {
                if (db::Field* f = ctx_.record->findField("Código Almoxarifado"))
                    f->setValue(almox);
            }
        }
    }

    // 13: implied decimals of the code's weights (2 when the layout does not say).
    int decimais = 2;
    const ItemLayout itemDecimais = layout.item("NUMERO_DECIMAIS");
    if (itemDecimais.existe && itemDecimais.posicao != 0) {
        auto d = layout.valorInteiro(dados, "NUMERO_DECIMAIS");
        if (!d)
            return recusa(r, refusal("DECIMAIS", "Problema ao Obter os \"Decimais\" dos pesos !", 25));
        decimais = static_cast<int>(*d);
    }

    // 14: the weight: the weighing's (entry form B), the stock row's, else the code's.
    const auto& c0 = emEstoque ? estoque.rows[0] : std::vector<db::Value>{};
    std::optional<double> peso;
    if (formaB && j.pesagem)
        peso = j.pesagem->caixas > 1 ? j.pesagem->porCaixa : j.pesagem->liquido;
    else if (emEstoque)
        peso = num(c0[0]);
    else
        peso = layout.valorDecimal(dados, "PESO_LIQUIDO", decimais);
    if (!peso)
        return recusa(r, refusal("PESO", "Peso do produto(" + kg(0) + ") inválido !", 28));
    if (*peso == 0)
        return recusa(r, refusal("PESO_ZERO", "Peso do produto deve ser maior que zero!", 26));

    // 15-17: pieces and boxes.
    double quantidade = 1;
    if (emEstoque)
        quantidade = num(c0[1], 1);
    else if (const ItemLayout q = layout.item("QUANTIDADE"); q.posicao > 0 && q.qtdDigitos > 0)
        quantidade = layout.valorInteiro(dados, "QUANTIDADE").value_or(1);
    if (quantidade <= 0)
        quantidade = 1;
    int caixas = 1;
    if (j.gancheira) {
        caixas = std::max(j.spinGancheira, 1);
        quantidade = 1;
    }
    if (j.pecasVisivel && formaB) {
        const auto pecas = db::parseFloat(text::trim(j.pecas));
        if (!pecas)
            return recusa(r, refusal("PECAS", "Problemas com o valor informado no campo \"Peças\" !", 26));
        if (*pecas <= 0)
            return recusa(r, refusal("PECAS", "O valor informado no campo Peças deve ser maior que zero!", 26));
        quantidade = *pecas;
    }

    // 18/19: tares; only the total comes from the box or its code.
    taras_.janela.gancheira = j.gancheira;
    taras_.janela.pecasGancheira = j.spinGancheira;
    taras_.CalculaTaraProduto(codigoProduto);
    const TarasProduto& tp = taras_.taras;
    double taraTotal = tp.taraTotalUnd;
    if (emEstoque) {
        taraTotal = num(c0[7]);
    } else if (const ItemLayout t = layout.item("TARA_TOTAL"); t.posicao > 0 && t.qtdDigitos > 0) {
        auto v = layout.valorDecimal(dados, "TARA_TOTAL", decimais);
        if (!v)
            return recusa(r, refusal("TARA_TOTAL", "Problemas ao obter a \"Tara Total\" !", 26));
        taraTotal = *v;
    }

    // 20: production and slaughter dates.
    db::Value dataProducao;
    db::Value dataAbate = j.dataAbate;
    if (emEstoque) {
        dataProducao = c0[2];
        dataAbate = c0[3];
    } else if (layout.item("DATA_PRODUCAO").posicao != 0) {
        const DataLida lida = layout.dataProducao(dados, db::DateTime{db::clockNow()});
        if (lida.estado != DataLida::Estado::Valida)
            return recusa(r, refusal("DATA", "Data inválida!", 28));
        dataProducao = lida.data;
    } else {
        dataProducao = db::DateTime{db::clockNow()};
    }

    // 21: the destination of the reception, cold room or not as the station says.
    const auto destino = s.execute(
        std::string(
            "SELECT ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO WHERE CODIGO_DESTINO = :CODIGO AND ") +
            (j.permiteEnderecarCamara ? "ID_CAMARA IS NOT NULL" : "ID_CAMARA IS NULL"),
        {{"CODIGO", ctx_.campo("CODIGO_DESTINO")}});
    if (destino.rows.empty() || destino.rows[0][0].isNull())
        return recusa(r, refusal("DESTINO", "Destino da Recepção inválido!", 18));

    // 22: label decision and its language. Automatic palletizing does nothing here: a box goes on
    // a pallet only through "Paletizar".
    const LinhaProduto linha = CarregaLinhaProduto(s, sequencialProduto);
    EstadoEtiqueta estado;
    estado.imprimeMarcado = j.imprimeEtiqueta;
    estado.portaImpressora = j.portaImpressora;
    const DecisaoEtiqueta etiqueta = DefineImpressaoEtiqueta(ctx_, linha, estado);
    db::Value idIdioma;
    if (etiqueta.imprime) {
        const std::string foco = j.idiomaFocavel ? "edtIdioma" : "";
        const auto numero = db::parseFloat(text::trim(j.idioma));
        if (!numero)
            return recusa(r,
                          refusal("IDIOMA", "Problemas ao localizar o Idioma da Etiqueta a ser Impressa!", 23, foco));
        const auto idioma =
            s.execute("SELECT ID_IDIOMA FROM KOVRA_PCP.IDIOMA WHERE ID_IDIOMA = :ID", {{"ID", *numero}});
        if (idioma.rows.empty() || idioma.rows[0][0].isNull())
            return recusa(r, refusal("IDIOMA", "Idioma da Etiqueta a ser Impressa não localizado!", 23, foco));
        idIdioma = idioma.rows[0][0];
    }

    // 23: the rows, one per box of the hook, in one transaction.
    ItemRecepcao item;
    item.quantidadeEtiquetas = caixas;
    item.larguraNumeroCaixa = itemCaixa.qtdDigitos;
    item.paletizaAutomatico = false;
    item.imprimeEtiqueta = etiqueta.imprime;
    item.idLayoutEtiqueta = etiqueta.idLayout;
    item.idIdioma = idIdioma;
    item.idDestino = destino.rows[0][0];
    item.dataProducao = dataProducao;
    item.taraCaixa = tp.taraCaixa;
    item.taraEmbalagem = tp.taraEmbalagem;
    item.taraTotal = taraTotal;
    item.pecas = quantidade;
    item.sequencialProduto = sequencialProduto;
    item.peso = *peso;
    item.numeroCaixa = numeroCaixa;
    item.formaEntrada = formaB ? "B" : "L";
    item.dataAbate = vazio(dataAbate) ? db::Value() : dataAbate;
    item.dataValidade = vazio(j.dataValidade) ? db::Value() : j.dataValidade;
    item.numeroLote = j.numeroLote;
    item.sif = j.sif;
    item.portaImpressora = text::trim(j.portaImpressora);
    // A hook row and one hook label when the boxes are weighed on a hook with labels on.
    const bool gancheira = formaB && j.gancheira && j.imprimeEtiqueta && j.utilizaGancheira;
    item.quantidadePecaGancheira = gancheira ? caixas : 0;
    // The boxes of a hook add up to what was weighed.
    if (caixas > 1 && formaB && j.pesagem)
        item.pesoGancheira = j.pesagem->liquido;

    const ItemWriteOutcome w = gravaItem_(item);
    r.recebido = w.gravou;
    r.idsItens = w.idsItens;
    r.numerosCaixa = w.numerosCaixa;
    r.caixasContadas = static_cast<int>(w.idsItens.size());
    if (!w.gravou) {
        Recusa rec = refusal(w.duplicada ? "JA_LIDA" : "GRAVACAO", w.mensagem, 0);
        rec.forma = Recusa::Forma::Nenhuma; // the writer showed it
        r.recusa = rec;
    }
    return r;
}

} // namespace kovra::reception
