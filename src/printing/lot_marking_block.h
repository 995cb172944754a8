#pragma once
// The anonymous block that marks shipped production lots (KOVRA_PCP.LOTE_ENTRADA) with the kind
// and number of the document that covered them. The print procedures send it; the host registers
// the database side of the same text. Header only: the host links no code of the library.
#include <string>
#include <vector>

namespace kovra::printing {

// The block's lines. With porLinha, the boxes of one order and product (parameters
// SEQUENCIAL_PEDIDO and SEQUENCIAL_PRODUTO); otherwise every box of the orders listed under key 0
// of KOVRA.CLAUSULA_IN. Both take TIPO_DOCUMENTO and NUMERO_DOCUMENTO. tagSelect / tagUpdate are
// the program tags ("/*PRG# 6111*/"), or empty.
inline std::vector<std::string> BlocoMarcacaoLotes(bool porLinha, const std::string& tagSelect = std::string(),
                                                   const std::string& tagUpdate = std::string())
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
    if (porLinha) {
        l.push_back("               AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
        l.push_back("               AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)");
    } else {
        l.push_back(
            "               AND IP.SEQUENCIAL_PEDIDO IN (select numero from kovra.clausula_in where chave = 0))");
    }
    l.push_back(" LOOP");
    l.push_back("   UPDATE " + (tagUpdate.empty() ? std::string() : tagUpdate + " ") + "KOVRA_PCP.LOTE_ENTRADA");
    l.push_back("      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,");
    l.push_back("          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO");
    l.push_back("    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;");
    l.push_back(" END LOOP;");
    l.push_back("END;");
    return l;
}

} // namespace kovra::printing
