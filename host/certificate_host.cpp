#include "certificate_host.h"

#include "platform/db/errors.h"
#include "platform/sqlite/routines.h"
#include "printing/lot_marking_block.h"

#include <set>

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

// The block's loop as one statement: every box the block's selection finds gets the document's
// kind and number (one UPDATE over the selection instead of one per box).
void marcaLotes(sqlite::RoutineContext& ctx, bool porLinha)
{
    std::string sql =
        "UPDATE KOVRA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO, NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO"
        " WHERE ID_LOTE_ENTRADA IN ("
        "SELECT LE.ID_LOTE_ENTRADA"
        "  FROM KOVRA_FIS.EMPRESA E"
        "  JOIN KOVRA_VEN.PEDIDO P ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO IP ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
        "  JOIN KOVRA_PCP.LOTE_ENTRADA LE ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE"
        " WHERE TO_CHAR(E.SIF) = LE.CODIGO_SIF";
    db::Params p = {{"TIPO_DOCUMENTO", ctx.param("TIPO_DOCUMENTO")}, {"NUMERO_DOCUMENTO", ctx.param("NUMERO_DOCUMENTO")}};
    if (porLinha) {
        sql += " AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)";
        p.emplace_back("SEQUENCIAL_PEDIDO", ctx.param("SEQUENCIAL_PEDIDO"));
        p.emplace_back("SEQUENCIAL_PRODUTO", ctx.param("SEQUENCIAL_PRODUTO"));
    } else {
        sql += " AND IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0))";
    }
    ctx.execute(sql, p);
}

} // namespace

std::vector<std::string> relatorioSql()
{
    // The invoice lines are summed per order and product first; the order, product, company,
    // customer and shipping-list columns are joined to the sums, so that the grouping sorts
    // two numbers instead of every column of the row.
    const std::string lista = kListaPedidos;
    return {
        "SELECT /* relatorio do certificado */",
        "       X.SEQUENCIAL_PEDIDO,",
        "       X.SEQUENCIAL_PRODUTO,",
        "       NVL(PR.DESCRICAO_CERTIFICADO, PR.DESCRICAO) DESCRICAO,",
        "       PR.NATUREZA_VOLUME,",
        "       X.QUANTIDADE,",
        "       X.PESO,",
        "       NT.NOTAS,",
        "       C.RAZAO_SOCIAL CONSIGNATARIO,",
        "       C.CIDADE || ' - ' || C.UF DESTINO,",
        "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE,",
        "       E.CIDADE,",
        "       E.RAZAO_SOCIAL REMETENTE,",
        "       E.RAZAO_SOCIAL EMBARCADOR,",
        "       X.MARCA,",
        "       E.ESTABELECIMENTO_ORIGEM,",
        "       NVL(PR.SIF, E.SIF) SIF,",
        "       R.PLACA_VEICULO PLACAS,",
        "       R.PLACA_VEICULO,",
        "       R.NUMERO_LACRE,",
        "       P.OBSERVACAO_CERTIFICADO,",
        "       X.DATA_EMISSAO",
        "  FROM (SELECT N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO,",
        "               SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO,",
        "               MAX(N.MARCA) MARCA, MIN(N.DATA_EMISSAO) DATA_EMISSAO",
        "          FROM KOVRA_MAT.NOTA_SAIDA N",
        "          JOIN KOVRA_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
        "         WHERE N.SEQUENCIAL_PEDIDO IN " + lista,
        "         GROUP BY N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO) X",
        "  JOIN KOVRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO",
        "  JOIN KOVRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = X.SEQUENCIAL_PEDIDO",
        "  JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
        "  LEFT JOIN KOVRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE",
        "  LEFT JOIN KOVRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO",
        "  CROSS JOIN (SELECT CASE WHEN MIN(N2.NOTA_SAIDA) = MAX(N2.NOTA_SAIDA)",
        "                          THEN TO_CHAR(MIN(N2.NOTA_SAIDA))",
        "                          ELSE TO_CHAR(MIN(N2.NOTA_SAIDA)) || ' a ' || TO_CHAR(MAX(N2.NOTA_SAIDA))",
        "                     END NOTAS",
        "                FROM KOVRA_MAT.NOTA_SAIDA N2",
        "               WHERE N2.SEQUENCIAL_PEDIDO IN " + lista + ") NT",
        " ORDER BY X.SEQUENCIAL_PEDIDO, X.SEQUENCIAL_PRODUTO",
    };
}

void preparaJanela(TF_CertificadoInspecao& f, const DocumentoCertificado& doc)
{
    if (doc.pedidos.empty())
        throw OperatorError("Nenhum pedido selecionado.");

    // The order list, key 0.
    db::Query lista("Data_Base");
    lista.setSql({"DELETE KOVRA.CLAUSULA_IN WHERE CHAVE = :CHAVE"});
    lista.paramByName("CHAVE").setAsInteger(0);
    lista.execSql();
    lista.setSql({"INSERT INTO KOVRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"});
    for (auto pedido : std::set<std::int64_t>(doc.pedidos.begin(), doc.pedidos.end())) {
        lista.paramByName("CHAVE").setAsInteger(0);
        lista.paramByName("DADOS").setAsInteger(pedido);
        lista.execSql();
    }

    // The orders and their company.
    f.Q_Pedidos.setSql({"SELECT P.SEQUENCIAL_PEDIDO, P.OBSERVACAO_CERTIFICADO, P.CODIGO_EMPRESA",
                        "  FROM KOVRA_VEN.PEDIDO P",
                        " WHERE P.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos),
                        " ORDER BY P.SEQUENCIAL_PEDIDO"});
    f.Q_Pedidos.open();
    if (f.Q_Pedidos.recordCount() != static_cast<int>(std::set<std::int64_t>(doc.pedidos.begin(), doc.pedidos.end()).size()))
        throw OperatorError("Pedido não encontrado.");
    std::set<std::int64_t> empresas;
    f.DBGrid2.SelectedRows.clear();
    for (f.Q_Pedidos.first(); !f.Q_Pedidos.eof(); f.Q_Pedidos.next()) {
        empresas.insert(f.Q_Pedidos.fieldByName("CODIGO_EMPRESA").asInteger());
        f.DBGrid2.SelectedRows.push_back(f.Q_Pedidos.bookmark());
    }
    if (empresas.size() != 1)
        throw OperatorError("Os pedidos selecionados são de empresas diferentes.");
    f.Q_Pedidos.first();
    f.DBMemo1.Text = f.Q_Pedidos.fieldByName("OBSERVACAO_CERTIFICADO").asString();
    const std::int64_t empresa = *empresas.begin();

    f.Q_Empresa.setSql({"SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.UF,",
                        "       E.CIDADE || ' - ' || E.UF CIDADE,",
                        "       E.NOME_EMPRESA, E.RAMO_ATIVIDADE",
                        "  FROM KOVRA_FIS.EMPRESA E",
                        " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    f.Q_Empresa.paramByName("CODIGO_EMPRESA").setAsInteger(empresa);
    f.Q_Empresa.open();

    f.Q_Verifica_Imprime_Dados.setSql({"SELECT IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA",
                                       "  FROM KOVRA_VEN.PARAMETROS",
                                       " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    f.Q_Verifica_Imprime_Dados.paramByName("CODIGO_EMPRESA").setAsInteger(empresa);
    f.Q_Verifica_Imprime_Dados.open();

    f.Q_SIF.setSql({"SELECT DISTINCT E.SIF",
                    "  FROM KOVRA_VEN.PEDIDO P",
                    "  JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
                    " WHERE P.SEQUENCIAL_PEDIDO IN " + std::string(kListaPedidos)});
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

    f.RDprint1.Abrir();
}

void registraBlocosMarcacaoLotes(sqlite::RoutineRegistry& registry)
{
    for (bool porLinha : {true, false}) {
        const std::string texto = junta(printing::BlocoMarcacaoLotes(porLinha));
        if (!registry.findBlock(texto))
            registry.addBlock(texto, [porLinha](sqlite::RoutineContext& ctx) { marcaLotes(ctx, porLinha); });
    }
}

} // namespace kovra::host
