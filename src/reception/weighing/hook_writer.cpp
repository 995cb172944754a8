/*
 * Inserts the row for a hook weighing and answers whether a product or a material is active in a
 * given warehouse. InsereGancheira looks up the production line and the storage address through
 * the session of the reception context, takes an id from a sequence and inserts the row with all
 * three. The two warehouse checks just read: they take the session directly and return either a
 * text for the operator or nullopt when the stock row is active.
 */
#include "reception/weighing/hook_writer.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"

namespace kovra::reception {

namespace {

// A value with no number counts as 0, so a null ATIVO reads as inactive in the checks below.
double numero(const db::Value& v) { return v.number().value_or(0); }

} // namespace

double DbHookWriter::InsereGancheira(double sequencialProduto, double /*peso*/, int /*quantidadePecas*/)
{
    db::Session& s = *contexto_.session;
    const auto linha = s.execute("SELECT /*PRG #315*/ MIN(ID_LINHA_PRODUCAO) FROM KOVRA_PCP.LINHA_PRODUCAO\n"
                                 " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND TIPO_PROCESSO = 'T'",
                                 {{"CODIGO_EMPRESA", contexto_.codigoEmpresa}});
    // MIN without GROUP BY returns one row even when no line matches, so a company without such a
    // line yields null here. That null is bound as ID_LINHA_PRODUCAO; unlike the address, the line
    // is not required.
    const db::Value idLinha = linha.rows.empty() ? db::Value{} : linha.rows[0][0];

    const auto endereco =
        s.execute("SELECT /*PRG #315*/ ID_ENDERECO_ALMOXARIFADO FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT\n"
                  " WHERE ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO_RECEPCAO_PRODUTO",
                  {{"ID_DESTINO_RECEPCAO_PRODUTO", contexto_.campo("ID_DESTINO_RECEPCAO_PRODUTO")}});
    // This comes before the sequence is read, so a destination without an address uses up no hook
    // id.
    if (endereco.rows.empty() || endereco.rows[0][0].isNull())
        throw OperatorError("Endereço Almoxarifado não localizado para o Destino Informado!");

    const auto seq = s.execute("SELECT KOVRA_PCP.SQ_GANCHEIRA.NEXTVAL FROM DUAL");
    const double id = seq.rows.empty() ? 0 : numero(seq.rows[0][0]);
    s.execute(
        "INSERT /*PRG #315*/ INTO KOVRA_PCP.GANCHEIRA (ID_GANCHEIRA, SEQUENCIAL_PRODUTO, ID_ENDERECO_ALMOXARIFADO,\n"
        "    ID_LINHA_PRODUCAO, DATA_CRIACAO, USUARIO_CRIACAO)\n"
        "VALUES (:ID_GANCHEIRA, :SEQUENCIAL_PRODUTO, :ID_ENDERECO_ALMOXARIFADO, :ID_LINHA_PRODUCAO,\n"
        "    TRUNC(SYSDATE), USER)",
        {{"ID_GANCHEIRA", id},
         {"SEQUENCIAL_PRODUTO", sequencialProduto},
         {"ID_ENDERECO_ALMOXARIFADO", endereco.rows[0][0]},
         {"ID_LINHA_PRODUCAO", idLinha}});
    return id;
}

std::optional<std::string> AlmoxarifadoInativoProduto(db::Session& sessao, double codigoAlmoxarifado,
                                                      const std::string& almoxarifado, double codigoProduto,
                                                      const std::string& produto)
{
    const auto rs = sessao.execute(
        "SELECT /*PRG #315*/ E.ATIVO FROM KOVRA_MAT.ESTOQUE E, KOVRA_VEN.PRODUTO P\n"
        " WHERE E.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
        "   AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO\n"
        "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
        {{"CODIGO_ALMOXARIFADO", codigoAlmoxarifado}, {"CODIGO_PRODUTO", db::formatFloat(codigoProduto)}});
    // Just the first row is looked at, and a number other than 0 in ATIVO counts as active.
    if (!rs.rows.empty() && numero(rs.rows[0][0]) != 0)
        return std::nullopt;
    return "O almoxarifado " + almoxarifado + " não está ativo para o Produto " + produto +
           "! Verifique os dados no cadastro de Produto !";
}

std::optional<std::string> AlmoxarifadoInativoMaterial(db::Session& sessao, double codigoAlmoxarifado,
                                                       const std::string& almoxarifado, double codigoMaterial,
                                                       const std::string& material)
{
    // The DECODE takes the warehouse twice: with 0 the stock row is compared with
    // M.CODIGO_ALMOXARIFADO, with 7 it is compared with 7.
    const auto rs = sessao.execute(
        "SELECT /*PRG #315*/ E.ATIVO FROM KOVRA_MAT.ESTOQUE E, KOVRA_MAT.MATERIAL M\n"
        " WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "   AND E.CODIGO_ALMOXARIFADO = DECODE(:CODIGO_ALMOXARIFADO, 0, M.CODIGO_ALMOXARIFADO, :CODIGO_ALMOXARIFADO)\n"
        "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
        {{"CODIGO_ALMOXARIFADO", codigoAlmoxarifado}, {"CODIGO_MATERIAL", codigoMaterial}});
    if (!rs.rows.empty() && numero(rs.rows[0][0]) != 0)
        return std::nullopt;
    return "O almoxarifado " + almoxarifado + " não está ativo para o Material " + material +
           "! Verifique os dados no cadastro de Materiais !";
}

} // namespace kovra::reception
