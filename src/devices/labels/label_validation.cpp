// Checks of a label against its production order, product, weights, dates and traced raw
// material, before the box is registered or printed: one table, in the order they run. The first
// check that fails shows its message; later checks then do nothing (the return balance excepted).
// What a check's failing statement does is the check's own: pass, fail silently, fail with the
// error's message, or fail with the check's refusal.
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/U_RastreioOrigem.h"

#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace kovra::devices {

using db::Value;

namespace {

// A whole number bound as an integer, so that a text column holding it compares equal ("5", not "5.0").
Value numeroInteiro(double v)
{
    if (std::trunc(v) == v && std::fabs(v) < 9e15)
        return Value(static_cast<std::int64_t>(v));
    return Value(v);
}

double arredonda2(double v) { return std::round(v * 100.0) / 100.0; }

std::string texto(double v) { return db::formatFloat(v); }

// The order's traced pieces still to produce for the item and product: the heads that entered
// the order (deboning weighings on deboning lines; carcass weighings of the programmed slaughter
// day, by the destination rules of the item's sales order, or once per internal-market deboning
// destination when the item has none) times the item's factor, less what the order's boxes of
// the product, of the other products of its group (by their factors) and of its composition
// already took.
const char* const kPecasRestantes = R"(
SELECT it.FATOR_RASTREABILIDADE_DESOSSA FATOR,
       (SELECT COUNT(*) FROM KOVRA_PEC.PESAGEM_DESOSSA pd
          JOIN KOVRA_PCP.ORDEM_PRODUCAO op ON op.ID_ORDEM_PRODUCAO = pd.ID_ORDEM_PRODUCAO
          JOIN KOVRA_PCP.LINHA_PRODUCAO lp ON lp.ID_LINHA_PRODUCAO = op.ID_LINHA_PRODUCAO
         WHERE op.ID_TABELA_PCP = it.ID_TABELA_PCP AND lp.TIPO_PROCESSO = 'D')
     + (SELECT COUNT(*) FROM KOVRA_PEC.CARCACA_PESAGEM cp
          JOIN KOVRA_PEC.REGISTRO_ABATE ra ON ra.ID_REGISTRO_ABATE = cp.ID_REGISTRO_ABATE
          JOIN KOVRA_VEN.ORDEM_VENDA ov ON ov.ID_ORDEM_VENDA = it.ID_ORDEM_VENDA
          JOIN KOVRA_PEC.DESTINO_ABATE da ON da.ID_DESTINO_ABATE = ov.ID_DESTINO_ABATE
         WHERE cp.DATA_ABATE = t.DATA_PROGRAMACAO AND ra.CODIGO_EMPRESA = t.CODIGO_EMPRESA AND ra.TIPO_PROCESSO = 'M'
           AND ((da.MODELO_RASTREABILIDADE = 'N' AND ra.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))
             OR (da.MODELO_RASTREABILIDADE IN ('S', 'B') AND ra.RESULTADO_CLASSIFICACAO = 'EX')))
     + CASE WHEN it.ID_ORDEM_VENDA IS NULL THEN
         (SELECT COUNT(*) FROM KOVRA_PEC.CARCACA_PESAGEM cp
            JOIN KOVRA_PEC.REGISTRO_ABATE ra ON ra.ID_REGISTRO_ABATE = cp.ID_REGISTRO_ABATE
           WHERE cp.DATA_ABATE = t.DATA_PROGRAMACAO AND ra.CODIGO_EMPRESA = t.CODIGO_EMPRESA AND ra.TIPO_PROCESSO = 'M')
         * (SELECT COUNT(*) FROM KOVRA_PEC.DESTINO_ABATE d WHERE d.MERCADO_INTERNO = 1 AND d.TIPO_DESTINO = 'D')
       ELSE 0 END CABECAS,
       (SELECT NVL(SUM(le.QUANTIDADE), 0) FROM KOVRA_PCP.LOTE_ENTRADA le
         WHERE le.ID_TABELA_PCP = it.ID_TABELA_PCP AND le.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO) SAIDA_PRODUTO,
       (SELECT NVL(SUM(CASE WHEN oi.FATOR_RASTREABILIDADE_DESOSSA IS NULL THEN le.QUANTIDADE
                            WHEN oi.FATOR_RASTREABILIDADE_DESOSSA = 0 THEN le.QUANTIDADE
                            ELSE le.QUANTIDADE / oi.FATOR_RASTREABILIDADE_DESOSSA END), 0)
          FROM KOVRA_PCP.LOTE_ENTRADA le
          JOIN KOVRA_VEN.PRODUTO op2 ON op2.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO
          JOIN KOVRA_MAT.MATERIAL om ON om.CODIGO_MATERIAL = op2.CODIGO_MATERIAL
          LEFT JOIN KOVRA_PCP.ITEM_TABELA_PCP oi ON oi.ID_TABELA_PCP = le.ID_TABELA_PCP AND oi.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO
         WHERE le.ID_TABELA_PCP = it.ID_TABELA_PCP AND le.SEQUENCIAL_PRODUTO <> p.SEQUENCIAL_PRODUTO
           AND om.CODIGO_GRUPO = m.CODIGO_GRUPO) SAIDA_GRUPO,
       NVL((SELECT MAX(s.TOTAL) FROM (SELECT le.SEQUENCIAL_PRODUTO, SUM(le.QUANTIDADE) TOTAL, MAX(le.ID_TABELA_PCP) ID_TABELA_PCP
                                         FROM KOVRA_PCP.LOTE_ENTRADA le
                                         JOIN KOVRA_VEN.PRODUTO cp2 ON cp2.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO
                                         JOIN KOVRA_MAT.MATERIAL cm ON cm.CODIGO_MATERIAL = cp2.CODIGO_MATERIAL
                                        WHERE cm.CODIGO_GRUPO IN (SELECT fc.CODIGO_GRUPO FROM KOVRA_PCP.FAMILIA_COMPOSICAO_PRODUTO fc
                                                                   WHERE fc.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)
                                        GROUP BY le.ID_TABELA_PCP, le.SEQUENCIAL_PRODUTO) s
             WHERE s.ID_TABELA_PCP = it.ID_TABELA_PCP), 0)
     + (SELECT NVL(SUM(le.QUANTIDADE), 0) FROM KOVRA_PCP.LOTE_ENTRADA le
         WHERE le.ID_TABELA_PCP = it.ID_TABELA_PCP
           AND le.SEQUENCIAL_PRODUTO IN (SELECT fc.SEQUENCIAL_PRODUTO FROM KOVRA_PCP.FAMILIA_COMPOSICAO_PRODUTO fc
                                          WHERE fc.CODIGO_GRUPO = m.CODIGO_GRUPO)) COMPOSICAO
  FROM KOVRA_PCP.ITEM_TABELA_PCP it
  JOIN KOVRA_PCP.TABELA_PCP t ON t.ID_TABELA_PCP = it.ID_TABELA_PCP
  JOIN KOVRA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = it.SEQUENCIAL_PRODUTO
  LEFT JOIN KOVRA_MAT.MATERIAL m ON m.CODIGO_MATERIAL = p.CODIGO_MATERIAL
 WHERE it.ID_ITEM_TABELA_PCP = :ITEM AND p.CODIGO_PRODUTO = :CODIGO_PRODUTO)";

// Per production order of the programme, the weight of return pieces that entered it less what
// already returned; the greatest balance first.
const char* const kSaldoRetorno = R"(
SELECT (SELECT NVL(SUM(pd.PESO), 0) FROM KOVRA_PEC.PESAGEM_DESOSSA pd
         WHERE pd.ID_ORDEM_PRODUCAO = op.ID_ORDEM_PRODUCAO
           AND pd.TIPO_PECA IN (SELECT r.TIPO_PECA_RETORNO FROM KOVRA_PCP.PARAMETROS_PRODUTO_RETORNO r
                                 WHERE r.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND r.CODIGO_EMPRESA = t.CODIGO_EMPRESA))
     - (SELECT NVL(SUM(e.PESO_RETORNO), 0) FROM KOVRA_PEC.ENTRADA_DESOSSA_RETORNO e
         WHERE e.ID_ORDEM_PRODUCAO = op.ID_ORDEM_PRODUCAO) SALDO
  FROM KOVRA_PCP.ORDEM_PRODUCAO op
  JOIN KOVRA_PCP.TABELA_PCP t ON t.ID_TABELA_PCP = op.ID_TABELA_PCP
 WHERE op.ID_TABELA_PCP = :ID_TABELA_PCP
 ORDER BY 1 DESC)";

// The day of a date as dd/mm/yyyy.
std::string dia(double d) { return db::formatDate(db::DateTime{std::floor(d)}); }

// What a check's failing statement does to the label.
enum class SeErro {
    Passa,           // the error is ignored: the check passes
    Silencio,        // the label fails without a message
    MensagemDoErro,  // the label fails with the error's own message, at font 12
    PropriaMensagem, // the label fails with the check's own refusal
};

struct Recusa {
    std::string texto;
    int fonte;
};
using Resultado = std::optional<Recusa>;

// What a check sees: the request, the time read once at the start, and the job's statements.
struct Validacao {
    TEtiqueta& e;
    double agora;
    std::function<db::ResultSet(const std::string&, const db::Params&)> executa;
    std::function<TRastreioOrigem(double)> rastreio;
};

// One check of a label: when it runs, its statement and binds, its refusal (the fixed start of a
// refusal built from values), what a failure of its statement does, and how it judges the rows.
struct Verificacao {
    int numero;
    bool (*pedida)(const TEtiqueta&); // the request asks for it and the request's path reaches it
    const char* sql;                  // null: no statement, or statements of its own in avalia
    db::Params (*binds)(const TEtiqueta&);
    const char* recusa;
    int fonte;
    SeErro seErro;
    bool mesmoAposFalha; // runs also when an earlier check failed the label
    Resultado (*avalia)(Validacao&, const db::ResultSet&);
};

// A cutting line ("T") checks its factory code; reprocessing screens ("RE", "RP") skip the order
// checks; every other label has them (checks 4 to 8).
bool caminhoOrdem(const TEtiqueta& e)
{
    return e.origemProcessoLinha != "T" && e.operacaoProcessoTela != "RE" && e.operacaoProcessoTela != "RP";
}

const char* const kSituacaoOrdem =
    "SELECT SUBSTR(kovra_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:ORDEM), 1, 30) FROM DUAL";
const char* const kNaoIniciada = "Ordem de Produção não Iniciada pelo Controle de Produção!";

db::Params semBinds(const TEtiqueta&) { return {}; }
db::Params bindOrdem(const TEtiqueta& e) { return {{"ORDEM", e.idTabelaPcp}}; }

Resultado ordemIniciada(Validacao&, const db::ResultSet& rs)
{
    if (rs.rows.empty() || db::valueToString(rs.rows[0][0]) != "Iniciada")
        return Recusa{kNaoIniciada, 25};
    return std::nullopt;
}

const Verificacao kVerificacoes[] = {
    // 1. The order's traced pieces still to produce.
    {1, [](const TEtiqueta& e) { return e.validaPcPrdRastreabilidade; }, kPecasRestantes,
     [](const TEtiqueta& e) -> db::Params {
         return {{"ITEM", e.idItemTabelaPcp},
                 {"CODIGO_PRODUTO", e.codigoProduto},
                 {"SEQUENCIAL_PRODUTO", e.sequencialProduto}};
     },
     "Rastreabilidade Ativada para esta OP!", 18, SeErro::Silencio, false,
     [](Validacao& v, const db::ResultSet& rs) -> Resultado {
         if (rs.rows.empty())
             return std::nullopt;
         const auto& r = rs.rows[0];
         const double f = r[0].number().value_or(0);
         const double restante = arredonda2(
             r[1].number().value_or(0) * f -
             (r[2].number().value_or(0) + arredonda2(r[3].number().value_or(0) * f) + r[4].number().value_or(0)));
         auto recusa = [&](double qtd) {
             return Recusa{"Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (" + texto(qtd) +
                               ") ultrapassou a quantidade restante possível(" + texto(restante) +
                               ") em Relação a Matéria Prima que Entrou na Produção!",
                           18};
         };
         if (v.e.etiquetaRetornoMateriaPrima && v.e.qtdEtiquetas > restante)
             return recusa(v.e.qtdEtiquetas);
         if (v.e.qtdPC > restante)
             return recusa(v.e.qtdPC);
         return std::nullopt;
     }},
    // 2. A cutting line's factory code, when the barcode prints it.
    {2, [](const TEtiqueta& e) { return e.origemProcessoLinha == "T" && e.imprimeCodigoFabricaCodBar; }, nullptr,
     semBinds, "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => ", 20,
     SeErro::PropriaMensagem, false,
     [](Validacao& v, const db::ResultSet&) -> Resultado {
         if (!v.e.codigoFabricaCodBar.empty())
             return std::nullopt;
         return Recusa{std::string("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                                   "Linha código => ") +
                           texto(static_cast<double>(v.e.idLinhaProducao)),
                       20};
     }},
    // 4. The order and the lot exist (a failing lookup finds nothing), the label's data is given.
    {4, caminhoOrdem, nullptr, semBinds, "Ordem de Produção não informada!\rÉ necessário Informar!", 24,
     SeErro::PropriaMensagem, false,
     [](Validacao& v, const db::ResultSet&) -> Resultado {
         const TEtiqueta& e = v.e;
         auto procura = [&](const char* sql, const db::Params& p) {
             try {
                 auto rs = v.executa(sql, p);
                 return rs.rows.empty() || rs.rows[0].empty() ? Value() : rs.rows[0][0];
             } catch (const std::exception&) {
                 return Value(); // looked up as not there
             }
         };
         if (procura("SELECT ID_TABELA_PCP FROM KOVRA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID",
                     {{"ID", e.idTabelaPcp}})
                 .isNull())
             return Recusa{"Ordem de Produção não informada!\rÉ necessário Informar!", 24};
         if (procura("SELECT Numero_Lote FROM KOVRA_PCP.PARAMETRO_LOTE WHERE Numero_Lote = :LOTE",
                     {{"LOTE", numeroInteiro(e.numeroLote)}})
                 .isNull())
             return Recusa{"Informe o Lote!", 35};
         if (text::trim(e.codigoProduto).empty())
             return Recusa{"Informe o Produto!", 35};
         if (e.qtdPC == 0)
             return Recusa{"Informe a Quantidade de Peças!", 35};
         if (e.validaTara && e.tara < 0)
             return Recusa{"Tara inválida, não pode ser negativa!", 30};
         if (e.validaPeso && e.pesoLiquido == 0)
             return Recusa{"Peso inválido!\rPeso 0(zerado)!", 30};
         if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
             return Recusa{"Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: " +
                               std::to_string(e.qtdPcMinima) + " )",
                           20};
         if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
             return Recusa{"Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: " +
                               std::to_string(e.qtdPcMaxima) + " )",
                           20};
         return std::nullopt;
     }},
    // 5. The order item of the product is neither paused, nor done, nor produced by hand.
    {5, caminhoOrdem,
     "SELECT i.SITUACAO, i.QUANTIDADE_PRODUZIDA FROM KOVRA_PCP.ITEM_TABELA_PCP i "
     "JOIN KOVRA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
     "WHERE i.ID_ITEM_TABELA_PCP = :ITEM AND p.CODIGO_PRODUTO = :CODIGO",
     [](const TEtiqueta& e) -> db::Params {
         return {{"ITEM", e.idItemTabelaPcp}, {"CODIGO", e.codigoProduto}};
     },
     "Item em Pausa!", 35, SeErro::MensagemDoErro, false,
     [](Validacao& v, const db::ResultSet& rs) -> Resultado {
         if (rs.rows.empty())
             return std::nullopt; // no item of this product: nothing to hold the label
         const std::string situacao = db::valueToString(rs.rows[0][0]);
         if (situacao == "P")
             return Recusa{"Item em Pausa!", 35};
         if (situacao == "C")
             return Recusa{"Item já concluído!", 35};
         if (rs.rows[0][1].number().value_or(0) > 0)
             return Recusa{"Operação não permitida! Já existe lançamento de produção manual para este produto " +
                               v.e.codigoProduto + " e OP " + db::valueToString(v.e.idTabelaPcp) + " !",
                           18};
         return std::nullopt;
     }},
    // 6. A generic order item is closed once its boxes pass the planned quantity (its one write).
    {6, [](const TEtiqueta& e) { return caminhoOrdem(e) && e.OrdemProducaoGenerica; },
     "SELECT COUNT(le.ID_LOTE_ENTRADA), NVL(SUM(le.PESO), 0), MAX(i.SITUACAO), "
     "MAX(i.QUANTIDADE_PRODUZIR + i.QUANTIDADE_PRODUZIR * NVL(i.TOLERANCIA, 0) / 100) "
     "FROM KOVRA_PCP.ITEM_TABELA_PCP i JOIN KOVRA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
     "JOIN KOVRA_PCP.LOTE_ENTRADA le ON le.ID_TABELA_PCP = :ORDEM AND le.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP "
     "AND le.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO "
     "WHERE i.ID_ITEM_TABELA_PCP = :ITEM AND p.CODIGO_PRODUTO = :CODIGO",
     [](const TEtiqueta& e) -> db::Params {
         return {{"ORDEM", e.idTabelaPcp}, {"ITEM", e.idItemTabelaPcp}, {"CODIGO", e.codigoProduto}};
     },
     "Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!", 35, SeErro::Passa, false,
     [](Validacao& v, const db::ResultSet& rs) -> Resultado {
         const TEtiqueta& e = v.e;
         const auto& r = rs.rows.at(0);
         if (r[0].number().value_or(0) <= 0 || db::valueToString(r[2]) != "A")
             return std::nullopt;
         const bool unidades = e.unidadeMedidaProduto == "U";
         const double total =
             unidades
                 ? r[0].number().value_or(0) + (e.etiquetaRetornoMateriaPrima ? e.qtdEtiquetas : 1)
                 : r[1].number().value_or(0) +
                       (e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima : static_cast<double>(e.pesoLiquido));
         if (total <= r[3].number().value_or(0))
             return std::nullopt;
         v.executa("UPDATE KOVRA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = :ITEM "
                   "AND SEQUENCIAL_PRODUTO = :PRODUTO",
                   {{"ITEM", e.idItemTabelaPcp}, {"PRODUTO", e.sequencialProduto}});
         if (e.etiquetaRetornoMateriaPrima)
             return Recusa{"Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!", 35};
         return std::nullopt; // an ordinary label that closes the item passes
     }},
    // 7. A description of the product in the label's language.
    {7, [](const TEtiqueta& e) { return caminhoOrdem(e) && e.validaIdiomaProduto; },
     "SELECT DESCRICAO FROM KOVRA_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = :S AND (ID_IDIOMA = :IDIOMA)",
     [](const TEtiqueta& e) -> db::Params {
         return {{"S", e.sequencialProduto}, {"IDIOMA", e.idIdioma}};
     },
     "Idioma não cadastrado para o produto selecionado!", 20, SeErro::PropriaMensagem, false,
     [](Validacao&, const db::ResultSet& rs) -> Resultado {
         if (rs.rows.empty() || rs.rows[0][0].isNull())
             return Recusa{"Idioma não cadastrado para o produto selecionado!", 20};
         return std::nullopt;
     }},
    // 8. The weight within the product's range (its limits included).
    {8, [](const TEtiqueta& e) { return caminhoOrdem(e) && e.validaPesoMinimoMaximo; }, nullptr, semBinds,
     "Peso inválido!\rDeve estar entre ", 23, SeErro::PropriaMensagem, false,
     [](Validacao& v, const db::ResultSet&) -> Resultado {
         const TEtiqueta& e = v.e;
         if (e.pesoLiquido <= e.pesoMaximo && e.pesoLiquido >= e.pesoMinimo)
             return std::nullopt;
         return Recusa{"Peso inválido!\rDeve estar entre " +
                           db::formatFloatMask(static_cast<double>(e.pesoMinimo), "0.000") + " Kg e " +
                           db::formatFloatMask(static_cast<double>(e.pesoMaximo), "0.000") + " Kg",
                       23};
     }},
    // 9. The production date no later than the materials' future-stock days allow.
    {9, [](const TEtiqueta& e) { return e.validarDataValidade; },
     "SELECT NVL(pm.DIAS_FUTUROS_ESTOQUE, 0) FROM KOVRA_VEN.PRODUTO p "
     "JOIN KOVRA_MAT.ALMOXARIFADO a ON a.CODIGO_ALMOXARIFADO = p.CODIGO_ALMOXARIFADO "
     "JOIN KOVRA_MAT.PARAMETRO_MATERIAIS pm ON pm.CODIGO_EMPRESA = a.CODIGO_EMPRESA "
     "WHERE p.CODIGO_PRODUTO = :CODIGO",
     [](const TEtiqueta& e) -> db::Params {
         return {{"CODIGO", e.codigoProduto}};
     },
     "Data de Produção(", 20, SeErro::Passa, false,
     [](Validacao& v, const db::ResultSet& rs) -> Resultado {
         if (rs.rows.empty())
             return std::nullopt;
         const double limite = std::floor(v.agora) + rs.rows[0][0].number().value_or(0);
         if (std::floor(v.e.dataProducao.days) <= limite)
             return std::nullopt;
         return Recusa{"Data de Produção(" + dia(v.e.dataProducao.days) + ") inválida!!" + "\r" +
                           "A maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias Futuro "
                           "Estoque\") é " +
                           dia(limite) + "." + "\r" +
                           "Altere o parâmetro ou modifique a data de produção na Ordem de Produção.",
                       20};
     }},
    // 10. The expiry date not past (a label without one fails).
    {10, [](const TEtiqueta&) { return true; }, nullptr, semBinds, "Data de Validade(", 20, SeErro::PropriaMensagem,
     false,
     [](Validacao& v, const db::ResultSet&) -> Resultado {
         if (v.e.dataValidade.days >= v.agora)
             return std::nullopt;
         return Recusa{"Data de Validade(" + dia(v.e.dataValidade.days) + ") inválida!!", 20};
     }},
    // 11. The order started, for yield.
    {11,
     [](const TEtiqueta& e) {
         return e.utilizaRendimento && e.origemProcessoLinha == "D" && e.operacaoProcessoTela != "RE";
     },
     kSituacaoOrdem, bindOrdem, kNaoIniciada, 25, SeErro::Passa, false, ordemIniciada},
    // 12. The product's yield setting: a product of a raw material of its family.
    {12, [](const TEtiqueta& e) { return e.utilizaRendimento && e.origemProcessoLinha == "D" && e.producao == 1; },
     "SELECT COUNT(*) FROM KOVRA_VEN.PRODUTO p "
     "JOIN KOVRA_MAT.MATERIAL m ON m.CODIGO_MATERIAL = p.CODIGO_MATERIAL "
     "JOIN KOVRA_MAT.GRUPO g ON g.CODIGO_GRUPO = m.CODIGO_GRUPO "
     "JOIN KOVRA_PCP.FAMILIA_MATERIA_PRIMA f ON f.CODIGO_FAMILIA = g.CODIGO_FAMILIA "
     "JOIN KOVRA_MAT.MATERIAL mp ON mp.CODIGO_MATERIAL = f.CODIGO_MATERIAL "
     "JOIN KOVRA_VEN.PRODUTO pp ON pp.CODIGO_MATERIAL = mp.CODIGO_MATERIAL "
     "WHERE p.SEQUENCIAL_PRODUTO = :S",
     [](const TEtiqueta& e) -> db::Params {
         return {{"S", e.sequencialProduto}};
     },
     "Rendimento ativado!!!\rProduto ", 25, SeErro::Passa, false,
     [](Validacao& v, const db::ResultSet& rs) -> Resultado {
         if (!rs.rows.empty() && rs.rows[0][0].number().value_or(0) > 0)
             return std::nullopt;
         return Recusa{"Rendimento ativado!!!\rProduto " + text::trim(v.e.codigoProduto) +
                           " não possui \"parâmetro de rendimento\" cadastrado." + "\r" + "Processo abortado!",
                       25};
     }},
    // 13. The traced reception item's balance, for weights in kilograms.
    {13, [](const TEtiqueta& e) { return !e.idRastreioOrigem.isNull(); }, nullptr, semBinds,
     "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ", 18, SeErro::MensagemDoErro, false,
     [](Validacao& v, const db::ResultSet&) -> Resultado {
         const TEtiqueta& e = v.e;
         const TRastreioOrigem o = v.rastreio(e.idRastreioOrigem.number().value_or(0));
         const bool insuficiente = e.etiquetaRetornoMateriaPrima ? o.saldoProduzir < e.pesoRetornoMateriaPrima
                                                                 : static_cast<double>(e.pesoLiquido) > o.saldoProduzir;
         if (!insuficiente || db::foldName(o.unidadeMedida) != "KG")
             return std::nullopt;
         return Recusa{"Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: " +
                           db::formatFloatMask(o.pesoRecepcionado, "#####0.00") + " Kg, Quantidade Produzida " +
                           db::formatFloatMask(o.pesoProduzido, "#####0.00") + " Kg. Ordem de Recebimento " +
                           texto(o.idOrdemRecebimento) + " de " + dia(o.dataRecebimento.days) +
                           " ID. Rastreio: " + texto(o.idRastreioOrigem),
                       18};
     }},
    // 14. The order started, for a raw-material return.
    {14, [](const TEtiqueta& e) { return e.etiquetaRetornoMateriaPrima; }, kSituacaoOrdem, bindOrdem, kNaoIniciada, 25,
     SeErro::Passa, false, ordemIniciada},
    // 15. The return balance of the order's production: checked for every raw-material return.
    {15, [](const TEtiqueta& e) { return e.etiquetaRetornoMateriaPrima; }, kSaldoRetorno,
     [](const TEtiqueta& e) -> db::Params {
         return {{"SEQUENCIAL_PRODUTO", e.sequencialProduto}, {"ID_TABELA_PCP", e.idTabelaPcp}};
     },
     "Atenção! Não há saldo para realizar o Retorno de Estoque.", 25, SeErro::Passa, true,
     [](Validacao& v, const db::ResultSet& rs) -> Resultado {
         if (rs.rows.empty())
             return std::nullopt;
         const double saldo = rs.rows[0][0].number().value_or(0);
         if (saldo - v.e.pesoRetornoMateriaPrima >= 0)
             return std::nullopt;
         return Recusa{"Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que "
                       "exista ao menos " +
                           db::formatFloatMask(v.e.pesoRetornoMateriaPrima - saldo, "#,##0.000") +
                           "Kg lançados na Entrada da Produção !",
                       25};
     }},
};

} // namespace

void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    Validacao v{etiqueta, RetornaAgora(),
                [this](const std::string& sql, const db::Params& p) { return Executa(sql, p); },
                [this](double id) { return RetornaRastreioOrigem(*sessao, id); }};
    for (const Verificacao& c : kVerificacoes) {
        if ((!validouEtq && !c.mesmoAposFalha) || !c.pedida(etiqueta))
            continue;
        Resultado recusa;
        try {
            const db::ResultSet rs = c.sql ? Executa(c.sql, c.binds(etiqueta)) : db::ResultSet{};
            recusa = c.avalia(v, rs);
        } catch (const std::exception& ex) {
            switch (c.seErro) {
            case SeErro::Passa:
                break;
            case SeErro::Silencio:
                validouEtq = false;
                break;
            case SeErro::MensagemDoErro:
                recusa = Recusa{ex.what(), 12};
                break;
            case SeErro::PropriaMensagem:
                recusa = Recusa{c.recusa, c.fonte};
                break;
            }
        }
        if (recusa) {
            validouEtq = false;
            Mensagem(recusa->texto, recusa->fonte);
        }
    }
}

double TGeraEtiquetaTesteira::RetornaAgora()
{
    return Primeiro(Executa("SELECT SYSDATE FROM DUAL")).number().value_or(0);
}

} // namespace kovra::devices
