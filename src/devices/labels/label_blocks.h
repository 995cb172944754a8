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
    static const std::string texto = "BEGIN\n"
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

// Puts the box on the next free slot of the shelves of kind :TIPO_PRATELEIRA ("P": the shelves of
// product :SEQUENCIAL_PRODUTO, "A": the shelves of any product; any other kind takes nothing).
// The box is :ID_LOTE_ENTRADA when given, else the single box numbered :NUMERO_CAIXA. While the
// last slot of every shelf number is free, the shelves fill in order (the slot one past the
// greatest order taken); once one is full, each shelf number offers its free slot of smallest
// order. Ties go by corridor, shelf number, order and id. The slot is taken only while it is
// still free; the slot taken is returned in :ID_ITEM_PRATELEIRA (null when none).
inline const std::string& BlocoOcupaPrateleira()
{
    static const std::string texto =
        "DECLARE\n"
        "  v_lote  NUMBER;\n"
        "  v_cheia NUMBER;\n"
        "  v_item  NUMBER;\n"
        "BEGIN\n"
        "  :ID_ITEM_PRATELEIRA := NULL;\n"
        "  IF :TIPO_PRATELEIRA IN ('P', 'A') THEN\n"
        "    IF :ID_LOTE_ENTRADA IS NOT NULL THEN\n"
        "      v_lote := :ID_LOTE_ENTRADA;\n"
        "    ELSE\n"
        "      BEGIN\n"
        "        SELECT id_lote_entrada INTO v_lote FROM kovra_pcp.lote_entrada WHERE numero_caixa = :NUMERO_CAIXA;\n"
        "      EXCEPTION\n"
        "        WHEN NO_DATA_FOUND THEN\n"
        "          RAISE_APPLICATION_ERROR(-20001, 'Caixa ' || :NUMERO_CAIXA || ' não encontrada.');\n"
        "        WHEN TOO_MANY_ROWS THEN\n"
        "          RAISE_APPLICATION_ERROR(-20001, 'Caixa ' || :NUMERO_CAIXA || ' encontrada mais de uma vez.');\n"
        "      END;\n"
        "    END IF;\n"
        "    SELECT COUNT(*) INTO v_cheia\n"
        "      FROM kovra_pcp.item_prateleira i\n"
        "     WHERE i.id_lote_entrada IS NOT NULL\n"
        "       AND i.id_item_prateleira IN (\n"
        "           SELECT MAX(i2.id_item_prateleira)\n"
        "             FROM kovra_pcp.prateleira p, kovra_pcp.item_prateleira i2\n"
        "            WHERE i2.id_prateleira = p.id_prateleira\n"
        "              AND ((:TIPO_PRATELEIRA = 'P' AND p.sequencial_produto = :SEQUENCIAL_PRODUTO)\n"
        "                OR (:TIPO_PRATELEIRA = 'A' AND p.sequencial_produto IS NULL))\n"
        "            GROUP BY p.numero_prateleira);\n"
        "    BEGIN\n"
        "      SELECT id INTO v_item FROM (\n"
        "        SELECT i.id_item_prateleira id\n"
        "          FROM kovra_pcp.prateleira p, kovra_pcp.item_prateleira i,\n"
        "               (SELECT p2.numero_prateleira numero,\n"
        "                       MIN(CASE WHEN i2.id_lote_entrada IS NULL THEN i2.ordem END) menor_livre\n"
        "                  FROM kovra_pcp.prateleira p2, kovra_pcp.item_prateleira i2\n"
        "                 WHERE i2.id_prateleira = p2.id_prateleira\n"
        "                   AND ((:TIPO_PRATELEIRA = 'P' AND p2.sequencial_produto = :SEQUENCIAL_PRODUTO)\n"
        "                     OR (:TIPO_PRATELEIRA = 'A' AND p2.sequencial_produto IS NULL))\n"
        "                 GROUP BY p2.numero_prateleira) m,\n"
        "               (SELECT NVL(MAX(i3.ordem), 0) + 1 proxima\n"
        "                  FROM kovra_pcp.prateleira p3, kovra_pcp.item_prateleira i3\n"
        "                 WHERE i3.id_prateleira = p3.id_prateleira\n"
        "                   AND i3.id_lote_entrada IS NOT NULL\n"
        "                   AND ((:TIPO_PRATELEIRA = 'P' AND p3.sequencial_produto = :SEQUENCIAL_PRODUTO)\n"
        "                     OR (:TIPO_PRATELEIRA = 'A' AND p3.sequencial_produto IS NULL))) o\n"
        "         WHERE i.id_prateleira = p.id_prateleira\n"
        "           AND (p.numero_prateleira = m.numero OR (p.numero_prateleira IS NULL AND m.numero IS NULL))\n"
        "           AND i.id_lote_entrada IS NULL\n"
        "           AND ((:TIPO_PRATELEIRA = 'P' AND p.sequencial_produto = :SEQUENCIAL_PRODUTO)\n"
        "             OR (:TIPO_PRATELEIRA = 'A' AND p.sequencial_produto IS NULL))\n"
        "           AND i.ordem = CASE WHEN v_cheia > 0 THEN m.menor_livre ELSE o.proxima END\n"
        "         ORDER BY p.corredor, p.numero_prateleira, i.ordem, i.id_item_prateleira)\n"
        "       WHERE ROWNUM = 1;\n"
        "    EXCEPTION\n"
        "      WHEN NO_DATA_FOUND THEN\n"
        "        v_item := NULL;\n"
        "    END;\n"
        "    IF v_item IS NOT NULL THEN\n"
        "      UPDATE kovra_pcp.item_prateleira SET id_lote_entrada = v_lote\n"
        "       WHERE id_item_prateleira = v_item AND id_lote_entrada IS NULL;\n"
        "      IF SQL%ROWCOUNT = 0 THEN\n"
        "        RAISE_APPLICATION_ERROR(-20001, 'Posição de prateleira ' || v_item || ' já ocupada.');\n"
        "      END IF;\n"
        "      :ID_ITEM_PRATELEIRA := v_item;\n"
        "    END IF;\n"
        "  END IF;\n"
        "  COMMIT;\n"
        "END;";
    return texto;
}

// Adds :QUANTIDADE_PECA pieces of slaughter lot :ID_LOTE_ABATE to box :ID_LOTE_ENTRADA, inserting
// its row (id :ID) when the box has none for that lot.
inline const std::string& BlocoGravaLoteAbate()
{
    static const std::string texto =
        "BEGIN\n"
        "  UPDATE kovra_pcp.lote_entrada_lote_abate SET quantidade_peca = quantidade_peca + :QUANTIDADE_PECA\n"
        "   WHERE id_lote_entrada = :ID_LOTE_ENTRADA AND id_lote_abate = :ID_LOTE_ABATE;\n"
        "  IF SQL%ROWCOUNT = 0 THEN\n"
        "    INSERT INTO kovra_pcp.lote_entrada_lote_abate (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate)\n"
        "    VALUES (:QUANTIDADE_PECA, :ID, :ID_LOTE_ENTRADA, :ID_LOTE_ABATE);\n"
        "  END IF;\n"
        "END;";
    return texto;
}

} // namespace kovra::devices
