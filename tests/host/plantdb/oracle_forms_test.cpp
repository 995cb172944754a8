// Statements of the reception, the scale station and the compact certificates as their windows
// write them: outer joins "(+)", ROWID as the hidden key, totals over the whole list (analytic
// functions, over aggregates too) and ROWNUM numbering an ordered inline view.
#include "fixture.h"

#include <gmock/gmock.h>

namespace kovra::plantdb::test {

namespace {

// The inner view sorts the boxes first and the outer ROWNUM counts the rows as they leave it;
// numbering inside the view would follow the order before the sort. OVER() with nothing in the
// brackets sums over the rows left by the WHERE, so the totals repeat on each box. DECODE(total,
// 0, 0, ...) returns 0 where the division would fail on a zero total. NVL(P.SITUACAO, 'X') gives a
// box without a pallet ORDEM 1, the same as a box on a pallet in another state than 'I'.
const char* const kItemRecepcao =
    "SELECT /*PRG #316*/ ROWNUM SEQUENCIA, X.*,\n"
    "       DECODE(QUANTIDADE_PC_TOTAL, 0, 0, PESO_TOTAL / QUANTIDADE_PC_TOTAL) PESO_MEDIO_PECA,\n"
    "       DECODE(QUANTIDADE_CAIXA_TOTAL, 0, 0, PESO_TOTAL / QUANTIDADE_CAIXA_TOTAL) PESO_MEDIO_CAIXA\n"
    "  FROM (SELECT I.ROWID ID, I.PESO, I.QUANTIDADE QUANTIDADE_PC, 1 QUANTIDADE_CAIXA, I.NUMERO_CAIXA,\n"
    "               I.SEQUENCIAL_PRODUTO, I.ID_RECEPCAO_PRODUTO, I.ID_ITEM_RECEPCAO_PRODUTO, I.CODIGO_ALMOXARIFADO,\n"
    "               R.SEQUENCIAL_PEDIDO_EXPORTACAO, SUM(I.PESO) OVER() PESO_TOTAL,\n"
    "               SUM(I.QUANTIDADE) OVER() QUANTIDADE_PC_TOTAL, COUNT(1) OVER() QUANTIDADE_CAIXA_TOTAL,\n"
    "               I.DATA_VALIDADE, I.NUMERO_LOTE, I.DATA_PRODUCAO, D.ID_DESTINO_RECEPCAO_PRODUTO, D.CODIGO_DESTINO,\n"
    "               D.DESCRICAO DESCRICAO_DESTINO, I.ID_GANCHEIRA, I.SIF, I.ETIQUETA_FORNECEDOR, I.ID_PALLET,\n"
    "               DECODE(NVL(P.SITUACAO, 'X'), 'I', 0, 1) ORDEM\n"
    "          FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D,\n"
    "               KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_PCP.PALLET P\n"
    "         WHERE I.ID_DESTINO_RECEPCAO_PRODUTO = D.ID_DESTINO_RECEPCAO_PRODUTO\n"
    "           AND I.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
    "           AND I.ID_PALLET = P.ID_PALLET(+)\n"
    "           AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
    "           AND I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
    "         ORDER BY ORDEM, I.ID_ITEM_RECEPCAO_PRODUTO DESC) X\n";

// Compares names exactly, case included, and returns the first match. A missing name is recorded
// as a non-fatal failure and yields 0, so the caller goes on and reads the first column; the
// failure message tells which name was wrong.
std::size_t column(const db::ResultSet& rs, const char* name)
{
    for (std::size_t i = 0; i < rs.columns.size(); ++i)
        if (rs.columns[i].name == name)
            return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

} // namespace

TEST_F(PlantDb, ReceptionBoxListNumbersOpenPalletBoxesFirstWithTotals)
{
    // The reception and destination rows must exist because the statement joins both without
    // "(+)"; a box lacking either would drop out of the list.
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PEDIDO_EXPORTACAO) VALUES (9900, 55)");
    q("INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO) "
      "VALUES (901, 'C1', 'Câmara 1')");
    // State 'I' gives ORDEM 0 and so puts its boxes at the top; 'F' on the next pallet falls to
    // the DECODE default of 1.
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO) VALUES (902, 'I')");
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO) VALUES (903, 'F')");
    // Boxes 1 and 3 without a pallet or on a closed one, box 2 on the open pallet, box 4 of
    // another product.
    const char* items[] = {"(1, 9900, 77, 901, NULL, 10.5, 2)", "(2, 9900, 77, 901, 902, 12, 3)",
                           "(3, 9900, 77, 901, 903, 9.5, 1)", "(4, 9900, 78, 901, NULL, 50, 1)"};
    // The tuples follow the column list below: item, reception, product, destination, pallet,
    // weight, pieces. The boxes of product 77 weigh 10.5 + 12 + 9.5 = 32 and hold 2 + 3 + 1 = 6
    // pieces, the figures expected further down.
    for (const char* v : items)
        q(std::string("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                      "SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, ID_PALLET, PESO, QUANTIDADE) VALUES ") +
          v);

    auto rs = q(kItemRecepcao, {{"ID_RECEPCAO_PRODUTO", 9900}, {"SEQUENCIAL_PRODUTO", 77}});
    auto col = [&](const char* name) { return column(rs, name); };
    // Fatal on purpose, since rows 0 and 2 are indexed below. Box 4 is of product 78 and its 50 kg
    // must stay out of both the list and the totals.
    ASSERT_EQ(rs.rows.size(), 3u);
    std::string seen;
    for (const auto& r : rs.rows)
        seen += show(r[col("SEQUENCIA")]) + ":" + show(r[col("ID_ITEM_RECEPCAO_PRODUTO")]) + " ";
    // Box 2 has ORDEM 0 and comes first; boxes 3 and 1 share ORDEM 1 and follow by descending item
    // id. Had ROWNUM been given before the sort, the numbers would not run 1, 2, 3 down the list.
    EXPECT_EQ(seen, "1:2 2:3 3:1 ");
    EXPECT_EQ(number(rs.rows[0][col("PESO_TOTAL")]), 32);
    EXPECT_EQ(number(rs.rows[0][col("QUANTIDADE_CAIXA_TOTAL")]), 3);
    // Compared without a tolerance, so the division must give the same double as 32.0 / 6 does
    // here and must not be rounded to a few decimals.
    EXPECT_EQ(number(rs.rows[0][col("PESO_MEDIO_PECA")]), 32.0 / 6);
    // Row 2 is box 1, which has no pallet: the outer join has to leave its destination and its
    // reception's order filled in.
    EXPECT_EQ(show(rs.rows[2][col("DESCRICAO_DESTINO")]), "Câmara 1");
    EXPECT_EQ(number(rs.rows[2][col("SEQUENCIAL_PEDIDO_EXPORTACAO")]), 55);

    // ROWID is the key the reception writes back through.
    const db::Value key = rs.rows[0][col("ID")];
    // The key goes back as the very value the list returned. It must still identify the base
    // table's row although it was read through a join, an analytic view and the alias ID.
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET PESO = 13 WHERE ROWID = :ROWID", {{"ROWID", key}});
    EXPECT_EQ(number(one("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 2")), 13);
    // The same key bound as its text must find the same row. The new weight of 14 tells this
    // update apart from the previous one, which left 13.
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET PESO = 14 WHERE ROWID = :ROWID", {{"ROWID", db::Value(show(key))}});
    EXPECT_EQ(number(one("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 2")), 14);
}

TEST_F(PlantDb, ScaleStationQueryOuterJoinsItsItemsAndTheirScales)
{
    q("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA) VALUES (801, 'EST1X', 1)");
    q("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA) VALUES (802, 'EST2X', 1)");
    // Station 801 gets an item with no scale and station 802 gets no item, so the two joins are
    // left unmatched at different depths.
    q("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, PADRAO) "
      "VALUES (811, 801, NULL, 1)");
    // The outer joins form a chain from station to item to scale. NVL(PBI.PADRAO,1) = 1 must
    // accept the nulls of an unmatched item, or a station without items would vanish after the
    // join had kept it. The last condition names one parameter twice and has to take a single
    // bound value; it holds for the 0 bound here, while a null would reject every row.
    const std::string sql =
        "SELECT /*ROTINASBALANCA*/ P.ID_PARAMETRO_BALANCA, PBI.ID_PARAMETRO_BALANCA_ITEM, B.ID_BALANCA "
        "FROM KOVRA_PCP.PARAMETRO_BALANCA P, KOVRA_PCP.PARAMETRO_BALANCA_ITEM PBI, KOVRA_PCP.BALANCA B "
        "WHERE PBI.ID_BALANCA = B.ID_BALANCA(+) AND P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+) "
        "AND P.ESTACAO = :NOME_ESTACAO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA "
        "AND NVL(PBI.PADRAO,1) = 1 AND :ITEM_BALANCA = :ITEM_BALANCA";
    // Flattens the result to "station/item/scale " per row, so one string comparison checks the
    // number of rows as well as their values.
    auto row = [&](const char* station) {
        auto rs = q(sql, {{"NOME_ESTACAO", station}, {"CODIGO_EMPRESA", 1}, {"ITEM_BALANCA", 0}});
        std::string out;
        for (const auto& r : rs.rows)
            out += show(r[0]) + "/" + show(r[1]) + "/" + show(r[2]) + " ";
        return out;
    };
    // The third column is read from the scale table, not from the item, so it shows null when no
    // scale matches.
    EXPECT_EQ(row("EST1X"), "801/811/<null> ");
    EXPECT_EQ(row("EST2X"), "802/<null>/<null> "); // a station without items still has its row
}

TEST_F(PlantDb, CompactCertificateStatementTotalsItsGroupedRows)
{
    // Lists every order under key 0, the key the statement's IN subquery reads, so the orders
    // already in the database qualify for the certificate.
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 0, SEQUENCIAL_PEDIDO FROM KOVRA_VEN.PEDIDO");
    // MIN and MAX of a text are equal when the group holds one value; with clients A and B they
    // differ and DECODE yields 'DIVERSOS'. A composition row scales the weight by its percentage,
    // so 200 kg at 25 gives 50, while a null or zero percentage leaves 200. The OVER() functions
    // run after GROUP BY: COUNT(*) OVER() counts groups, not items, and SUM(DECODE(SUM(...)))
    // OVER() adds up the groups' finished weights.
    const char* const sql =
        " SELECT TMP.*\n"
        "      , DECODE(CONSIGNATARIO_INI, CONSIGNATARIO_FIM, CONSIGNATARIO_INI, 'DIVERSOS') CONSIGNATARIO\n"
        "      , DECODE(DESTINO_INI, DESTINO_FIM, DESTINO_INI, 'DIVERSOS') DESTINO\n"
        "      , DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO\n"
        " FROM (\n"
        "       SELECT\n"
        "              DECODE(C.DESCRICAO,NULL,NVL(PROD.DESCRICAO_CERTIFICADO,PROD.DESCRICAO_FATURAMENTO), C.DESCRICAO) DESCRICAO\n"
        "            , PROD.ESPECIE_VOLUME NATUREZA_VOLUME\n"
        "            , EMPRESA.CIDADE||' - '||EMPRESA.UF PONTO_EMBARQUE\n"
        "            , EMPRESA.CIDADE\n"
        "            , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO ENDERECO_ORIGEM\n"
        "            , EMPRESA.RAZAO_SOCIAL REMETENTE\n"
        "            , MAX(NVL(NOTA.MARCA, ' ')) MARCA\n"
        "            , MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI\n"
        "            , MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM\n"
        "            , EMPRESA.ESTABELECIMENTO_ORIGEM\n"
        "            , EMPRESA.RAZAO_SOCIAL EMBARCADOR\n"
        "            , SUBSTR(KOVRA_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' PLACA: '||ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE\n"
        "            , ROMANEIO.PLACA_VEICULO\n"
        "            , MIN(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_INI\n"
        "            , MAX(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_FIM\n"
        "            , MIN(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_INI\n"
        "            , MAX(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_FIM\n"
        "            , TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE\n"
        "            , ROMANEIO.NUMERO_LACRE\n"
        "            , NOTA.NOTA_SAIDA NOTAS\n"
        "            , DECODE(NVL(C.QUANTIDADE,0), 0, SUM(ITEM.QUANTIDADE), SUM(ITEM.QUANTIDADE) * NVL(C.QUANTIDADE,0)) QUANTIDADE\n"
        "            , DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100)) PESO\n"
        "            , COUNT(*) OVER() QUANTIDADE_TOTAL\n"
        "            , SUM(DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100))) OVER() PESO_TOTAL\n"
        "            , NOTA.DATA_EMISSAO\n"
        "            , PROD.SIF\n"
        "            , PROD.CODIGO_PRODUTO\n"
        "            , PED.SEQUENCIAL_PEDIDO\n"
        "         FROM KOVRA_MAT.NOTA_SAIDA NOTA\n"
        "            , KOVRA_FIN.CLIENTE\n"
        "            , KOVRA_FIS.EMPRESA\n"
        "            , KOVRA_VEN.ROMANEIO\n"
        "            , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM\n"
        "            , KOVRA_VEN.PRODUTO PROD\n"
        "            , KOVRA_VEN.PEDIDO PED\n"
        "            , KOVRA_VEN.COMPOSICAO_CERTIFICADO C\n"
        "        WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE\n"
        "          AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA\n"
        "          AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO\n"
        "          AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA\n"
        "          AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO\n"
        "          AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
        "          AND PED.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO\n"
        "          AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)\n"
        "          AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE=0)\n"
        "          AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')\n"
        "        GROUP BY PROD.DESCRICAO_CERTIFICADO\n"
        "               , PROD.DESCRICAO_FATURAMENTO\n"
        "               , PROD.ESPECIE_VOLUME\n"
        "               , PROD.CODIGO_PRODUTO\n"
        "               , EMPRESA.CIDADE||' - '||EMPRESA.UF\n"
        "               , EMPRESA.CIDADE\n"
        "               , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO\n"
        "               , EMPRESA.RAZAO_SOCIAL\n"
        "               , EMPRESA.ESTABELECIMENTO_ORIGEM\n"
        "               , EMPRESA.RAZAO_SOCIAL\n"
        "               , ROMANEIO.NUMERO_LACRE\n"
        "               , ROMANEIO.DATA_SAIDA\n"
        "               , ROMANEIO.CODIGO_VEICULO\n"
        "               , ROMANEIO.PLACA_VEICULO\n"
        "               , NOTA.DATA_EMISSAO\n"
        "               , NOTA.NOTA_SAIDA\n"
        "               , PED.SEQUENCIAL_PEDIDO\n"
        "               , PROD.SIF\n"
        "               , C.QUANTIDADE\n"
        "               , C.PERCENTUAL\n"
        "               , C.DESCRICAO\n"
        "       ) TMP\n"
        " ORDER BY NOTAS, CODIGO_PRODUTO\n";
    auto rs = q(sql);
    // The checks inside the loops would pass on an empty result, and row 0 is read after the first
    // loop.
    ASSERT_FALSE(rs.rows.empty());
    auto col = [&](const char* name) { return column(rs, name); };
    double weights = 0;
    for (const auto& r : rs.rows) {
        weights += number(r[col("PESO")]);
        // Each row carries the number of grouped rows; a count taken before the grouping would
        // give the number of joined items instead.
        EXPECT_EQ(number(r[col("QUANTIDADE_TOTAL")]), static_cast<double>(rs.rows.size()));
    }
    // The tolerance is for the order of addition, which may differ between the statement and this
    // loop and change the last bits of a double.
    EXPECT_NEAR(number(rs.rows[0][col("PESO_TOTAL")]), weights, 1e-9);
    // Equal neighbours are allowed because one note can give several rows, one for each product.
    for (std::size_t k = 1; k < rs.rows.size(); ++k)
        EXPECT_LE(number(rs.rows[k - 1][col("NOTAS")]), number(rs.rows[k][col("NOTAS")]));
}

} // namespace kovra::plantdb::test

namespace kovra::plantdb::test {

TEST_F(PlantDb, DeclaredSizesRefuseWithTheOperatorsWordingAndWeightsKeepTheirScale)
{
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO) VALUES (950, 'I')");
    // 201 characters are refused for their length; the pallet inserted above gives the update a
    // row to fail on, without which nothing would be checked.
    const std::string tooLong =
        error("UPDATE KOVRA_PCP.PALLET SET SITUACAO = :S WHERE ID_PALLET = 950", {{"S", std::string(201, 'x')}});
    // Thirteen digits before the decimal point are more than the weight column takes, which is an
    // error of precision and not of text length.
    const std::string outOfRange = error("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, PESO) "
                                         "VALUES (951, 1234567890123)");
    EXPECT_EQ(oraCode(tooLong), "ORA-12899");
    EXPECT_EQ(oraCode(outOfRange), "ORA-01438");
    // The two codes differ, yet the operator must read one and the same sentence for both.
    for (const auto& raw : {tooLong, outOfRange})
        EXPECT_EQ(show(one("SELECT KOVRA.PKG_ERRO.MENSAGEM_ERRO(:E) FROM DUAL", {{"E", raw}})),
                  "Valor maior que o permitido para o campo.");
    // A refused statement must leave the old value in place and add no row, rather than store a
    // shortened text or weight.
    EXPECT_EQ(show(one("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 950")), "I");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 951"), 0);

    // A weight keeps three decimals, rounded half away from zero, on insert and on update.
    const char* const peso = "SELECT PESO FROM KOVRA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 952";
    q("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, PESO) VALUES (952, 10.0 / 3)");
    // 3.3333... is cut to 3.333 when stored, and the exact comparison shows that no further digits
    // survive.
    EXPECT_EQ(number(one(peso)), 3.333);
    q("UPDATE KOVRA_VEN.ITEM_SAIDA_PRODUTO SET PESO = 0.0005 WHERE SEQUENCIAL_NOTA_SAIDA = 952");
    // 0.0005 lies halfway between 0.000 and 0.001; rounding to the even digit would have stored 0.
    EXPECT_EQ(number(one(peso)), 0.001);
    q("UPDATE KOVRA_VEN.ITEM_SAIDA_PRODUTO SET PESO = -2.0005 WHERE SEQUENCIAL_NOTA_SAIDA = 952");
    // The negative half separates the rules further: rounding halves upwards would give -2.000,
    // away from zero gives -2.001.
    EXPECT_EQ(number(one(peso)), -2.001);
}

} // namespace kovra::plantdb::test

namespace kovra::plantdb::test {
namespace {

class QuotedNames : public PlantDbOnEngines {};
// A TEST_P body runs once for each parameter of an instantiated suite, so this line has to stay
// with the class.
KOVRA_PLANTDB_ON_EVERY_ENGINE(QuotedNames);

// A quoted name in upper case is the unquoted name, as Oracle keeps unquoted names in upper case
// (the label layouts name their data statement's columns so); a name in another case keeps it.
TEST_P(QuotedNames, AnUpperCaseQuotedNameIsTheUnquotedName)
{
    // CAIXA and PESO_1 are defined without quotes and read with them, the second through the alias
    // X, while "Misto" needs quotes on both sides because its case is mixed.
    const auto rs = q("SELECT \"CAIXA\", \"Misto\", X.\"PESO_1\" FROM (SELECT 'CX1' CAIXA, 'm' \"Misto\", 2 PESO_1 "
                      "FROM DUAL) X");
    ASSERT_EQ(rs.columns.size(), 3u);
    // The result's column names must come back without quotes and in the case shown, since callers
    // look columns up by exact name.
    EXPECT_EQ(rs.columns[0].name, "CAIXA");
    EXPECT_EQ(rs.columns[1].name, "Misto");
    EXPECT_EQ(rs.columns[2].name, "PESO_1");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(show(rs.rows[0][0]), "CX1");
    EXPECT_EQ(show(rs.rows[0][1]), "m");
    EXPECT_EQ(show(rs.rows[0][2]), "2");
}

} // namespace
} // namespace kovra::plantdb::test
