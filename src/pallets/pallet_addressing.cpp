/*
 * Looks up pallets, chambers and addresses, tells why a pallet may not go into an address, and
 * moves pallets in and out through kovra_pcp.pkg_pallet. Lookups return an empty optional when
 * nothing is found, and the refusal methods return one when there is no objection. ConfirmaEntrada
 * itself checks destination and product mixing for each pallet; occupancy and blocking are
 * separate questions, answered by RecusaOcupacao and MotivoBloqueio. Both confirmations work in a
 * single transaction over their whole list.
 */
#include "pallets/pallet_addressing.h"

#include "common/U_KOVRA.h"
#include "platform/db/format.h"
#include "platform/text/text.h"

namespace kovra::pallets {

namespace {

constexpr const char* kOperacaoNaoPermitida = "OPERAÇÃO NÃO PERMITIDA!";

// Drops the decimals that std::to_string would print for a double: 12.0 gives "12" and not
// "12.000000". The value must fit in 64 bits.
std::string inteiro(double v) { return std::to_string(static_cast<std::int64_t>(v)); }

// NULL becomes 0, which the checks below read as "none" for ids and destinations.
double numero(const db::Value& v) { return v.number().value_or(0.0); }

// No row and a NULL column both give a null value, so callers cannot tell them apart. `coluna` is
// not checked against the width of the row.
db::Value primeiro(const db::ResultSet& rs, std::size_t coluna = 0)
{
    return rs.rows.empty() ? db::Value() : rs.rows[0][coluna];
}

// Available addresses: active and not blocked; single and free of allocation, free, or collective
// with room.
constexpr const char* kEnderecoComLugar =
    "   AND ((E.TIPO_ENDERECO = 'U' AND NVL(E.ALOCADO, 0) = 0) OR E.TIPO_ENDERECO = 'L'\n";

} // namespace

// Accepts digits only: a sign, a space or a letter gives no number, and so does an empty text.
// Leading zeros are dropped, so "007" gives 7.
std::optional<std::int64_t> NumeroEtiqueta(const std::string& texto)
{
    // The largest number of 18 digits is below the 64-bit limit of about 9.22e18, so the sum below
    // cannot overflow.
    if (texto.empty() || texto.size() > 18)
        return std::nullopt;
    std::int64_t v = 0;
    for (const char c : texto) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // "123" builds up as 1, then 12, then 123.
        v = v * 10 + (c - '0');
    }
    return v;
}

// Sets up the three queries once; the methods only bind parameters and open them. Without a
// session they stay on the alias, the same place sessao() falls back to.
PalletAddressing::PalletAddressing(std::shared_ptr<db::Session> sessao) : sessao_(std::move(sessao))
{
    Q_Parametros = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Parametros->setSqlText(
        "select /*PRG# 6312*/ mensagem_automatica, imp_etiqueta_montagem_pallet, "
        "informa_camara_enderecamento\n  from kovra_pcp.parametros\n where codigo_empresa = :codigo_empresa");
    Q_BuscaPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_BuscaPallet->setSqlText(
        "SELECT /*PRG# 6304*/ PA.*,\n"
        "       CASE PA.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN 'ABERTO'\n"
        "                        WHEN 'E' THEN 'ENCERRADO' END SITUACAO_DESCRICAO\n"
        "  FROM kovra_pcp.pallet PA\n WHERE PA.id_pallet = :id_pallet");
    // Available addresses of a chamber: single and free of allocation, free, or collective with
    // room; a blocked address is never proposed.
    Q_Endereco = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    // NVL matters here because NULL <> 'B' is not true in SQL and would drop addresses with no
    // situation. A collective address with 4 positions is offered while it holds 3 pallets and no
    // longer at 4; with NULL positions it is not offered at all. The order by description decides
    // which address PrimeiroEnderecoDisponivel proposes.
    Q_Endereco->setSqlText(
        std::string("SELECT E.ID_ENDERECO_ALMOXARIFADO, E.BUSCA CODIGO_ENDERECO, E.DESCRICAO, "
                    "E.ID_DESTINO_ABATE\n"
                    "  FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
                    "  JOIN KOVRA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
                    "  JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
                    " WHERE E.ATIVO = 1 AND NVL(E.SITUACAO, 'L') <> 'B'\n"
                    "   AND C.CODIGO_CAMARA = :CODIGO_CAMARA AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n") +
        kEnderecoComLugar +
        "        OR (E.TIPO_ENDERECO = 'C' AND (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X\n"
        "                                      WHERE X.ID_ENDERECO_ALMOXARIFADO = "
        "E.ID_ENDERECO_ALMOXARIFADO)\n"
        "                                     < NVL(E.NUMERO_POSICOES, 0)))\n"
        " ORDER BY E.DESCRICAO");
    // Skipped for a null session, so that the queries keep the alias they were built with.
    if (sessao_)
        for (auto* q : {Q_Parametros.get(), Q_BuscaPallet.get(), Q_Endereco.get()})
            q->setSession(sessao_);
}

std::shared_ptr<db::Session> PalletAddressing::sessao() const
{
    // The alias is looked up on each call and not stored, so sessao_ stays null when none was
    // given.
    return sessao_ ? sessao_ : db::Session::byAlias(U_KOVRA::kDataBase);
}

// The CLAUSULA IN marker is a plain SQL comment, so the text runs as it is and lists all pallets.
// Conditions put in its place must begin with AND, because they follow WHERE 1 = 1.
std::string PalletAddressing::SqlListaPallets()
{
    // The left joins keep pallets that have no product, client, address or contract. CAMARA comes
    // from the chamber of the address and not from PA.ID_CAMARA, so it is empty for a pallet
    // without an address. QTDE_PALLET repeats on every row the number of pallets left after the
    // conditions.
    return "SELECT /*PRG# 6304*/ * FROM (\n"
           "SELECT PA.ID_PALLET, PA.TIPO,\n"
           "       CASE PA.TIPO WHEN 'M' THEN 'MISTO' WHEN 'N' THEN 'NORMAL' END TIPO_DESCRICAO,\n"
           "       PA.ID_CAMARA, PA.ID_CONTRATO, PA.SITUACAO,\n"
           "       CASE PA.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN 'ABERTO' END "
           "SITUACAO_DESCRICAO,\n"
           "       CASE WHEN PA.TIPO = 'M' THEN 'MISTO'\n"
           "            ELSE SUBSTR(LPAD(P.CODIGO_PRODUTO, 8, '0') || ' - ' || P.DESCRICAO, 1, 100) END PRODUTO,\n"
           "       CASE WHEN CL.CODIGO_CLIENTE IS NOT NULL THEN SUBSTR(CL.CODIGO_CLIENTE || ' - ' || CL.RAZAO_SOCIAL, "
           "1, 100) END CLIENTE,\n"
           "       (SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA LE WHERE LE.ID_PALLET = PA.ID_PALLET) "
           "QUANTIDADE_CAIXA,\n"
           "       PA.ID_ENDERECO_ALMOXARIFADO,\n"
           "       CASE WHEN E.ID_ENDERECO_ALMOXARIFADO IS NOT NULL THEN E.BUSCA || ' - ' || E.DESCRICAO END "
           "ENDERECO,\n"
           "       C.CODIGO_CAMARA,\n"
           "       CASE WHEN C.ID_CAMARA IS NOT NULL THEN C.CODIGO_CAMARA || ' - ' || C.DESCRICAO END CAMARA,\n"
           "       CASE WHEN CT.ID_CONTRATO IS NOT NULL THEN CT.ID_CONTRATO || ' - ' || CT.DESCRICAO END CONTRATO,\n"
           "       COUNT(1) OVER () QTDE_PALLET,\n"
           "       PA.ID_DESTINO_ABATE,\n"
           "       CASE PA.ORIGEM WHEN 'E' THEN 'Estocagem' WHEN 'R' THEN 'Recepção' WHEN 'P' THEN 'Producao' END "
           "ORIGEM\n"
           "  FROM KOVRA_PCP.PALLET PA\n"
           "  LEFT JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO\n"
           "  LEFT JOIN KOVRA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PA.CODIGO_CLIENTE\n"
           "  LEFT JOIN KOVRA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = PA.ID_ENDERECO_ALMOXARIFADO\n"
           "  LEFT JOIN KOVRA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
           "  LEFT JOIN KOVRA_PCP.CONTRATO CT ON CT.ID_CONTRATO = PA.ID_CONTRATO\n"
           " WHERE 1 = 1\n"
           "/*CLAUSULA IN*/\n"
           ") X ORDER BY ID_PALLET";
}

// Finds addresses by the same availability rules as Q_Endereco, so a change to one belongs in the
// other too.
std::string PalletAddressing::SqlPesquisaEnderecos(bool daCamara)
{
    std::string sql = "SELECT /*PRG# 6304*/ E.BUSCA \"Código\", E.DESCRICAO \"Descrição\"\n"
                      "  FROM KOVRA_MAT.V_ALMOXARIFADO A, KOVRA_MAT.CAMARA C, KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
                      " WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO AND C.ID_CAMARA = E.ID_CAMARA\n"
                      "   AND E.ATIVO = 1 AND NVL(E.SITUACAO, 'L') <> 'B' AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n";
    // This fragment opens a parenthesis that the collective case below closes. Without that, the
    // chamber condition added at the end would bind to the last OR branch only.
    sql += kEnderecoComLugar;
    sql +=
        "        OR (E.TIPO_ENDERECO = 'C' AND (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X\n"
        "             WHERE X.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO) < NVL(E.NUMERO_POSICOES, 0)))\n";
    // The parameter :CODIGO_CAMARA exists only in this variant, so the caller should bind it only
    // when daCamara is true.
    if (daCamara)
        sql += "   AND C.CODIGO_CAMARA = :CODIGO_CAMARA\n";
    return sql;
}

// A chamber reaches its company only through its addresses, so one without addresses is not
// listed. The join gives a row per address, which DISTINCT reduces to one per chamber.
std::string PalletAddressing::SqlPesquisaCamaras()
{
    return "SELECT /*PRG# 6886*/DISTINCT C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.NUMERO_CAMARA "
           "\"Número Câmara\"\n"
           "  FROM KOVRA_MAT.CAMARA C, KOVRA_MAT.ENDERECO_ALMOXARIFADO E, KOVRA_MAT.V_ALMOXARIFADO A\n"
           " WHERE E.ID_CAMARA = C.ID_CAMARA AND A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
           "   AND C.ATIVO = 1 AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n";
}

// An empty result means that the company has no parameter row, which differs from a row whose
// setting is 0.
std::optional<std::int64_t> PalletAddressing::InformaCamara(const db::Value& empresa)
{
    // The query is shared between calls, so it is closed before the new company is bound and again
    // after reading.
    Q_Parametros->close();
    Q_Parametros->paramByName("codigo_empresa").value = empresa;
    Q_Parametros->open();
    std::optional<std::int64_t> informa;
    if (!Q_Parametros->isEmpty())
        informa = Q_Parametros->fieldByName("INFORMA_CAMARA_ENDERECAMENTO").asInteger();
    Q_Parametros->close();
    return informa;
}

// Chambers have two numbers: searches and Endereco filter by CODIGO_CAMARA, while RecusaMistura
// and alocar_pallet take ID_CAMARA. Passing one for the other would point to a different chamber
// or to none.
db::Value PalletAddressing::CodigoCamaraPorId(std::int64_t idCamara)
{
    return U_KOVRA::RetornaCampo("KOVRA_MAT.CAMARA", "CODIGO_CAMARA", "ID_CAMARA", "", db::Value(idCamara));
}

// The way back from an address id to its BUSCA number, the one that Endereco searches by.
db::Value PalletAddressing::BuscaEnderecoPorId(std::int64_t idEndereco)
{
    return U_KOVRA::RetornaCampo("KOVRA_MAT.ENDERECO_ALMOXARIFADO", "BUSCA", "ID_ENDERECO_ALMOXARIFADO", "",
                                 db::Value(idEndereco));
}

// Gives 0 when the lookup returns null. It searches by code alone, whereas Camara also asks for an
// active chamber of the company.
double PalletAddressing::IdCamaraPorCodigo(double codigoCamara)
{
    return numero(U_KOVRA::RetornaCampo("KOVRA_MAT.CAMARA", "ID_CAMARA", "CODIGO_CAMARA", "", db::Value(codigoCamara)));
}

std::optional<PalletLido> PalletAddressing::Pallet(std::int64_t idPallet)
{
    Q_BuscaPallet->close();
    Q_BuscaPallet->paramByName("id_pallet").value = db::Value(idPallet);
    Q_BuscaPallet->open();
    std::optional<PalletLido> lido;
    // The fields are copied out before the query closes. A NULL destination becomes 0, and an
    // unknown pallet leaves the result empty.
    if (!Q_BuscaPallet->isEmpty())
        lido = PalletLido{Q_BuscaPallet->fieldByName("SITUACAO").asString(),
                          Q_BuscaPallet->fieldByName("SITUACAO_DESCRICAO").asString(),
                          numero(Q_BuscaPallet->fieldByName("ID_DESTINO_ABATE").value())};
    Q_BuscaPallet->close();
    return lido;
}

// Refuses in two cases: another product already lies in an address that forbids mixing, or the
// pallet itself has no single product and the address forbids mixing. With idEndereco 0 the whole
// chamber is examined, so one such address in it is enough to refuse.
std::optional<RecusaEnderecamento> PalletAddressing::RecusaMistura(double idPallet, double idEndereco, double idCamara)
{
    auto s = sessao();
    const db::Value produto =
        primeiro(s->execute("SELECT SEQUENCIAL_PRODUTO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", idPallet}}));
    // A mixed pallet has a NULL product, and comparing with NULL would match no row. As 0 it
    // differs from every real product: a pallet of product 55 in the address gives 55 <> 0 and is
    // found.
    const db::Params filtro = {{"CAMARA", idCamara}, {"ENDERECO", idEndereco}, {"PRODUTO", numero(produto)}};
    const auto outros = s->execute(
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO,\n"
        "       (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X\n"
        "         WHERE X.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND X.ID_CAMARA = E.ID_CAMARA) QTDE\n"
        "  FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
        "  JOIN KOVRA_PCP.PALLET PA ON PA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND PA.ID_CAMARA = "
        "E.ID_CAMARA\n"
        "  JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO\n"
        " WHERE E.ID_CAMARA = :CAMARA AND NVL(E.PERMITE_MISTURAR_PRODUTOS, 0) = 0\n"
        "   AND (:ENDERECO = 0 OR E.ID_ENDERECO_ALMOXARIFADO = :ENDERECO)\n"
        "   AND PA.SEQUENCIAL_PRODUTO <> :PRODUTO\n"
        " GROUP BY P.CODIGO_PRODUTO, P.DESCRICAO, E.ID_ENDERECO_ALMOXARIFADO, E.ID_CAMARA\n"
        " ORDER BY E.ID_ENDERECO_ALMOXARIFADO, P.CODIGO_PRODUTO",
        filtro);
    if (!outros.rows.empty()) {
        // Only the first conflict is reported, by address and then by product code.
        const auto& r = outros.rows[0];
        return RecusaEnderecamento{"Já existem " + db::valueToString(r[2]) + " Pallets do Produto " +
                                   db::valueToString(r[0]) + " - " + db::valueToString(r[1]) +
                                   " endereçadas neste endereço, e não é permitido misturar Produtos! Por favor, "
                                   "verifique!"};
    }
    // Needed for an address that is still empty, where the query above finds no other product. An
    // unknown pallet also arrives here, since its product reads as null too.
    if (produto.isNull()) {
        const auto semMistura = s->execute("SELECT COUNT(1) FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
                                           " WHERE E.ID_CAMARA = :CAMARA AND NVL(E.PERMITE_MISTURAR_PRODUTOS, 0) = 0\n"
                                           "   AND (:ENDERECO = 0 OR E.ID_ENDERECO_ALMOXARIFADO = :ENDERECO)",
                                           {{"CAMARA", idCamara}, {"ENDERECO", idEndereco}});
        if (numero(primeiro(semMistura)) > 0)
            return RecusaEnderecamento{"Em endereços que não permitem misturar produtos, não é permitido endereçar "
                                       "pallets mistos! Por favor, verifique"};
    }
    return std::nullopt;
}

// Blocked and full addresses are returned as well, so the caller can go on to ask RecusaOcupacao
// and MotivoBloqueio for the reason. A codigoCamara of 0 searches all chambers of the company.
std::optional<EnderecoLido> PalletAddressing::Endereco(double busca, double codigoCamara, const db::Value& empresa)
{
    const auto rs = sessao()->execute(
        "SELECT E.ID_ENDERECO_ALMOXARIFADO, E.BUSCA, E.DESCRICAO, C.CODIGO_CAMARA, E.TIPO_ENDERECO, NVL(E.ALOCADO, 0),\n"
        "       (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X WHERE X.ID_ENDERECO_ALMOXARIFADO = "
        "E.ID_ENDERECO_ALMOXARIFADO) QTDE,\n"
        "       NVL(E.NUMERO_POSICOES, 0), E.ID_DESTINO_ABATE\n"
        "  FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
        "  JOIN KOVRA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
        "  JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
        " WHERE E.ATIVO = 1 AND E.TIPO_ENDERECO IN ('U', 'L', 'C')\n"
        "   AND A.CODIGO_EMPRESA = :EMPRESA AND E.BUSCA = :BUSCA\n"
        "   AND (:CAMARA = 0 OR C.CODIGO_CAMARA = :CAMARA)",
        {{"EMPRESA", empresa}, {"BUSCA", inteiro(busca)}, {"CAMARA", codigoCamara}});
    if (rs.rows.empty())
        return std::nullopt;
    const auto& r = rs.rows[0];
    // The columns are read by position, so a new one belongs at the end of the select; r[1], the
    // BUSCA number, is already known to the caller.
    return EnderecoLido{numero(r[0]),      db::valueToString(r[2]),
                        numero(r[3]),      db::valueToString(r[4]),
                        numero(r[5]) == 1, numero(r[6]),
                        numero(r[7]),      numero(r[8])};
}

// Judges only the values in `e`, so it is as current as the Endereco call that read them. Type 'L'
// is not refused here.
std::optional<std::string> PalletAddressing::RecusaOcupacao(const EnderecoLido& e)
{
    // Tested before the allocation flag, so that an address with a pallet in it gets the more
    // exact message; the flag alone catches one that is allocated but holds no pallet.
    if (e.tipo == "U" && e.pallets > 0)
        return std::string(kOperacaoNaoPermitida) +
               "\rEndereço Almoxarifado é do tipo Único e já existe um pallet endereçado.";
    if (e.tipo == "U" && e.alocado)
        return std::string(kOperacaoNaoPermitida) + "\rEndereço Almoxarifado já alocado.";
    // With 4 positions, 3 pallets pass and 4 are refused; 0 positions refuse even the first
    // pallet.
    if (e.tipo == "C" && e.pallets >= e.posicoes)
        return std::string(kOperacaoNaoPermitida) + "\rEndereço Almoxarifado é do tipo Coletivo com Capacidade para " +
               inteiro(e.posicoes) + " Pallets\re já existe(m) " + inteiro(e.pallets) + " Pallets endereçados.";
    return std::nullopt;
}

// Gives a reason only when the address is blocked now and its history has a blocking entry; the
// newest entry wins. The left join keeps an entry without a registered reason, so callers should
// test the optional and not the text.
std::optional<std::string> PalletAddressing::MotivoBloqueio(double idEndereco)
{
    const auto rs = sessao()->execute(
        "SELECT m.descricao\n"
        "  FROM kovra_mat.historico_bloqueio_endereco h\n"
        "  JOIN kovra_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = h.id_endereco_almoxarifado\n"
        "  LEFT JOIN kovra_mat.motivo_bloqueio_endereco m ON m.id_motivo_bloqueio_endereco = "
        "h.id_motivo_bloqueio_endereco\n"
        " WHERE h.id_endereco_almoxarifado = :id AND h.tipo = 'B' AND e.situacao = 'B'\n"
        " ORDER BY h.data DESC",
        {{"id", idEndereco}});
    if (rs.rows.empty())
        return std::nullopt;
    return db::valueToString(rs.rows[0][0]);
}

// Asks for the same things as SqlPesquisaCamaras, so a chamber picked in that search is also found
// here.
std::optional<CamaraLida> PalletAddressing::Camara(double codigoCamara, const db::Value& empresa)
{
    const auto rs =
        sessao()->execute("SELECT DISTINCT C.ID_CAMARA, C.DESCRICAO\n"
                          "  FROM KOVRA_MAT.CAMARA C\n"
                          "  JOIN KOVRA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_CAMARA = C.ID_CAMARA\n"
                          "  JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
                          " WHERE C.ATIVO = 1 AND C.CODIGO_CAMARA = :CODIGO AND A.CODIGO_EMPRESA = :EMPRESA",
                          {{"CODIGO", codigoCamara}, {"EMPRESA", empresa}});
    if (rs.rows.empty())
        return std::nullopt;
    return CamaraLida{numero(rs.rows[0][0]), db::valueToString(rs.rows[0][1])};
}

// Takes the first row of Q_Endereco, and gives an empty result when the chamber has no room. This
// is only a proposal: nothing is reserved until ConfirmaEntrada runs.
std::optional<EnderecoDisponivel> PalletAddressing::PrimeiroEnderecoDisponivel(double codigoCamara,
                                                                               const db::Value& empresa)
{
    Q_Endereco->close();
    Q_Endereco->paramByName("CODIGO_CAMARA").value = codigoCamara;
    Q_Endereco->paramByName("CODIGO_EMPRESA").value = empresa;
    Q_Endereco->open();
    std::optional<EnderecoDisponivel> livre;
    // The address code is an optional of its own: it stays empty when BUSCA is not made of digits
    // only. Trimming comes first because NumeroEtiqueta refuses spaces.
    if (!Q_Endereco->isEmpty())
        livre = EnderecoDisponivel{
            Q_Endereco->fieldByName("ID_ENDERECO_ALMOXARIFADO").asFloat(),
            NumeroEtiqueta(text::trim(Q_Endereco->fieldByName("CODIGO_ENDERECO").asString(), " \t\r\n")),
            Q_Endereco->fieldByName("DESCRICAO").asString(), Q_Endereco->fieldByName("ID_DESTINO_ABATE").asFloat()};
    Q_Endereco->close();
    return livre;
}

// Null both for a pallet without an address and for an unknown one, so ConfirmaSaida passes over
// either.
db::Value PalletAddressing::enderecoAtual(std::int64_t idPallet)
{
    return primeiro(sessao()->execute("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P",
                                      {{"P", db::Value(idPallet)}}));
}

void PalletAddressing::ConfirmaSaida(const std::vector<std::int64_t>& pallets)
{
    auto s = sessao();
    // This confirmation's own work only: a savepoint when the opener has a transaction open.
    db::Transaction t = s->startTransaction();
    // Only the pallets still in an address: one taken out earlier stays out.
    for (const auto p : pallets)
        if (!enderecoAtual(p).isNull())
            s->execute("BEGIN kovra_pcp.pkg_pallet.desalocar_pallet(:p_id_pallet); END;",
                       {{"p_id_pallet", static_cast<double>(p)}});
    // Reached only when every pallet went through, because an exception from the procedure leaves
    // the loop first.
    t.commit();
}

// Puts all the pallets into one address or none of them. If the second of three is refused, the
// first allocation is rolled back and the third is not looked at. An empty result means success.
std::optional<RecusaEnderecamento> PalletAddressing::ConfirmaEntrada(const std::vector<std::int64_t>& pallets,
                                                                     double idEndereco, double idCamara,
                                                                     double idDestinoAbateEndereco)
{
    auto s = sessao();
    db::Transaction t = s->startTransaction();
    for (const auto p : pallets) {
        // A pallet read earlier and already in this address is not allocated again.
        if (numero(enderecoAtual(p)) == idEndereco && idEndereco != 0)
            continue;
        const double mercado = numero(primeiro(
            s->execute("SELECT ID_DESTINO_ABATE FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", db::Value(p)}})));
        // A 0 on either side means no fixed destination: 3 against 0 passes, 3 against 5 is
        // refused.
        if (mercado != 0 && idDestinoAbateEndereco != 0 && mercado != idDestinoAbateEndereco) {
            t.rollback();
            return RecusaEnderecamento{"Mercado de Destino do Pallet: " + std::to_string(p) +
                                           " difere do Mercado de Destino do Endereço.",
                                       11};
        }
        // Asked inside the loop, after the earlier pallets have been allocated, so that pallets of
        // the same list are compared with one another as well as with those already there.
        if (auto recusa = RecusaMistura(static_cast<double>(p), idEndereco, idCamara)) {
            t.rollback();
            return recusa;
        }
        // Takes the ids of the address and the chamber, not the BUSCA number or the chamber code
        // that users enter.
        s->execute("BEGIN kovra_pcp.pkg_pallet.alocar_pallet(:p_id_pallet, :p_id_endereco_almoxarifado, "
                   ":p_id_camara); END;",
                   {{"p_id_pallet", static_cast<double>(p)},
                    {"p_id_endereco_almoxarifado", idEndereco},
                    {"p_id_camara", idCamara}});
    }
    t.commit();
    return std::nullopt;
}

} // namespace kovra::pallets
