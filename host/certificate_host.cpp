#include "certificate_host.h"

#include "plantdb/plantdb.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/oracle_sql/routines.h"
#include "printing/lot_marking_block.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace kovra::host {

namespace {

const char* const kListaPedidos = "(SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0)";

std::string junta(const std::vector<std::string>& linhas)
{
    std::string s;
    for (const auto& l : linhas) {
        s += l;
        s += '\n';
    }
    return s;
}

// The blocks' loop: each box its selection finds marked with the document's kind and number, as
// the block does, in one statement (the boxes the selection finds are the ones it marks, within
// the caller's transaction). The statement texts are fixed, so every call reuses their
// translation and prepared statement.
const std::string& marcaSelecionadas()
{
    static const std::string marca =
        "UPDATE KOVRA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO, NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO"
        " WHERE ROWID IN (SELECT LE.ROWID"
        "  FROM KOVRA_FIS.EMPRESA E"
        "  JOIN KOVRA_VEN.PEDIDO P ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO IP ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
        "  JOIN KOVRA_PCP.LOTE_ENTRADA LE ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE"
        " WHERE TO_CHAR(E.SIF) = LE.CODIGO_SIF";
    return marca;
}

void marcaLotes(sqlite::RoutineContext& ctx, bool porLinha)
{
    static const std::string porItem =
        marcaSelecionadas() +
        " AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)";
    static const std::string porSelecao =
        marcaSelecionadas() + " AND IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0))";
    db::Params p = {{"TIPO_DOCUMENTO", ctx.param("TIPO_DOCUMENTO")},
                    {"NUMERO_DOCUMENTO", ctx.param("NUMERO_DOCUMENTO")}};
    if (porLinha) {
        p.emplace_back("SEQUENCIAL_PEDIDO", ctx.param("SEQUENCIAL_PEDIDO"));
        p.emplace_back("SEQUENCIAL_PRODUTO", ctx.param("SEQUENCIAL_PRODUTO"));
    }
    ctx.execute(porLinha ? porItem : porSelecao, p);
}

// The function that gives the many-row block's LINHAS as rows (order, product), for the block's
// one statement on the embedded engine.
const char* const kLinhasMarcacao = "KOVRA_PCP.LINHAS_MARCACAO_LOTES";

// One number of a row as the block's text compares it: an integer of up to 18 digits written as
// Oracle writes it (no sign but a minus, no leading zero).
std::optional<std::int64_t> numeroDaLinha(std::string_view s)
{
    if (s.size() > (s.starts_with('-') ? 19u : 18u))
        return std::nullopt;
    std::int64_t v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (erro != std::errc() || fim != s.data() + s.size() || std::to_string(v) != s)
        return std::nullopt;
    return v;
}

// The rows LINHAS lists: each blank-separated "order:product". Anything else in the text is no
// row's, so it matches no box (as in the block's comparison).
sqlite::TableRows linhasMarcacao(sqlite::RoutineContext& ctx)
{
    sqlite::TableRows linhas;
    const std::string texto = ctx.text(0).value_or("");
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t inicio = texto.find_first_not_of(' ', i);
        if (inicio == std::string::npos)
            break;
        const std::size_t fim = std::min(texto.find(' ', inicio), texto.size());
        const std::string_view linha(texto.data() + inicio, fim - inicio);
        i = fim;
        const std::size_t dois = linha.find(':');
        if (dois == std::string_view::npos)
            continue;
        const auto pedido = numeroDaLinha(linha.substr(0, dois));
        const auto produto = numeroDaLinha(linha.substr(dois + 1));
        if (pedido && produto)
            linhas.push_back({db::Value(*pedido), db::Value(*produto)});
    }
    return linhas;
}

void marcaLotesLinhas(sqlite::RoutineContext& ctx)
{
    // Driven from the rows (the order and product of each find its items by their index).
    static const std::string porLinhas =
        "UPDATE KOVRA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO, NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO"
        " WHERE ROWID IN (SELECT LE.ROWID"
        "  FROM TABLE(" +
        std::string(kLinhasMarcacao) +
        "(:LINHAS)) L"
        "  CROSS JOIN KOVRA_VEN.ITEM_PEDIDO IP"
        "  JOIN KOVRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
        "  JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
        "  JOIN KOVRA_PCP.LOTE_ENTRADA LE ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE"
        " WHERE IP.SEQUENCIAL_PEDIDO = L.SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
        "   AND TO_CHAR(E.SIF) = LE.CODIGO_SIF)";
    ctx.execute(porLinhas, {{"TIPO_DOCUMENTO", ctx.param("TIPO_DOCUMENTO")},
                            {"NUMERO_DOCUMENTO", ctx.param("NUMERO_DOCUMENTO")},
                            {"LINHAS", ctx.param("LINHAS")}});
}

void registraLinhasMarcacao(sqlite::RoutineRegistry& registry)
{
    if (!registry.findTableFunction(kLinhasMarcacao))
        registry.addTableFunction(kLinhasMarcacao, {"SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO"}, {"LINHAS"},
                                  linhasMarcacao);
}

} // namespace

namespace {
std::string situacao(const char* nota)
{
    return std::string("(") + nota + ".SITUACAO = 'G' OR " + nota + ".SITUACAO = 'I')";
}

// Whether the order and product (SQL expressions) have an item on a valid invoice: the rows the
// document prints.
std::string itemNotaValida(const std::string& pedido, const std::string& produto)
{
    return "EXISTS (SELECT 1 FROM KOVRA_MAT.NOTA_SAIDA NV"
           " JOIN KOVRA_VEN.ITEM_SAIDA_PRODUTO IV ON IV.SEQUENCIAL_NOTA_SAIDA = NV.SEQUENCIAL_NOTA_SAIDA"
           " WHERE NV.SEQUENCIAL_PEDIDO = " +
           pedido + " AND IV.SEQUENCIAL_PRODUTO = " + produto + " AND " + situacao("NV") + ")";
}

// The same for an order item of one of the document's orders (an SQL expression of its
// SEQUENCIAL_ITEM_PEDIDO), over the document's order items at once: an engine reads them once for
// every box rather than once per box.
std::string itemPedidoNotaValida(const std::string& item)
{
    return item +
           " IN (SELECT IP9.SEQUENCIAL_ITEM_PEDIDO FROM KOVRA_VEN.ITEM_PEDIDO IP9"
           " JOIN KOVRA_MAT.NOTA_SAIDA NV ON NV.SEQUENCIAL_PEDIDO = IP9.SEQUENCIAL_PEDIDO"
           " JOIN KOVRA_VEN.ITEM_SAIDA_PRODUTO IV ON IV.SEQUENCIAL_NOTA_SAIDA = NV.SEQUENCIAL_NOTA_SAIDA"
           " AND IV.SEQUENCIAL_PRODUTO = IP9.SEQUENCIAL_PRODUTO"
           " WHERE IP9.SEQUENCIAL_PEDIDO IN " +
           std::string(kListaPedidos) + " AND " + situacao("NV") + ")";
}

// The distinct certificate observations of the document's orders (those with a valid invoice),
// in the order of the first order that has each, one blank between two; NULL when none has one.
std::string observacoesDoDocumento()
{
    const std::string lista = kListaPedidos;
    return "(SELECT LISTAGG(O.OBS, ' ') WITHIN GROUP (ORDER BY O.PRIMEIRO) OBSERVACOES"
           "   FROM (SELECT TRIM(P4.OBSERVACAO_CERTIFICADO) OBS, MIN(P4.SEQUENCIAL_PEDIDO) PRIMEIRO"
           "           FROM KOVRA_VEN.PEDIDO P4"
           "          WHERE P4.SEQUENCIAL_PEDIDO IN (SELECT N4.SEQUENCIAL_PEDIDO FROM KOVRA_MAT.NOTA_SAIDA N4"
           "                                          WHERE N4.SEQUENCIAL_PEDIDO IN " +
           lista + " AND " + situacao("N4") +
           ")"
           "            AND LENGTH(TRIM(P4.OBSERVACAO_CERTIFICADO)) > 0"
           "          GROUP BY TRIM(P4.OBSERVACAO_CERTIFICADO)) O)";
}

// 1 when the value (an expression over C3, the customer of an order) is the same for every order
// of the document that has a valid invoice (or NULL for all of them), else 0.
std::string umSo(const std::string& valor)
{
    const std::string lista = kListaPedidos;
    return "(SELECT DECODE(MIN(" + valor + "), MAX(" + valor +
           "), 1, 0)"
           "   FROM KOVRA_VEN.PEDIDO P3"
           "   JOIN KOVRA_FIN.CLIENTE C3 ON C3.CODIGO_CLIENTE = P3.CODIGO_CLIENTE"
           "  WHERE P3.SEQUENCIAL_PEDIDO IN (SELECT N3.SEQUENCIAL_PEDIDO FROM KOVRA_MAT.NOTA_SAIDA N3"
           "                                  WHERE N3.SEQUENCIAL_PEDIDO IN " +
           lista + " AND " + situacao("N3") + "))";
}
} // namespace

std::vector<std::string> relatorioSql()
{
    // Only the shipment's invoices count: those issued or printed (situation G or I), never a
    // cancelled one. Every row carries the observations of all the document's orders, so that
    // no order's instruction is lost whichever row a form takes it from. The consignee and the destination are "DIVERSOS" on every row when the
    // shipment's orders have several, so that no page pairs one order's consignee with another's
    // destination.
    // The invoice lines are summed per order and product first; the order, product, company,
    // customer and shipping-list columns are joined to the sums, so that the grouping sorts
    // two numbers instead of every column of the row.
    // What is the document's and not the row's (the invoice numbers, whether the consignee and
    // the destination are one, the observations) are subqueries of no row, which each engine
    // computes once: joined to the rows, the server's planner, which cannot know how many orders
    // the session's list holds, took them for one row's and computed each again for every row.
    // The vehicle's description is joined by its key: KOVRA_FRO.DESCRICAO_EQUIPAMENTO, which
    // gives the same, would look it up again for every row. The boxes' validity dates are read
    // for the document's orders at once, their first and last per order and product joined to
    // the rows: a subquery per row had the server search the boxes of each row apart.
    const std::string lista = kListaPedidos;
    return {
        "SELECT /* relatorio do certificado */",
        "       X.SEQUENCIAL_PEDIDO,",
        "       X.SEQUENCIAL_PRODUTO,",
        "       NVL(PR.DESCRICAO_CERTIFICADO, PR.DESCRICAO) DESCRICAO,",
        "       PR.NATUREZA_VOLUME,",
        "       X.QUANTIDADE,",
        "       X.PESO,",
        "       (SELECT CASE WHEN MIN(N2.NOTA_SAIDA) = MAX(N2.NOTA_SAIDA)",
        "                    THEN TO_CHAR(MIN(N2.NOTA_SAIDA))",
        "                    ELSE TO_CHAR(MIN(N2.NOTA_SAIDA)) || ' a ' || TO_CHAR(MAX(N2.NOTA_SAIDA))",
        "               END",
        "          FROM KOVRA_MAT.NOTA_SAIDA N2",
        "         WHERE N2.SEQUENCIAL_PEDIDO IN " + lista,
        "           AND " + situacao("N2") + ") NOTAS,",
        "       DECODE(" + umSo("C3.RAZAO_SOCIAL") + ", 1, C.RAZAO_SOCIAL, 'DIVERSOS') CONSIGNATARIO,",
        "       DECODE(" + umSo("C3.CIDADE || ' - ' || C3.UF") + ", 1, C.CIDADE || ' - ' || C.UF, 'DIVERSOS') DESTINO,",
        "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE,",
        "       E.CIDADE,",
        "       E.RAZAO_SOCIAL REMETENTE,",
        "       E.RAZAO_SOCIAL EMBARCADOR,",
        "       X.MARCA,",
        "       E.ESTABELECIMENTO_ORIGEM,",
        "       NVL(PR.SIF, E.SIF) SIF,",
        "       E.SIF SIF_EMPRESA,",
        "       PR.ESPECIE_VOLUME EMBALAGEM,",
        "       X.QUANTIDADE NUMERO_VOLUMES,",
        "       R.PLACA_VEICULO PLACAS,",
        "       R.PLACA_VEICULO,",
        "       R.NUMERO_LACRE,",
        "       P.CODIGO_EMPRESA,",
        "       SUBSTR(EQ.DESCRICAO,1,100)||' PLACA: '||R.PLACA_VEICULO MEIO_TRANSPORTE,",
        "       TO_CHAR(R.DATA_SAIDA,'HH24:MI') HORA_LACRE,",
        "       " + observacoesDoDocumento() + " OBSERVACAO_CERTIFICADO,",
        "       X.DATA_EMISSAO,",
        "       E.SIF SIF_EMPRESA,",
        "       E.NOME_FANTASIA,",
        "       CASE WHEN V.MENOR IS NULL THEN NULL",
        "            WHEN V.MENOR = V.MAIOR THEN 'VALIDADE: ' || TO_CHAR(V.MENOR, 'DD/MM/YYYY')",
        "            ELSE 'VALIDADE: ' || TO_CHAR(V.MENOR, 'DD/MM/YYYY') || ' A ' || TO_CHAR(V.MAIOR, 'DD/MM/YYYY')",
        "       END PRODUCAO_VALIDADE_PRODUTO",
        "  FROM (SELECT N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO,",
        "               SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO,",
        "               MAX(N.MARCA) MARCA, MIN(N.DATA_EMISSAO) DATA_EMISSAO",
        "          FROM KOVRA_MAT.NOTA_SAIDA N",
        "          JOIN KOVRA_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
        "         WHERE N.SEQUENCIAL_PEDIDO IN " + lista,
        "           AND " + situacao("N"),
        "         GROUP BY N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO) X",
        "  JOIN KOVRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO",
        "  JOIN KOVRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = X.SEQUENCIAL_PEDIDO",
        "  JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
        "  LEFT JOIN KOVRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE",
        "  LEFT JOIN KOVRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO",
        "  LEFT JOIN KOVRA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO",
        "  LEFT JOIN (SELECT IP.SEQUENCIAL_PEDIDO, IP.SEQUENCIAL_PRODUTO,",
        "                    MIN(LE.DATA_VALIDADE) MENOR, MAX(LE.DATA_VALIDADE) MAIOR",
        "               FROM KOVRA_VEN.ITEM_PEDIDO IP",
        "               JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
        "               JOIN KOVRA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE",
        "              WHERE IP.SEQUENCIAL_PEDIDO IN " + lista,
        "              GROUP BY IP.SEQUENCIAL_PEDIDO, IP.SEQUENCIAL_PRODUTO) V",
        "    ON V.SEQUENCIAL_PEDIDO = X.SEQUENCIAL_PEDIDO AND V.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO",
        " ORDER BY X.SEQUENCIAL_PEDIDO, X.SEQUENCIAL_PRODUTO",
    };
}

namespace {

// The order list, key 0.
void preencheListaPedidos(const std::vector<std::int64_t>& pedidos, const std::shared_ptr<db::Session>& session)
{
    if (pedidos.empty())
        throw OperatorError("Nenhum pedido selecionado.");
    db::Query lista(session);
    lista.setSql({"DELETE KOVRA.CLAUSULA_IN WHERE CHAVE = :CHAVE"});
    lista.paramByName("CHAVE").setAsInteger(0);
    lista.execSql();
    // The orders written a batch per statement (one exchange with a server for a truck's orders),
    // each order a bind of its own.
    constexpr std::size_t kPorInstrucao = 64;
    const std::vector<std::int64_t> todos = [&] {
        const std::set<std::int64_t> unicos(pedidos.begin(), pedidos.end());
        return std::vector<std::int64_t>(unicos.begin(), unicos.end());
    }();
    for (std::size_t inicio = 0; inicio < todos.size(); inicio += kPorInstrucao) {
        const std::size_t fim = std::min(todos.size(), inicio + kPorInstrucao);
        std::string sql = "INSERT INTO KOVRA.CLAUSULA_IN ( CHAVE , NUMERO )";
        for (std::size_t k = inicio; k < fim; ++k)
            sql +=
                (k == inicio ? " SELECT 0, :P" : " UNION ALL SELECT 0, :P") + std::to_string(k - inicio) + " FROM DUAL";
        lista.setSql({sql});
        for (std::size_t k = inicio; k < fim; ++k)
            lista.paramByName("P" + std::to_string(k - inicio)).setAsInteger(todos[k]);
        lista.execSql();
    }
}

// The series of the document's valid invoices: the one series, or each of them in order joined
// by "/"; empty when the orders have none.
std::string seriesDasNotas(const std::shared_ptr<db::Session>& session)
{
    db::Query q(session);
    q.setSql({"SELECT DISTINCT N.SERIE FROM KOVRA_MAT.NOTA_SAIDA N",
              " WHERE N.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos), "   AND " + situacao("N"),
              "   AND N.SERIE IS NOT NULL", " ORDER BY N.SERIE"});
    q.open();
    std::string series;
    for (q.first(); !q.eof(); q.next())
        series += (series.empty() ? "" : "/") + q.fieldByName("SERIE").asString();
    return series;
}

// The departure of the shipping list as a time of day, to the minute; 0 when it has none.
double horaSaida(const std::shared_ptr<db::Session>& session, std::int64_t romaneio)
{
    db::Query q(session);
    q.setSql({"SELECT R.DATA_SAIDA FROM KOVRA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"});
    q.paramByName("SEQUENCIAL_ROMANEIO").setAsInteger(romaneio);
    q.open();
    if (q.isEmpty() || q.fieldByName("DATA_SAIDA").isNull())
        return 0.0;
    const double dia = q.fieldByName("DATA_SAIDA").asDateTime().days;
    const double minutos = std::floor((dia - std::floor(dia)) * 24.0 * 60.0 + 1e-6);
    return minutos / (24.0 * 60.0);
}

// The edits the host fills for the operator from the shipment: the invoices' series and the seal
// time (the shipping list's departure). A value the shipment does not give keeps the window's
// own; what the operator or --set gives afterwards wins.
void preencheEdicoes(TF_CertificadoInspecao& f, const std::shared_ptr<db::Session>& session,
                     const std::optional<std::int64_t>& romaneio)
{
    if (const std::string series = seriesDasNotas(session); !series.empty())
        f.edSerie.Text = series;
    if (romaneio)
        if (const double hora = horaSaida(session, *romaneio); hora != 0.0)
            f.AdrockDateTimeEdit3.Time = hora;
}

} // namespace

EdicoesDoEmbarque edicoesDoEmbarque(const std::vector<std::int64_t>& pedidos,
                                    const std::shared_ptr<db::Session>& session)
{
    EdicoesDoEmbarque e;
    if (pedidos.empty())
        return e;
    db::Transaction tx = session->startTransaction();
    preencheListaPedidos(pedidos, session);
    e.serie = seriesDasNotas(session);
    db::Query romaneio(session);
    romaneio.setSql({"SELECT MIN(P.SEQUENCIAL_ROMANEIO) ROMANEIO FROM KOVRA_VEN.PEDIDO P",
                     " WHERE P.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos)});
    romaneio.open();
    const double hora = romaneio.fieldByName("ROMANEIO").isNull()
                            ? 0.0
                            : horaSaida(session, romaneio.fieldByName("ROMANEIO").asInteger());
    if (hora != 0.0) {
        const int minutos = static_cast<int>(std::lround(hora * 24.0 * 60.0));
        char texto[32];
        std::snprintf(texto, sizeof texto, "%02d:%02d:00", (minutos / 60) % 24, minutos % 60);
        e.horaLacre = texto;
    }
    romaneio.close();
    tx.rollback();
    return e;
}

void preparaJanela(TF_CertificadoInspecao& f, const DocumentoCertificado& doc,
                   const std::shared_ptr<db::Session>& session)
{
    if (doc.pedidos.empty())
        throw OperatorError("Nenhum pedido selecionado.");
    for (db::Query* q : {&f.Q_Pedidos, &f.Q_Empresa, &f.Q_Verifica_Imprime_Dados, &f.Q_SIF, &f.Q_Relatorio})
        q->setSession(session);
    preencheListaPedidos(doc.pedidos, session);

    // The orders, their company and their shipping list. The observation a form reads from the
    // current order is the document's: those of all its orders.
    f.Q_Pedidos.setSql(
        {"SELECT P.SEQUENCIAL_PEDIDO, OB.OBSERVACOES OBSERVACAO_CERTIFICADO, P.CODIGO_EMPRESA,",
         "       P.SEQUENCIAL_ROMANEIO", "  FROM KOVRA_VEN.PEDIDO P", " CROSS JOIN " + observacoesDoDocumento() + " OB",
         " WHERE P.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos), " ORDER BY P.SEQUENCIAL_PEDIDO"});
    f.Q_Pedidos.open();
    if (f.Q_Pedidos.recordCount() !=
        static_cast<int>(std::set<std::int64_t>(doc.pedidos.begin(), doc.pedidos.end()).size()))
        throw OperatorError("Pedido não encontrado.");
    std::set<std::int64_t> empresas;
    std::set<std::optional<std::int64_t>> romaneios; // an order on no shipping list: none
    f.DBGrid2.SelectedRows.clear();
    for (f.Q_Pedidos.first(); !f.Q_Pedidos.eof(); f.Q_Pedidos.next()) {
        empresas.insert(f.Q_Pedidos.fieldByName("CODIGO_EMPRESA").asInteger());
        const db::Field& romaneio = f.Q_Pedidos.fieldByName("SEQUENCIAL_ROMANEIO");
        romaneios.insert(romaneio.isNull() ? std::nullopt : std::optional<std::int64_t>(romaneio.asInteger()));
        f.DBGrid2.SelectedRows.push_back(f.Q_Pedidos.bookmark());
    }
    if (empresas.size() != 1)
        throw OperatorError("Os pedidos selecionados são de empresas diferentes.");
    // One document covers one truck: its plates, seal and departure are one shipping list's.
    if (romaneios.size() != 1)
        throw OperatorError("Os pedidos selecionados são de romaneios diferentes.");
    f.Q_Pedidos.first();
    f.DBMemo1.Text = f.Q_Pedidos.fieldByName("OBSERVACAO_CERTIFICADO").asString();
    const std::int64_t empresa = *empresas.begin();
    const std::optional<std::int64_t> romaneio = *romaneios.begin();

    f.Q_Empresa.setSql({"SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.UF,", "       E.CIDADE || ' - ' || E.UF CIDADE,",
                        "       E.NOME_EMPRESA, E.RAMO_ATIVIDADE", "  FROM KOVRA_FIS.EMPRESA E",
                        " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    f.Q_Empresa.paramByName("CODIGO_EMPRESA").setAsInteger(empresa);
    f.Q_Empresa.open();

    f.Q_Verifica_Imprime_Dados.setSql({"SELECT IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA",
                                       "  FROM KOVRA_VEN.PARAMETROS", " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    f.Q_Verifica_Imprime_Dados.paramByName("CODIGO_EMPRESA").setAsInteger(empresa);
    f.Q_Verifica_Imprime_Dados.open();

    // The plants that produced the goods the document prints: the SIF each box of a printed row
    // (an order's product on a valid invoice) was produced under (else the SIF of its production
    // line's company, else of the box's company); the order's company for an order whose printed
    // rows have no box. A cancelled invoice's or a never invoiced product's boxes do not count.
    const std::string lista = kListaPedidos;
    f.Q_SIF.setSql(
        {"SELECT DISTINCT X.SIF",
         "  FROM (SELECT NVL(LE.CODIGO_SIF, TO_CHAR(NVL(EL.SIF, EC.SIF))) SIF",
         "          FROM KOVRA_VEN.ITEM_PEDIDO IP",
         "          JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
         "          JOIN KOVRA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE",
         "          LEFT JOIN KOVRA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO",
         "          LEFT JOIN KOVRA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = LP.CODIGO_EMPRESA",
         "          LEFT JOIN KOVRA_FIS.EMPRESA EC ON EC.CODIGO_EMPRESA = LE.CODIGO_EMPRESA",
         "         WHERE IP.SEQUENCIAL_PEDIDO IN " + lista,
         "           AND " + itemPedidoNotaValida("IP.SEQUENCIAL_ITEM_PEDIDO"),
         "        UNION",
         "        SELECT TO_CHAR(E.SIF)",
         "          FROM KOVRA_VEN.PEDIDO P",
         "          JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
         "         WHERE P.SEQUENCIAL_PEDIDO IN " + lista,
         "           AND EXISTS (SELECT 1 FROM KOVRA_MAT.NOTA_SAIDA N6",
         "                        WHERE N6.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND " + situacao("N6") + ")",
         "           AND NOT EXISTS (SELECT 1",
         "                             FROM KOVRA_VEN.ITEM_PEDIDO IP2",
         "                             JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL2",
         "                               ON IPL2.SEQUENCIAL_ITEM_PEDIDO = IP2.SEQUENCIAL_ITEM_PEDIDO",
         "                             JOIN KOVRA_PCP.LOTE_ENTRADA LE2",
         "                               ON LE2.ID_ITEM_PEDIDO_LOTE = IPL2.ID_ITEM_PEDIDO_LOTE",
         "                            WHERE IP2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO",
         "                              AND " + itemNotaValida("IP2.SEQUENCIAL_PEDIDO", "IP2.SEQUENCIAL_PRODUTO") +
             ")) X",
         " WHERE X.SIF IS NOT NULL",
         " ORDER BY X.SIF"});
    f.Q_SIF.open();

    f.Q_Relatorio.setSql(relatorioSql());
    f.Q_Relatorio.open();

    // Reference consignee and destination: those of the first row; the window decides anew for
    // every document whether they vary.
    f.Q_Relatorio.first();
    f.vConsignatarioReferencia = f.Q_Relatorio.isEmpty() ? "" : f.Q_Relatorio.fieldByName("CONSIGNATARIO").asString();
    f.vDestinoReferencia = f.Q_Relatorio.isEmpty() ? "" : f.Q_Relatorio.fieldByName("DESTINO").asString();
    f.vDiversos = false;
    f.vDiversosVerificado = false;
    f.vQuantidadeRegistros = f.Q_Relatorio.recordCount();
    f.vNumeroDocumento = doc.numeroDocumento;
    f.AdrockRadioGroup1.ItemIndex = doc.guia ? 0 : 1;
    f.vTotalPeso = f.vTotalQuantidade = 0.0;
    if (!f.Q_Relatorio.isEmpty()) {
        const db::Field& peso = f.Q_Relatorio.fieldByName("PESO");
        const db::Field& quantidade = f.Q_Relatorio.fieldByName("QUANTIDADE");
        for (f.Q_Relatorio.first(); !f.Q_Relatorio.eof(); f.Q_Relatorio.next()) {
            f.vTotalPeso += peso.asFloat();
            f.vTotalQuantidade += quantidade.asFloat();
        }
    }
    f.Q_Relatorio.first();

    preencheEdicoes(f, session, romaneio);
    (doc.relatorio == 2 ? f.RDprint2 : f.RDprint1).Abrir();
}

void preparaJanelaAvulsa(TF_CertificadoInspecaoAvulsa& f, const DocumentoCertificado& doc,
                         const std::shared_ptr<db::Session>& session)
{
    for (db::Query* q : {&f.Q_Certificado_Avulsa, &f.Q_Empresa})
        q->setSession(session);
    preencheListaPedidos(doc.pedidos, session);

    // The typed items: one per invoice line of the orders, in this session only.
    db::Query itens(session);
    itens.setSql({"DELETE FROM KOVRA_VEN.TEMP_CERTIFICADO_AVULSA"});
    itens.execSql();
    itens.setSql(
        {"INSERT INTO KOVRA_VEN.TEMP_CERTIFICADO_AVULSA",
         "       (ID_TEMP_CERTIFICADO_AVULSA, SEQUENCIAL_PRODUTO, PESO, VOLUME, NATUREZA, DESCRICAO)",
         "SELECT ROW_NUMBER() OVER (ORDER BY N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO, N.SEQUENCIAL_NOTA_SAIDA),",
         "       I.SEQUENCIAL_PRODUTO, I.PESO, I.QUANTIDADE, PR.NATUREZA_VOLUME,",
         "       NVL(PR.DESCRICAO_CERTIFICADO, PR.DESCRICAO)", "  FROM KOVRA_MAT.NOTA_SAIDA N",
         "  JOIN KOVRA_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
         "  JOIN KOVRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO",
         " WHERE N.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = :CHAVE)",
         "   AND " + situacao("N")});
    itens.paramByName("CHAVE").setAsInteger(0);
    itens.execSql();
    f.Q_Certificado_Avulsa.setSql({"SELECT DESCRICAO, PESO, VOLUME, NATUREZA",
                                   "  FROM KOVRA_VEN.TEMP_CERTIFICADO_AVULSA", " ORDER BY ID_TEMP_CERTIFICADO_AVULSA"});
    f.Q_Certificado_Avulsa.open();

    f.Q_Empresa.setSql(
        {"SELECT E.CODIGO_EMPRESA, E.CIDADE || ' - ' || E.UF DESCRICAO_CIDADE", "  FROM KOVRA_FIS.EMPRESA E",
         " WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KOVRA_VEN.PEDIDO P",
         "                             WHERE P.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos) + ")"});
    f.Q_Empresa.open();
    if (f.Q_Empresa.isEmpty())
        throw OperatorError("Pedido não encontrado.");
    if (f.Q_Empresa.recordCount() > 1)
        throw OperatorError("Os pedidos selecionados são de empresas diferentes.");
    db::Query romaneios(session);
    romaneios.setSql({"SELECT COUNT(DISTINCT NVL(P.SEQUENCIAL_ROMANEIO, -1)) ROMANEIOS FROM KOVRA_VEN.PEDIDO P",
                      " WHERE P.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos)});
    romaneios.open();
    if (romaneios.fieldByName("ROMANEIOS").asInteger() > 1)
        throw OperatorError("Os pedidos selecionados são de romaneios diferentes.");
    romaneios.close();
    if (const std::string series = seriesDasNotas(session); !series.empty())
        f.Edit9.Text = series;

    // The edits start from the shipment's first report row; an empty value keeps the window's own.
    db::Query r(session);
    r.setSql(relatorioSql());
    r.open();
    if (!r.isEmpty()) {
        auto poe = [&](printing::Edit& edit, const std::string& valor) {
            if (!valor.empty())
                edit.Text = valor;
        };
        auto campo = [&](const char* nome) { return r.fieldByName(nome).asString(); };
        poe(f.Edit8, campo("NOTAS"));
        poe(f.Edit12, campo("PONTO_EMBARQUE"));
        poe(f.Edit13, campo("REMETENTE"));
        poe(f.Edit2, campo("CONSIGNATARIO"));
        const std::string origem = campo("ESTABELECIMENTO_ORIGEM");
        poe(f.Edit14, !origem.empty() ? origem : "S.I.F " + campo("SIF"));
        poe(f.Edit15, campo("EMBARCADOR"));
        if (!campo("PLACA_VEICULO").empty())
            f.Edit3.Text += campo("PLACA_VEICULO");
        poe(f.Edit4, campo("DESTINO"));
        if (!campo("HORA_LACRE").empty())
            f.Edit5.Text = campo("HORA_LACRE") + ":00";
        poe(f.Edit6, campo("NUMERO_LACRE"));
    }
    r.close();
    f.RDprint1.Abrir();
}

// ---------------------------------------------------------------------------------------------
// Print profiles

namespace {

using textprint::Fonte;
using textprint::Lpp;

// RDprint1 at the design's 17 characters to the inch, wide enough for every start column of the
// forms (the years at 150, Nuvrale's at 154).
constexpr int kLinhas1 = 44, kColunas1 = 155;
// RDprint2 for the second-report forms, whose columns reach 132: 17 cpi instead of the design's 10.
constexpr int kLinhas2 = 50, kColunas2 = 136;

constexpr PerfilImpressao r1(const char* exportacao, bool guia, bool avulsa = false)
{
    return {exportacao, avulsa, 1, kLinhas1, kColunas1, Lpp::Seis, Fonte::S17cpp, guia};
}
constexpr PerfilImpressao r2(const char* exportacao, bool guia)
{
    return {exportacao, false, 2, kLinhas2, kColunas2, Lpp::Seis, Fonte::S17cpp, guia};
}
constexpr bool C = false, G = true;

} // namespace

const std::vector<PerfilImpressao>& perfisImpressao()
{
    static const std::vector<PerfilImpressao> perfis = {
        r1("ex_impressao_certificado_sanitario_avulso_velmora", C, true),
        r2("ex_impressao_certificado_sanitario_traskel", C),
        r2("ex_impressao_certificado_sanitario_pindoro", C),
        r2("ex_impressao_certificado_sanitario_velmora", C),
        r1("ex_impressao_certificado_sanitario_kestoval", C),
        r1("ex_impressao_certificado_sanitario_marunde", C),
        r1("ex_impressao_certificado_sanitario_marunde_ferlisco", C),
        r1("ex_impressao_certificado_sanitario_marunde_dravana", C),
        r1("ex_ImpressaoCertificadoSanitarioMarundeSolmaro", C),
        r1("ex_impressao_certificado_sanitario_mirvaldo", C),
        r2("ex_impressao_certificado_sanitario_mirvaldo_bexlund", C),
        r1("ex_impressao_certificado_sanitario_lumbrac", C),
        r1("ex_impressao_certificado_sanitario_nuvrale", C),
        r1("ex_impressao_certificado_sanitario_jastrel", C),
        r1("ex_impressao_certificado_sanitario_tilbaro", C),
        r1("ex_impressao_certificado_sanitario_grenvik", C),
        r1("ex_impressao_certificado_sanitario_ruskard", C),
        r1("ex_impressao_certificado_sanitario_stelvane", C),
        r1("ex_impressao_guia_transito_avulso_velmora", G, true),
        r2("ex_impressao_guia_transito_traskel", G),
        r2("ex_impressao_guia_transito_pindoro", G),
        r1("ex_impressao_guia_transito_holvera", G),
        r2("ex_impressao_guia_transito_zambrel", G),
        r1("ex_ImpressaoGuiaTransitoKestoval", G),
        r2("ex_impressao_guia_transito_pravela", G),
        r1("ex_impressao_guia_transito_marunde", G),
        r1("ex_impressao_guia_transito_marunde_ferlisco", G),
        r1("ex_ImpressaoGuiaTransitoMarundeSolmaro", G),
        r2("ex_impressao_guia_transito_ostrenz", G),
        r2("ex_impressao_guia_transito_mirvaldo", G),
        r2("ex_impressao_guia_transito_mirvaldo_bexlund", G),
        r1("ex_ImpressaoGuiaTransitoQuillam", G),
        r1("ex_impressao_guia_transito_quillam_corvath", G),
        r1("ex_impressao_guia_transito_solmaro", G),
        r1("ex_impressao_guia_transito_jastrel", G),
        r1("ex_impressao_guia_transito_grenvik", G),
        r1("ex_impressao_guia_transito_ruskard", G),
        r1("ex_impressao_guia_transito_stelvane", G),
    };
    return perfis;
}

const PerfilImpressao* perfilImpressao(const std::string& exportacao)
{
    for (const auto& p : perfisImpressao())
        if (exportacao == p.exportacao)
            return &p;
    return nullptr;
}

void aplicaPerfil(TF_CertificadoInspecao& f, const PerfilImpressao& perfil)
{
    printing::ConfiguraFormulario(f.RDprint1, 44, 136, Fonte::S17cpp);
    printing::ConfiguraFormulario(f.RDprint2, 50, 92, Fonte::S10cpp);
    textprint::TextReport& r = perfil.relatorio == 2 ? f.RDprint2 : f.RDprint1;
    r.TamanhoQteLinhas = perfil.linhas;
    r.TamanhoQteColunas = perfil.colunas;
    r.TamanhoQteLPP = perfil.lpp;
    r.FonteTamanhoPadrao = perfil.fonte;
}

void aplicaPerfil(TF_CertificadoInspecaoAvulsa& f, const PerfilImpressao& perfil)
{
    printing::ConfiguraFormulario(f.RDprint1, perfil.linhas, perfil.colunas, perfil.fonte);
    f.RDprint1.TamanhoQteLPP = perfil.lpp;
}

void configuraJanelaHost(TF_CertificadoInspecao& f)
{
    f.Memo1.WrapWidth = 72;
    f.edVias.Text = "3";
}

// ---------------------------------------------------------------------------------------------
// Window members set from the command line

namespace {

using Ajuste = std::function<void(TF_CertificadoInspecao&)>;
using Leitor = std::function<Ajuste(const std::string& nome, const std::string& valor)>;

[[noreturn]] void valorInvalido(const std::string& nome, const std::string& valor, const char* esperado)
{
    throw OperatorError("invalid value '" + valor + "' for " + nome + " (" + esperado + ")");
}

std::int32_t inteiro(const std::string& nome, const std::string& valor, std::int64_t minimo, std::int64_t maximo)
{
    std::size_t usados = 0;
    long long v = 0;
    try {
        v = std::stoll(valor, &usados);
    } catch (...) {
        usados = 0;
    }
    if (valor.empty() || usados != valor.size() || v < minimo || v > maximo)
        valorInvalido(nome, valor,
                      ("a whole number from " + std::to_string(minimo) + " to " + std::to_string(maximo)).c_str());
    return static_cast<std::int32_t>(v);
}

// Two digits each, "hh:mm:ss" or "dd/mm/yyyy" split at sep; nothing when the form does not match.
std::optional<std::vector<int>> campos(const std::string& valor, char sep, const std::vector<std::size_t>& larguras)
{
    std::vector<int> out;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < larguras.size(); ++k) {
        if (k > 0) {
            if (pos >= valor.size() || valor[pos] != sep)
                return std::nullopt;
            ++pos;
        }
        if (pos + larguras[k] > valor.size())
            return std::nullopt;
        int n = 0;
        for (std::size_t i = 0; i < larguras[k]; ++i) {
            const char c = valor[pos + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        out.push_back(n);
        pos += larguras[k];
    }
    if (pos != valor.size())
        return std::nullopt;
    return out;
}

Leitor texto(printing::Edit TF_CertificadoInspecao::*membro)
{
    return [membro](const std::string&, const std::string& v) -> Ajuste {
        return [membro, v](TF_CertificadoInspecao& f) { (f.*membro).Text = v; };
    };
}

Leitor caixa(printing::CheckBox TF_CertificadoInspecao::*membro)
{
    return [membro](const std::string& nome, const std::string& v) -> Ajuste {
        if (v != "0" && v != "1")
            valorInvalido(nome, v, "0 or 1");
        const bool marcado = v == "1";
        return [membro, marcado](TF_CertificadoInspecao& f) { (f.*membro).Checked = marcado; };
    };
}

Leitor numero(std::int32_t TF_CertificadoInspecao::*membro, std::int64_t minimo, std::int64_t maximo)
{
    return [=](const std::string& nome, const std::string& v) -> Ajuste {
        const std::int32_t n = inteiro(nome, v, minimo, maximo);
        return [membro, n](TF_CertificadoInspecao& f) { f.*membro = n; };
    };
}

const std::map<std::string, Leitor>& leitores()
{
    using T = TF_CertificadoInspecao;
    static const std::map<std::string, Leitor> m = {
        {"edSerie", texto(&T::edSerie)},
        {"edGrau1", texto(&T::edGrau1)},
        {"edGrau2", texto(&T::edGrau2)},
        {"edit_notas", texto(&T::edit_notas)},
        {"edit_consignatario", texto(&T::edit_consignatario)},
        {"edit_destino", texto(&T::edit_destino)},
        {"edtPontoEmbarque", texto(&T::edtPontoEmbarque)},
        {"edtMarca", texto(&T::edtMarca)},
        {"edtEstabelecimentoOrigem", texto(&T::edtEstabelecimentoOrigem)},
        {"edtRemetente", texto(&T::edtRemetente)},
        {"edtEmbarcador", texto(&T::edtEmbarcador)},
        {"EdtSIF", texto(&T::EdtSIF)},
        {"edObsGeral", texto(&T::edObsGeral)},
        {"edit_embarcador", texto(&T::edit_embarcador)},
        {"edit_remetente", texto(&T::edit_remetente)},
        {"CheckBox1", caixa(&T::CheckBox1)},
        {"CheckBox2", caixa(&T::CheckBox2)},
        {"vColuna", numero(&T::vColuna, -999, 999)},
        {"vLayoutAlternativo", numero(&T::vLayoutAlternativo, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max())},
        {"AdrockRadioGroup1",
         [](const std::string& nome, const std::string& v) -> Ajuste {
             const int i = inteiro(nome, v, 0, 2);
             return [i](T& f) { f.AdrockRadioGroup1.ItemIndex = i; };
         }},
        {"edVias",
         [](const std::string& nome, const std::string& v) -> Ajuste {
             inteiro(nome, v, 0, 99);
             return [v](T& f) { f.edVias.Text = v; };
         }},
        {"Memo1",
         [](const std::string&, const std::string& v) -> Ajuste {
             // "\n" stands for a line break typed into the memo.
             std::string t;
             for (std::size_t i = 0; i < v.size(); ++i) {
                 if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
                     t += "\r\n";
                     ++i;
                 } else {
                     t += v[i];
                 }
             }
             return [t](T& f) { f.Memo1.Text = t; };
         }},
        {"edit_data_emissao",
         [](const std::string& nome, const std::string& v) -> Ajuste {
             double dia = 0.0;
             if (!v.empty()) {
                 const auto c = campos(v, '/', {2, 2, 4});
                 if (!c || !db::isValidDate((*c)[2], (*c)[1], (*c)[0]))
                     valorInvalido(nome, v, "a date dd/mm/yyyy, or empty");
                 dia = db::encodeDate((*c)[2], (*c)[1], (*c)[0]);
             }
             return [dia](T& f) { f.edit_data_emissao.Date = dia; };
         }},
        {"AdrockDateTimeEdit3",
         [](const std::string& nome, const std::string& v) -> Ajuste {
             const auto c = campos(v, ':', {2, 2, 2});
             if (!c || (*c)[0] > 23 || (*c)[1] > 59 || (*c)[2] > 59)
                 valorInvalido(nome, v, "a time hh:mm:ss");
             const double hora = ((*c)[0] * 3600 + (*c)[1] * 60 + (*c)[2]) / 86400.0;
             return [hora](T& f) { f.AdrockDateTimeEdit3.Time = hora; };
         }},
    };
    return m;
}

} // namespace

std::function<void(TF_CertificadoInspecao&)> leAjusteJanela(const std::string& nomeValor)
{
    const auto igual = nomeValor.find('=');
    if (igual == std::string::npos || igual == 0)
        throw OperatorError("--set needs NAME=VALUE, not '" + nomeValor + "'");
    const std::string nome = nomeValor.substr(0, igual);
    const auto it = leitores().find(nome);
    if (it == leitores().end())
        throw OperatorError("the certificate window has no member '" + nome + "' to set");
    return it->second(nome, nomeValor.substr(igual + 1));
}

std::function<void(TF_CertificadoInspecaoAvulsa&)> leAjusteJanelaAvulsa(const std::string& nomeValor)
{
    const auto igual = nomeValor.find('=');
    if (igual == std::string::npos || igual == 0)
        throw OperatorError("--set needs NAME=VALUE, not '" + nomeValor + "'");
    const std::string nome = nomeValor.substr(0, igual);
    const std::string valor = nomeValor.substr(igual + 1);
    using A = TF_CertificadoInspecaoAvulsa;
    static const std::map<std::string, printing::Edit A::*> edicoes = {
        {"Edit2", &A::Edit2},   {"Edit3", &A::Edit3},   {"Edit4", &A::Edit4},   {"Edit5", &A::Edit5},
        {"Edit6", &A::Edit6},   {"Edit7", &A::Edit7},   {"Edit8", &A::Edit8},   {"Edit9", &A::Edit9},
        {"Edit10", &A::Edit10}, {"Edit11", &A::Edit11}, {"Edit12", &A::Edit12}, {"Edit13", &A::Edit13},
        {"Edit14", &A::Edit14}, {"Edit15", &A::Edit15}};
    if (const auto it = edicoes.find(nome); it != edicoes.end()) {
        const auto membro = it->second;
        return [membro, valor](A& f) { (f.*membro).Text = valor; };
    }
    if (nome == "Memo1") {
        // The same text as the certificate window's memo takes ("\n" a line break).
        TF_CertificadoInspecao modelo;
        leAjusteJanela(nomeValor)(modelo);
        const std::string texto = modelo.Memo1.Text;
        return [texto](A& f) { f.Memo1.Text = texto; };
    }
    throw OperatorError("the stand-alone certificate window has no member '" + nome + "' to set");
}

std::vector<std::string> membrosAjustaveis()
{
    std::vector<std::string> nomes;
    for (const auto& [nome, leitor] : leitores())
        nomes.push_back(nome);
    return nomes;
}

void registraBlocosMarcacaoLotes(sqlite::RoutineRegistry& registry)
{
    for (bool porLinha : {true, false}) {
        const std::string texto = junta(printing::BlocoMarcacaoLotes(porLinha));
        if (!registry.findBlock(texto))
            registry.addBlock(
                texto, [porLinha](sqlite::RoutineContext& ctx) { marcaLotes(ctx, porLinha); }, true);
    }
    registraLinhasMarcacao(registry);
    const std::string linhas = junta(printing::BlocoMarcacaoLotesLinhas());
    if (!registry.findBlock(linhas))
        registry.addBlock(linhas, marcaLotesLinhas, true);
}

void registraBlocosMarcacaoLotes(db::Connection& connection)
{
    // The embedded engine runs the blocks in C++, the server as the plant's functions.
    plantdb::addPlantBlock(
        connection, junta(printing::BlocoMarcacaoLotes(true)),
        [](sqlite::RoutineContext& ctx) { marcaLotes(ctx, true); },
        "SELECT KOVRA_PCP.BLOCO_MARCA_LOTES_LINHA(:TIPO_DOCUMENTO, :NUMERO_DOCUMENTO, :SEQUENCIAL_PEDIDO, "
        ":SEQUENCIAL_PRODUTO) FROM DUAL");
    plantdb::addPlantBlock(
        connection, junta(printing::BlocoMarcacaoLotes(false)),
        [](sqlite::RoutineContext& ctx) { marcaLotes(ctx, false); },
        "SELECT KOVRA_PCP.BLOCO_MARCA_LOTES_SELECAO(:TIPO_DOCUMENTO, :NUMERO_DOCUMENTO) FROM DUAL");
    plantdb::addPlantTableFunction(connection, kLinhasMarcacao, {"SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO"}, {"LINHAS"},
                                   linhasMarcacao);
    plantdb::addPlantBlock(connection, junta(printing::BlocoMarcacaoLotesLinhas()), marcaLotesLinhas,
                           "SELECT KOVRA_PCP.BLOCO_MARCA_LOTES_LINHAS(:TIPO_DOCUMENTO, :NUMERO_DOCUMENTO, :LINHAS)"
                           " FROM DUAL");
}

} // namespace kovra::host
