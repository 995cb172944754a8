// Checks of a label against its production order, product, weights, dates and traced raw
// material, before the box is registered or printed. The first check that fails shows its
// message; later checks then do nothing (the order lookups and the return balance excepted).
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/U_RastreioOrigem.h"

#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"

#include <cmath>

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

} // namespace

void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    TEtiqueta& e = etiqueta;
    const double agora = RetornaAgora();
    auto falha = [&](const std::string& msg, int fonte) {
        validouEtq = false;
        Mensagem(msg, fonte);
    };
    auto erroSql = [&](const std::exception& ex) {
        // A check whose statement fails lets no label through unseen.
        falha(std::string("Erro na validação da etiqueta: ") + ex.what(), 12);
    };

    // 1. Traced pieces still to produce.
    if (e.validaPcPrdRastreabilidade) {
        try {
            auto rs = Executa(kPecasRestantes, {{"ITEM", e.idItemTabelaPcp},
                                                {"CODIGO_PRODUTO", e.codigoProduto},
                                                {"SEQUENCIAL_PRODUTO", e.sequencialProduto}});
            if (!rs.rows.empty()) {
                const auto& r = rs.rows[0];
                const double f = r[0].number().value_or(0);
                const double restante =
                    arredonda2(r[1].number().value_or(0) * f -
                               (r[2].number().value_or(0) + arredonda2(r[3].number().value_or(0) * f) +
                                r[4].number().value_or(0)));
                auto mensagem = [&](double qtd) {
                    return "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (" + texto(qtd) +
                           ") ultrapassou a quantidade restante possível(" + texto(restante) +
                           ") em Relação a Matéria Prima que Entrou na Produção!";
                };
                if (e.etiquetaRetornoMateriaPrima && e.qtdEtiquetas > restante)
                    falha(mensagem(e.qtdEtiquetas), 18);
                else if (e.qtdPC > restante)
                    falha(mensagem(e.qtdPC), 18);
            }
        } catch (const std::exception& ex) {
            erroSql(ex);
        }
    }

    bool caminhoOrdem = true;
    if (e.origemProcessoLinha == "T") {
        caminhoOrdem = false;
        if (validouEtq && e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.empty())
            falha("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => " +
                      texto(static_cast<double>(e.idLinhaProducao)),
                  20);
    } else if (e.operacaoProcessoTela == "RE" || e.operacaoProcessoTela == "RP") {
        caminhoOrdem = false;
    }

    if (caminhoOrdem) {
        // 4. The order and the lot are looked up whatever came before.
        Value ordem, lote;
        try {
            ordem = Primeiro(Executa("SELECT ID_TABELA_PCP FROM KOVRA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID",
                                     {{"ID", e.idTabelaPcp}}));
        } catch (const std::exception&) {
        }
        try {
            lote = Primeiro(Executa("SELECT Numero_Lote FROM KOVRA_PCP.PARAMETRO_LOTE WHERE Numero_Lote = :LOTE",
                                    {{"LOTE", numeroInteiro(e.numeroLote)}}));
        } catch (const std::exception&) {
        }
        if (validouEtq) {
            if (ordem.isNull())
                falha("Ordem de Produção não informada!\rÉ necessário Informar!", 24);
            else if (lote.isNull())
                falha("Informe o Lote!", 35);
            else if (text::trim(e.codigoProduto).empty())
                falha("Informe o Produto!", 35);
            else if (e.qtdPC == 0)
                falha("Informe a Quantidade de Peças!", 35);
            else if (e.validaTara && e.tara < 0)
                falha("Tara inválida, não pode ser negativa!", 30);
            else if (e.validaPeso && e.pesoLiquido == 0)
                falha("Peso inválido!\rPeso 0(zerado)!", 30);
            else if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
                falha("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: " +
                          std::to_string(e.qtdPcMinima) + " )",
                      20);
            else if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
                falha("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: " +
                          std::to_string(e.qtdPcMaxima) + " )",
                      20);
        }

        // 5. The order item's state.
        if (validouEtq) {
            try {
                auto rs = Executa("SELECT i.SITUACAO, i.QUANTIDADE_PRODUZIDA FROM KOVRA_PCP.ITEM_TABELA_PCP i "
                                  "JOIN KOVRA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
                                  "WHERE i.ID_ITEM_TABELA_PCP = :ITEM AND p.CODIGO_PRODUTO = :CODIGO",
                                  {{"ITEM", e.idItemTabelaPcp}, {"CODIGO", e.codigoProduto}});
                if (!rs.rows.empty()) {
                    const std::string situacao = db::valueToString(rs.rows[0][0]);
                    if (situacao == "P")
                        falha("Item em Pausa!", 35);
                    else if (situacao == "C")
                        falha("Item já concluído!", 35);
                    else if (rs.rows[0][1].number().value_or(0) > 0)
                        falha("Operação não permitida! Já existe lançamento de produção manual para este produto " +
                                  e.codigoProduto + " e OP " + db::valueToString(e.idTabelaPcp) + " !",
                              18);
                }
            } catch (const std::exception& ex) {
                falha(ex.what(), 12);
            }
        }

        // 6. A generic order item is closed once its boxes pass the planned quantity.
        if (validouEtq && e.OrdemProducaoGenerica) {
            try {
                auto rs = Executa(
                    "SELECT COUNT(le.ID_LOTE_ENTRADA), NVL(SUM(le.PESO), 0), MAX(i.SITUACAO), "
                    "MAX(i.QUANTIDADE_PRODUZIR + i.QUANTIDADE_PRODUZIR * NVL(i.TOLERANCIA, 0) / 100) "
                    "FROM KOVRA_PCP.ITEM_TABELA_PCP i JOIN KOVRA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
                    "JOIN KOVRA_PCP.LOTE_ENTRADA le ON le.ID_TABELA_PCP = :ORDEM AND le.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP "
                    "AND le.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO "
                    "WHERE i.ID_ITEM_TABELA_PCP = :ITEM AND p.CODIGO_PRODUTO = :CODIGO",
                    {{"ORDEM", e.idTabelaPcp}, {"ITEM", e.idItemTabelaPcp}, {"CODIGO", e.codigoProduto}});
                const auto& r = rs.rows.at(0);
                if (r[0].number().value_or(0) > 0 && db::valueToString(r[2]) == "A") {
                    const bool unidades = e.unidadeMedidaProduto == "U";
                    const double total =
                        unidades ? r[0].number().value_or(0) + (e.etiquetaRetornoMateriaPrima ? e.qtdEtiquetas : 1)
                                 : r[1].number().value_or(0) + (e.etiquetaRetornoMateriaPrima
                                                                    ? e.pesoRetornoMateriaPrima
                                                                    : static_cast<double>(e.pesoLiquido));
                    if (total > r[3].number().value_or(0)) {
                        Executa("UPDATE KOVRA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = :ITEM "
                                "AND SEQUENCIAL_PRODUTO = :PRODUTO",
                                {{"ITEM", e.idItemTabelaPcp}, {"PRODUTO", e.sequencialProduto}});
                        if (e.etiquetaRetornoMateriaPrima)
                            falha("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!", 35);
                    }
                }
            } catch (const std::exception& ex) {
                erroSql(ex);
            }
        }

        // 7. A description in the label's language.
        if (validouEtq && e.validaIdiomaProduto) {
            Value descricao;
            try {
                descricao = Primeiro(Executa(
                    "SELECT DESCRICAO FROM KOVRA_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = :S AND (ID_IDIOMA = :IDIOMA)",
                    {{"S", e.sequencialProduto}, {"IDIOMA", e.idIdioma}}));
            } catch (const std::exception&) {
            }
            if (descricao.isNull())
                falha("Idioma não cadastrado para o produto selecionado!", 20);
        }

        // 8. The weight range.
        if (validouEtq && e.validaPesoMinimoMaximo && (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            falha("Peso inválido!\rDeve estar entre " +
                      db::formatFloatMask(static_cast<double>(e.pesoMinimo), "0.000") + " Kg e " +
                      db::formatFloatMask(static_cast<double>(e.pesoMaximo), "0.000") + " Kg",
                  23);
    }

    // 9. The production date no later than the materials' future-stock days allow.
    if (validouEtq && e.validarDataValidade) {
        try {
            auto rs = Executa("SELECT NVL(pm.DIAS_FUTUROS_ESTOQUE, 0) FROM KOVRA_VEN.PRODUTO p "
                              "JOIN KOVRA_MAT.ALMOXARIFADO a ON a.CODIGO_ALMOXARIFADO = p.CODIGO_ALMOXARIFADO "
                              "JOIN KOVRA_MAT.PARAMETRO_MATERIAIS pm ON pm.CODIGO_EMPRESA = a.CODIGO_EMPRESA "
                              "WHERE p.CODIGO_PRODUTO = :CODIGO",
                              {{"CODIGO", e.codigoProduto}});
            if (!rs.rows.empty()) {
                const double limite = std::floor(agora) + rs.rows[0][0].number().value_or(0);
                if (std::floor(e.dataProducao.days) > limite)
                    falha(
                        "Data de Produção(" + db::formatDate(db::DateTime{std::floor(e.dataProducao.days)}) +
                            ") inválida!!" + "\r" +
                            "A maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias Futuro Estoque\") é " +
                            db::formatDate(db::DateTime{limite}) + "." + "\r" +
                            "Altere o parâmetro ou modifique a data de produção na Ordem de Produção.",
                        20);
            }
        } catch (const std::exception& ex) {
            erroSql(ex);
        }
    }

    // 10. The expiry date.
    if (validouEtq && e.dataValidade.days < agora)
        falha("Data de Validade(" + db::formatDate(db::DateTime{std::floor(e.dataValidade.days)}) + ") inválida!!", 20);

    auto situacaoOrdem = [&]() {
        auto v = Primeiro(Executa(
            "SELECT SUBSTR(kovra_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:ORDEM), 1, 30) FROM DUAL",
            {{"ORDEM", e.idTabelaPcp}}));
        return db::valueToString(v);
    };
    const std::string naoIniciada = "Ordem de Produção não Iniciada pelo Controle de Produção!";

    // 11. The order started, for yield.
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == "D" && e.operacaoProcessoTela != "RE") {
        try {
            if (situacaoOrdem() != "Iniciada")
                falha(naoIniciada, 25);
        } catch (const std::exception& ex) {
            erroSql(ex);
        }
    }

    // 12. The yield setting of the product.
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == "D" && e.producao == 1) {
        try {
            auto rs = Executa("SELECT COUNT(*) FROM KOVRA_VEN.PRODUTO p "
                              "JOIN KOVRA_MAT.MATERIAL m ON m.CODIGO_MATERIAL = p.CODIGO_MATERIAL "
                              "JOIN KOVRA_MAT.GRUPO g ON g.CODIGO_GRUPO = m.CODIGO_GRUPO "
                              "JOIN KOVRA_PCP.FAMILIA_MATERIA_PRIMA f ON f.CODIGO_FAMILIA = g.CODIGO_FAMILIA "
                              "JOIN KOVRA_MAT.MATERIAL mp ON mp.CODIGO_MATERIAL = f.CODIGO_MATERIAL "
                              "JOIN KOVRA_VEN.PRODUTO pp ON pp.CODIGO_MATERIAL = mp.CODIGO_MATERIAL "
                              "WHERE p.SEQUENCIAL_PRODUTO = :S",
                              {{"S", e.sequencialProduto}});
            if (Primeiro(rs).number().value_or(0) == 0)
                falha("Rendimento ativado!!!\rProduto " + text::trim(e.codigoProduto) +
                          " não possui \"parâmetro de rendimento\" cadastrado." + "\r" + "Processo abortado!",
                      25);
        } catch (const std::exception& ex) {
            erroSql(ex);
        }
    }

    // 13. The traced reception item's balance.
    if (validouEtq && !e.idRastreioOrigem.isNull()) {
        const TRastreioOrigem o = RetornaRastreioOrigem(*sessao, e.idRastreioOrigem.number().value_or(0));
        const bool insuficiente = e.etiquetaRetornoMateriaPrima ? o.saldoProduzir < e.pesoRetornoMateriaPrima
                                                                : static_cast<double>(e.pesoLiquido) > o.saldoProduzir;
        if (insuficiente && db::foldName(o.unidadeMedida) == "KG")
            falha("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: " +
                      db::formatFloatMask(o.pesoRecepcionado, "#####0.00") + " Kg, Quantidade Produzida " +
                      db::formatFloatMask(o.pesoProduzido, "#####0.00") + " Kg. Ordem de Recebimento " +
                      texto(o.idOrdemRecebimento) + " de " +
                      db::formatDate(db::DateTime{std::floor(o.dataRecebimento.days)}) +
                      " ID. Rastreio: " + texto(o.idRastreioOrigem),
                  18);
    }

    // 14. The order started, for a return.
    if (validouEtq && e.etiquetaRetornoMateriaPrima) {
        try {
            if (situacaoOrdem() != "Iniciada")
                falha(naoIniciada, 25);
        } catch (const std::exception& ex) {
            erroSql(ex);
        }
    }

    // 15. The return balance: checked for every raw-material return, whatever came before.
    if (e.etiquetaRetornoMateriaPrima) {
        try {
            auto rs =
                Executa(kSaldoRetorno, {{"SEQUENCIAL_PRODUTO", e.sequencialProduto}, {"ID_TABELA_PCP", e.idTabelaPcp}});
            if (!rs.rows.empty()) {
                const double saldo = rs.rows[0][0].number().value_or(0);
                if (saldo - e.pesoRetornoMateriaPrima < 0)
                    falha(
                        "Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos " +
                            db::formatFloatMask(e.pesoRetornoMateriaPrima - saldo, "#,##0.000") +
                            "Kg lançados na Entrada da Produção !",
                        25);
            }
        } catch (const std::exception& ex) {
            erroSql(ex);
        }
    }
}

double TGeraEtiquetaTesteira::RetornaAgora()
{
    return Primeiro(Executa("SELECT SYSDATE FROM DUAL")).number().value_or(0);
}

} // namespace kovra::devices
