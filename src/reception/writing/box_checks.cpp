/*
 * Tests a scanned or typed box against the reception's window fields and database rows, leaving
 * display to the caller. A check answers with a CheckOutcome whose default lets the box through;
 * recusa and erro build the two kinds of refusal. ValidaCaixaConsistencia relies on the numbering
 * of indiceFormaEntrada and, for one reception type, has GeraConsistenciaArmazenagem build the
 * rows its query reads. LeCaixasPallet and VinculaTagItemRecepcao act instead of checking: one
 * feeds a pallet's boxes to a callback, the other ties a tag to a written item.
 */
#include "reception/writing/box_checks.h"
#include "devices/rfid/U_RFID.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/text/text.h"

#include <cstdio>
#include <iterator>

namespace kovra::reception {

// An id with no row counts as not closed. ItemWriter::abreEscrita calls this right after its
// locking UPDATE, and the answer holds only while that transaction stays open.
bool RecepcaoEncerradaNoBanco(db::Session& sessao, double idRecepcao)
{
    const auto rs = sessao.execute("SELECT DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO\n"
                                   " WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO",
                                   {{"ID_RECEPCAO_PRODUTO", idRecepcao}});
    return !rs.rows.empty() && !rs.rows[0][0].isNull();
}

// Compares the values the record first read (oldValue) with a fresh SELECT, so pending edits do
// not count. A closing date read as null and now filled in the table gives true; a missing key or
// a vanished row gives false.
bool EncerramentoAlteradoNoBanco(db::Query& registro)
{
    // The position in this list is also the column position in the SELECT below, because the loop
    // uses i for both. Reordering one alone would compare different stamps.
    static const std::pair<const char*, const char*> kCarimbos[] = {
        {"Data Encerramento", "DATA_ENCERRAMENTO"},
        {"Usuário Encerramento", "USUARIO_ENCERRAMENTO"},
        {"Data Desfaz Encerramento", "DATA_DESFAZ_ENCERRAMENTO"},
        {"Usuario Desfaz Encerramento", "USUARIO_DESFAZ_ENCERRAMENTO"},
    };
    const db::Field* id = registro.findField("ID_RECEPCAO_PRODUTO");
    const auto chave = id ? id->oldValue().number() : std::nullopt;
    if (!chave)
        return false;
    auto rs = db::Session::byAlias(db::kDataBase)
                  ->execute("SELECT /*PRG #314*/ DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO, DATA_DESFAZ_ENCERRAMENTO,"
                            " USUARIO_DESFAZ_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO"
                            " WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO",
                            {{"ID_RECEPCAO_PRODUTO", *chave}});
    if (rs.rows.empty())
        return false;
    for (std::size_t i = 0; i < std::size(kCarimbos); ++i) {
        const db::Field* f = registro.findField(kCarimbos[i].first);
        if (!f)
            continue; // a record that does not read a stamp does not write it either
        const db::Value lido = f->oldValue();
        const db::Value& gravado = rs.rows[0][i];
        if (lido.isNull() != gravado.isNull())
            return true;
        if (!lido.isNull() && db::valueToString(lido) != db::valueToString(gravado))
            return true;
    }
    return false;
}

// Text is trimmed before parsing: " 12 " gives 12 and "abc" gives seNulo. The isText test must
// precede std::get, which throws when the variant holds another type.
double numeroValor(const db::Value& v, double seNulo)
{
    if (auto n = v.number())
        return *n;
    if (v.isText())
        if (auto n = db::parseFloat(text::trim(std::get<std::string>(v.storage()))))
            return *n;
    return seNulo;
}

namespace {

double numero(const db::Value& v, double seNulo = 0) { return numeroValor(v, seNulo); }

CheckOutcome recusa(const std::string& mensagem, int fonte)
{
    CheckOutcome c;
    c.ok = false;
    c.mensagem = mensagem;
    c.fonte = fonte;
    return c;
}

CheckOutcome erro(const std::string& mensagem)
{
    CheckOutcome c;
    c.ok = false;
    c.erro = true;
    c.mensagem = mensagem;
    return c;
}

} // namespace

int indiceFormaEntrada(const std::string& formaEntrada)
{
    // The order is a contract: ValidaCaixaConsistencia tests the bare positions 1, 2 and 3. Case
    // and outer blanks are ignored, so " m " gives 2; an empty or unknown text gives -1.
    static const char* const formas[] = {"L", "B", "M", "P", "A"};
    const std::string f = text::upperAscii(text::trim(formaEntrada));
    for (int i = 0; i < 5; ++i)
        if (f == formas[i])
            return i;
    return -1;
}

// The cut is made before blanks are trimmed. With country 5860, "000123456" becomes "0123456" and
// then 123456; texts of seven characters or fewer stay whole.
double RetornaNumeroDocumento(const ReceptionContext& contexto, const std::string& documento)
{
    std::string t = documento;
    if (numero(contexto.codigoPaisEmpresa) == 5860 && t.size() > 7)
        t = t.substr(t.size() - 7);
    auto n = db::parseFloat(text::trim(t));
    return n ? *n : 0;
}

// An exception from the package call becomes an error outcome with its text, so the caller tests
// ok instead of catching.
CheckOutcome GeraConsistenciaArmazenagem(const ReceptionContext& contexto, const std::string& numeroCaixa,
                                         double idRecepcaoProduto)
{
    try {
        contexto.session->execute("BEGIN kovra_ven.pkg_recepcao_produto.gerar_consistencia_armazenagem("
                                  ":p_id_recepcao_produto, :p_numero_caixa); END;",
                                  {{"p_id_recepcao_produto", idRecepcaoProduto}, {"p_numero_caixa", numeroCaixa}});
    } catch (const std::exception& e) {
        return erro(e.what());
    }
    return {};
}

// Forms 1 and 3 pass at once, as does a manual entry with a blank typed field. Any other index, -1
// included, goes on to the announced boxes.
CheckOutcome ValidaCaixaConsistencia(const ReceptionContext& contexto, int formaEntrada, const std::string& numeroCaixa,
                                     const std::string& numeroCaixaDigitado)
{
    if (formaEntrada == 1 || formaEntrada == 3)
        return {};
    if (formaEntrada == 2 && text::trim(numeroCaixaDigitado).empty())
        return {};

    // This must come before the query, which looks for the rows built here. A failed build returns
    // at once, so it is not mistaken for an unknown label.
    if (contexto.tipoRecepcao() == "A") {
        CheckOutcome gerou = GeraConsistenciaArmazenagem(contexto, numeroCaixa, contexto.idRecepcao());
        if (!gerou.ok)
            return gerou;
    }

    const std::string documento = text::trim(contexto.texto("TIPO_DOCUMENTO"));
    // Only fixed texts go into filtro; the values travel as bound parameters. Each branch must
    // therefore add the one DOCUMENTO its condition names.
    std::string filtro;
    db::Params p{{"NUMERO_CAIXA", numeroCaixa}};
    if (documento == "R") {
        filtro = "C.SEQUENCIAL_ROMANEIO = :DOCUMENTO";
        p.emplace_back("DOCUMENTO", contexto.campo("NUMERO_ROMANEIO"));
    } else if (documento == "P") {
        filtro = "C.SEQUENCIAL_PEDIDO = :DOCUMENTO";
        p.emplace_back("DOCUMENTO", contexto.campo("SEQUENCIAL_PEDIDO_EXPORTACAO"));
    } else if (documento == "N") {
        filtro = "NVL(C.NUMERO_DOCUMENTO, C.NUMERO_NOTA_SAIDA) = :DOCUMENTO";
        p.emplace_back("DOCUMENTO", RetornaNumeroDocumento(contexto, contexto.texto("Número Nota Entrada")));
    } else {
        // A reception without a document has no announced boxes to hold the box against.
        return {};
    }
    auto rs = contexto.session->execute(
        "SELECT C.NUMERO_CAIXA, TRIM(P.CODIGO_PRODUTO) CODIGO_PRODUTO, C.PESO, C.QUANTIDADE, "
        "CASE WHEN C.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN 1 ELSE 0 END CAIXAJALIDA "
        "FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C LEFT JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO "
        "WHERE C.NUMERO_CAIXA = :NUMERO_CAIXA AND " +
            filtro,
        p);

    CheckOutcome c;
    // The empty test comes first because the next one reads row 0. CAIXAJALIDA is 1 once the
    // announced row is tied to a reception item.
    if (rs.rows.empty())
        c = recusa("Atenção!\rEtiqueta não encontrada!", 28);
    else if (numero(rs.rows[0][4]) == 1)
        c = recusa("Atenção!\rEsta etiqueta ja foi recepcionada!", 28);

    // Only manual entry fills fields. A refusal leaves both flags false, so the window unlocks
    // them.
    if (formaEntrada == 2) {
        c.preencheCampos = c.ok;
        c.travaCampos = c.ok;
        if (c.ok) {
            c.codigoProduto = db::valueToString(rs.rows[0][1]);
            c.peso = numero(rs.rows[0][2]);
            c.quantidade = numero(rs.rows[0][3]);
        } else {
            c.foco = FocoCheck::Produto;
            c.limpaNumeroCaixa = true;
        }
    }
    return c;
}

// The item with the lowest id that has an invoice number sets the number for the rest; until one
// exists, any number passes.
CheckOutcome ValidaNumeroNotaTransferencia(const ReceptionContext& contexto)
{
    if (text::upperAscii(text::trim(contexto.formaEntrada())) != "L")
        return {};
    auto rs = contexto.session->execute("SELECT NUMERO_NOTA_ENTRADA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                        "WHERE ID_RECEPCAO_PRODUTO = :ID AND NUMERO_NOTA_ENTRADA IS NOT NULL "
                                        "ORDER BY ID_ITEM_RECEPCAO_PRODUTO",
                                        {{"ID", contexto.idRecepcao()}});
    if (rs.rows.empty())
        return {};
    const std::string gravada = text::trim(db::valueToString(rs.rows[0][0]));
    // Compared as trimmed text, not as numbers: "0123" on the window does not match a stored
    // "123".
    if (gravada == text::trim(contexto.texto("Número Nota Entrada")))
        return {};
    CheckOutcome c = erro("Atenção! Itens foram recepcionados com o número de documento " + gravada +
                          " ! Somente será permitido recepcionar com este número de documento!");
    c.limpaCodigoBarras = true;
    c.foco = FocoCheck::CodigoBarras;
    return c;
}

// When several invoice items share the material, the lowest ID_ITEM_ENTRADA is compared. Callers
// must test ok and not the message, because a missing item fails with no text.
CheckOutcome ValidaAlmoxarifadoNotaEntrada(const ReceptionContext& contexto, const std::string& codigoProduto,
                                           const std::string& nomeAlmoxarifado)
{
    // The invoice's item of the product's material, on the reception's company.
    auto rs = contexto.session->execute(
        "SELECT IE.CODIGO_MATERIAL, IE.CODIGO_ALMOXARIFADO, A.NOME, N.NOTA_ENTRADA, N.SERIE, N.DATA_EMISSAO "
        "FROM KOVRA_MAT.NOTA_ENTRADA N "
        "JOIN KOVRA_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA "
        "LEFT JOIN KOVRA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = IE.CODIGO_ALMOXARIFADO "
        "JOIN KOVRA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL "
        "WHERE N.NOTA_ENTRADA = :NOTA_ENTRADA AND N.SERIE = :SERIE AND N.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR "
        "AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND TRIM(P.CODIGO_PRODUTO) = :CODIGO_PRODUTO "
        "ORDER BY IE.ID_ITEM_ENTRADA",
        {{"NOTA_ENTRADA", contexto.texto("Número Nota Entrada")},
         {"SERIE", contexto.texto("Série")},
         {"CODIGO_FORNECEDOR", numero(contexto.campo("Código Entidade"))},
         {"CODIGO_EMPRESA", contexto.codigoEmpresa},
         {"CODIGO_PRODUTO", text::trim(codigoProduto)}});
    if (rs.rows.empty() || rs.rows[0][0].isNull()) {
        CheckOutcome c;
        c.ok = false; // no item of the product's material on the invoice: nothing to compare, no message
        return c;
    }
    const auto& linha = rs.rows[0];
    const std::string almoxarifado = text::trim(contexto.texto("Código Almoxarifado"));
    // The defaults differ so that two missing codes do not match: -1 against -2 counts as a
    // divergence.
    if (numero(linha[1], -1) == numero(contexto.campo("Código Almoxarifado"), -2))
        return {};
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "O Almoxarifado: %s - %s está Divergente do Almoxarifado %s - %s Informado nos Itens da Nota: %s "
                  "Série: %s Emitida Dia: %s Por Favor, Verifique o Almoxarifado!",
                  almoxarifado.c_str(), nomeAlmoxarifado.c_str(), db::valueToString(linha[1]).c_str(),
                  db::valueToString(linha[2]).c_str(), db::valueToString(linha[3]).c_str(),
                  db::valueToString(linha[4]).c_str(), db::valueToString(linha[5], true).c_str());
    CheckOutcome c = erro(buf);
    c.foco = FocoCheck::Almoxarifado;
    c.limpaAlmoxarifado = true;
    return c;
}

// On type E or C, "P123" becomes pallet 123; on another type the same text reaches the callback
// unchanged. A "P" without a readable number returns false and makes no callback.
bool LeCaixasPallet(const ReceptionContext& contexto, const std::string& dadosEntrada,
                    const std::function<bool(const std::string& dadosEntrada)>& adicionaItemCodigoBarras)
{
    const std::string tipo = contexto.tipoRecepcao();
    if (dadosEntrada.empty() || dadosEntrada[0] != 'P' || (tipo != "E" && tipo != "C"))
        return adicionaItemCodigoBarras(dadosEntrada);
    const auto pallet = db::parseFloat(text::trim(dadosEntrada.substr(1)));
    if (!pallet)
        return false;
    // The boxes are taken first: each read marks its announced box as received.
    auto rs =
        contexto.session->execute("SELECT C.NUMERO_CAIXA FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C "
                                  "WHERE C.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA AND C.ID_PALLET = :ID_PALLET "
                                  "AND C.ID_ITEM_RECEPCAO_PRODUTO IS NULL ORDER BY C.ID_CONSISTENCIA_ITEM_RECEPCAO",
                                  {{"CODIGO_EMPRESA", contexto.codigoEmpresa}, {"ID_PALLET", *pallet}});
    // Starting at false makes a pallet with no pending boxes report failure. If the second of
    // three boxes is refused, the third is not tried, and this loop undoes nothing of the first.
    bool resultado = false;
    for (const auto& linha : rs.rows) {
        resultado = adicionaItemCodigoBarras(db::valueToString(linha[0]));
        if (!resultado)
            break;
    }
    return resultado;
}

// The lot row is looked up first, so an item without one returns false before the antenna is
// consulted. ItemWriter::depoisDaLinha calls this inside the box's transaction, so an exception
// here undoes the row.
bool VinculaTagItemRecepcao(const ReceptionContext& contexto, RfidLink* rfid, double idItemRecepcao)
{
    auto rs = contexto.session->execute(
        "SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
        {{"ID", idItemRecepcao}});
    if (rs.rows.empty())
        return false;
    const std::string tag = rfid ? text::trim(rfid->ultimaTag()) : std::string();
    if (!rfid || tag.empty() || tag == "0")
        throw OperatorError(
            "ATENÇÃO!  Não foi possível fazer a leitura da Tag. Verifique se a carretilha está próximo ao "
            "leitor  ou se a Tag não está danificada!");
    // The tag is cleared only after validation and linking succeed, so one reading does not serve
    // the next item; an exception leaves it in place.
    ValidaTagRFID(tag);
    VinculaTagRFID(tag, contexto.codigoEmpresa, 0, numero(rs.rows[0][0]), 0, 0);
    rfid->limpaTag();
    return true;
}

} // namespace kovra::reception
