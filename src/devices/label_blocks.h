#pragma once
// Anonymous blocks the label job sends. Header only: the plant database registers the database
// side of the same texts.
#include <string>

namespace kovra::devices {

// Deletes the stock box :ID of a label that could not be printed, telling the database the
// reason :MOTIVO through the package variables it reads when a box is deleted; the flag is reset
// also when the delete fails.
inline const std::string& BlocoDesfazLoteEntrada()
{
    static const std::string texto =
        "BEGIN\n"
        "  kovra_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;\n"
        "  kovra_pcp.pkg_lote_entrada.v_motivo_nao_impressao := :MOTIVO;\n"
        "  BEGIN\n"
        "    DELETE FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID;\n"
        "  EXCEPTION\n"
        "    WHEN OTHERS THEN\n"
        "      kovra_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;\n"
        "      RAISE;\n"
        "  END;\n"
        "  kovra_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;\n"
        "END;";
    return texto;
}

} // namespace kovra::devices
