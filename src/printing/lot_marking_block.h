#pragma once
// The anonymous block that marks shipped production lots (KOVRA_PCP.LOTE_ENTRADA) with the kind
// and number of the document that covered them. The print procedures send it; the host registers
// the database side of the same text. Header only: the host links no code of the library.
#include <string>
#include <vector>

namespace kovra::printing {

namespace detail {
// The block over the boxes of the own plant's SIF that the last lines of the selection choose
// (the last one closes its parenthesis).
inline std::vector<std::string> blocoMarcacao(const std::vector<std::string>& selecao, const std::string& tagSelect,
                                              const std::string& tagUpdate)
{
    std::vector<std::string> l;
    l.push_back("BEGIN");
    l.push_back("FOR REG IN (SELECT " + (tagSelect.empty() ? std::string() : tagSelect + " ") + "LE.ID_LOTE_ENTRADA");
    l.push_back("              FROM KOVRA_FIS.EMPRESA E,");
    l.push_back("                   KOVRA_VEN.PEDIDO P,");
    l.push_back("                   KOVRA_VEN.ITEM_PEDIDO IP,");
    l.push_back("                   KOVRA_VEN.ITEM_PEDIDO_LOTE IPL,");
    l.push_back("                   KOVRA_PCP.LOTE_ENTRADA LE");
    l.push_back("             WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
    l.push_back("               AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO");
    l.push_back("               AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO");
    l.push_back("               AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE");
    l.push_back("               AND TO_CHAR(E.SIF) = LE.CODIGO_SIF");
    l.insert(l.end(), selecao.begin(), selecao.end());
    l.push_back(" LOOP");
    l.push_back("   UPDATE " + (tagUpdate.empty() ? std::string() : tagUpdate + " ") + "KOVRA_PCP.LOTE_ENTRADA");
    l.push_back("      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,");
    l.push_back("          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO");
    l.push_back("    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;");
    l.push_back(" END LOOP;");
    l.push_back("END;");
    return l;
}
} // namespace detail

// The block's lines. With porLinha, the boxes of one order and product (parameters
// SEQUENCIAL_PEDIDO and SEQUENCIAL_PRODUTO); otherwise every box of the orders listed under key 0
// of KOVRA.CLAUSULA_IN. Both take TIPO_DOCUMENTO and NUMERO_DOCUMENTO. tagSelect / tagUpdate are
// the program tags ("/*PRG# 6111*/"), or empty.
inline std::vector<std::string> BlocoMarcacaoLotes(bool porLinha, const std::string& tagSelect = std::string(),
                                                   const std::string& tagUpdate = std::string())
{
    if (porLinha)
        return detail::blocoMarcacao({"               AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                                      "               AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)"},
                                     tagSelect, tagUpdate);
    return detail::blocoMarcacao(
        {"               AND IP.SEQUENCIAL_PEDIDO IN (select numero from kovra.clausula_in where chave = 0))"},
        tagSelect, tagUpdate);
}

// The block that marks the boxes of many rows at once: those of every order and product that
// LINHAS lists, each as "order:product" with a blank before and after it (" 7001:101 7001:102 ").
// It marks the boxes the per-row block marks for each of the rows. Takes TIPO_DOCUMENTO and
// NUMERO_DOCUMENTO; tags as above.
inline std::vector<std::string> BlocoMarcacaoLotesLinhas(const std::string& tagSelect = std::string(),
                                                         const std::string& tagUpdate = std::string())
{
    return detail::blocoMarcacao(
        {"               AND INSTR(:LINHAS, ' ' || IP.SEQUENCIAL_PEDIDO || ':' || IP.SEQUENCIAL_PRODUTO || ' ') > 0)"},
        tagSelect, tagUpdate);
}

// The longest LINHAS a block is sent with (a PL/SQL text bind holds 32,767 bytes).
inline constexpr std::size_t kMaximoLinhasMarcacao = 32000;

} // namespace kovra::printing
