-- The anonymous blocks with declarations or control flow that the library and the host send (the
-- label job's, the certificates' lot marks), as the server's functions: the server session runs a
-- known block by calling its function (plantdb::registerServerBlocks and the host's lot-marking
-- registration name the block and its call). Each does what the embedded plant's handler of the
-- same block does (host/plantdb/routines_etiqueta.cpp, host/certificate_host.cpp); one table of
-- cases in the plant database's tests runs every block on both engines. None commits: the block
-- runs inside its caller's transaction, or in one of its own that the session commits after it.

-- devices::BlocoDesfazLoteEntrada: deletes the stock box of a label that could not be printed,
-- with the reason in the package variables the database reads when a box is deleted. A delete
-- that fails takes the variables back with it (they are the session's settings).
CREATE FUNCTION kovra_pcp.bloco_desfaz_lote_entrada(p_motivo text, p_id numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM kovra.definir_variavel_pacote('PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO', '1');
    PERFORM kovra.definir_variavel_pacote('PKG_LOTE_ENTRADA.V_MOTIVO_NAO_IMPRESSAO', p_motivo);
    DELETE FROM kovra_pcp.lote_entrada WHERE id_lote_entrada = p_id;
    PERFORM kovra.definir_variavel_pacote('PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO', '0');
END
$$;

-- Whether a shelf is of the kind a box asks for: "P" the shelves of the product, "A" the shelves
-- of any product.
CREATE FUNCTION kovra_pcp.prateleira_da_classe(p_produto_prateleira numeric, p_tipo text, p_produto numeric)
RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_tipo = 'P' THEN p_produto_prateleira = p_produto ELSE p_produto_prateleira IS NULL END
$$;

-- devices::BlocoOcupaPrateleira: the next free shelf slot of the kind for the box (p_lote, else
-- the single box numbered p_numero_caixa); returns the slot taken, or NULL. While the last slot
-- of every shelf number is free the shelves fill in order (the order one past the greatest taken);
-- once one is full, each shelf offers its number's smallest free order. Ties go by corridor,
-- shelf number and slot. The kind's shelves are locked first, so two stations never choose one
-- slot (the embedded engine's write lock does the same there).
CREATE FUNCTION kovra_pcp.bloco_ocupa_prateleira(p_tipo text, p_produto numeric, p_numero_caixa text, p_lote numeric)
RETURNS numeric LANGUAGE plpgsql AS $$
DECLARE
    v_lote numeric := p_lote;
    v_cheia boolean;
    v_item numeric;
BEGIN
    IF p_tipo IS NULL OR p_tipo NOT IN ('P', 'A') THEN
        RETURN NULL;
    END IF;
    IF v_lote IS NULL THEN
        BEGIN
            SELECT id_lote_entrada INTO STRICT v_lote FROM kovra_pcp.lote_entrada WHERE numero_caixa = p_numero_caixa;
        EXCEPTION
            WHEN NO_DATA_FOUND THEN
                PERFORM kovra.erro_aplicacao(20001, 'Caixa ' || COALESCE(p_numero_caixa, '') || ' não encontrada.');
            WHEN TOO_MANY_ROWS THEN
                PERFORM kovra.erro_aplicacao(20001, 'Caixa ' || COALESCE(p_numero_caixa, '')
                                                    || ' encontrada mais de uma vez.');
        END;
    END IF;
    PERFORM 1 FROM kovra_pcp.prateleira p
     WHERE kovra_pcp.prateleira_da_classe(p.sequencial_produto, p_tipo, p_produto)
     ORDER BY p.id_prateleira FOR UPDATE;
    -- Full: the last slot (greatest id) of some shelf number holds a box.
    SELECT count(*) > 0 INTO v_cheia
      FROM kovra_pcp.item_prateleira i
     WHERE i.id_lote_entrada IS NOT NULL
       AND i.id_item_prateleira IN (
           SELECT max(i2.id_item_prateleira)
             FROM kovra_pcp.prateleira p JOIN kovra_pcp.item_prateleira i2 ON i2.id_prateleira = p.id_prateleira
            WHERE kovra_pcp.prateleira_da_classe(p.sequencial_produto, p_tipo, p_produto)
            GROUP BY p.numero_prateleira);
    SELECT c.id INTO v_item
      FROM (SELECT p.corredor, p.numero_prateleira,
                   (SELECT min(i.id_item_prateleira)
                      FROM kovra_pcp.item_prateleira i
                     WHERE i.id_prateleira = p.id_prateleira
                       AND i.id_lote_entrada IS NULL
                       AND i.ordem = CASE WHEN v_cheia THEN
                               (SELECT min(i2.ordem)
                                  FROM kovra_pcp.item_prateleira i2
                                 WHERE i2.id_lote_entrada IS NULL
                                   AND i2.id_prateleira IN (
                                       SELECT p2.id_prateleira FROM kovra_pcp.prateleira p2
                                        WHERE p2.numero_prateleira IS NOT DISTINCT FROM p.numero_prateleira
                                          AND kovra_pcp.prateleira_da_classe(p2.sequencial_produto, p_tipo, p_produto)))
                           ELSE
                               (SELECT COALESCE(max(i2.ordem), 0) + 1
                                  FROM kovra_pcp.prateleira p2
                                  JOIN kovra_pcp.item_prateleira i2 ON i2.id_prateleira = p2.id_prateleira
                                 WHERE i2.id_lote_entrada IS NOT NULL
                                   AND kovra_pcp.prateleira_da_classe(p2.sequencial_produto, p_tipo, p_produto))
                           END) id
              FROM kovra_pcp.prateleira p
             WHERE kovra_pcp.prateleira_da_classe(p.sequencial_produto, p_tipo, p_produto)) c
     WHERE c.id IS NOT NULL
     ORDER BY c.corredor, c.numero_prateleira, c.id
     LIMIT 1;
    IF v_item IS NULL THEN
        RETURN NULL;
    END IF;
    UPDATE kovra_pcp.item_prateleira SET id_lote_entrada = v_lote
     WHERE id_item_prateleira = v_item AND id_lote_entrada IS NULL;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20001, 'Posição de prateleira ' || kovra.numero_texto(v_item) || ' já ocupada.');
    END IF;
    RETURN v_item;
END
$$;

-- devices::BlocoGravaLoteAbate: pieces of one slaughter lot in a box, added to its row of that
-- lot, or a new row (id p_id).
CREATE FUNCTION kovra_pcp.bloco_grava_lote_abate(p_quantidade numeric, p_id numeric, p_lote numeric, p_abate numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE kovra_pcp.lote_entrada_lote_abate SET quantidade_peca = quantidade_peca + p_quantidade
     WHERE id_lote_entrada = p_lote AND id_lote_abate = p_abate;
    IF NOT FOUND THEN
        INSERT INTO kovra_pcp.lote_entrada_lote_abate (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada,
                                                       id_lote_abate)
        VALUES (p_quantidade, p_id, p_lote, p_abate);
    END IF;
END
$$;

-- printing::BlocoMarcacaoLotes: the shipped boxes of the orders marked with the kind and number
-- of the document that covers them; per row (one order and product), for the whole selection
-- (the orders under key 0 of KOVRA.CLAUSULA_IN), or for many rows at once
-- (printing::BlocoMarcacaoLotesLinhas: each blank-separated "order:product" of p_linhas; any
-- other word of it is no row's and matches no box).
CREATE FUNCTION kovra_pcp.bloco_marca_lotes_linha(p_tipo text, p_numero numeric, p_pedido numeric, p_produto numeric)
RETURNS void LANGUAGE sql AS $$
    UPDATE kovra_pcp.lote_entrada SET tipo_documento = p_tipo, numero_documento = p_numero
     WHERE id_lote_entrada IN (
           SELECT le.id_lote_entrada
             FROM kovra_fis.empresa e
             JOIN kovra_ven.pedido p ON e.codigo_empresa = p.codigo_empresa
             JOIN kovra_ven.item_pedido ip ON p.sequencial_pedido = ip.sequencial_pedido
             JOIN kovra_ven.item_pedido_lote ipl ON ip.sequencial_item_pedido = ipl.sequencial_item_pedido
             JOIN kovra_pcp.lote_entrada le ON ipl.id_item_pedido_lote = le.id_item_pedido_lote
            WHERE kovra.numero_texto(e.sif) = le.codigo_sif
              AND ip.sequencial_pedido = p_pedido AND ip.sequencial_produto = p_produto)
$$;
CREATE FUNCTION kovra_pcp.bloco_marca_lotes_selecao(p_tipo text, p_numero numeric) RETURNS void LANGUAGE sql AS $$
    UPDATE kovra_pcp.lote_entrada SET tipo_documento = p_tipo, numero_documento = p_numero
     WHERE id_lote_entrada IN (
           SELECT le.id_lote_entrada
             FROM kovra_fis.empresa e
             JOIN kovra_ven.pedido p ON e.codigo_empresa = p.codigo_empresa
             JOIN kovra_ven.item_pedido ip ON p.sequencial_pedido = ip.sequencial_pedido
             JOIN kovra_ven.item_pedido_lote ipl ON ip.sequencial_item_pedido = ipl.sequencial_item_pedido
             JOIN kovra_pcp.lote_entrada le ON ipl.id_item_pedido_lote = le.id_item_pedido_lote
            WHERE kovra.numero_texto(e.sif) = le.codigo_sif
              AND ip.sequencial_pedido IN (SELECT numero FROM kovra.clausula_in WHERE chave = 0))
$$;
-- The rows' words are read apart (OFFSET 0): the server then counts them as the list's and joins
-- them to the orders' items by order and product at once; filtered by the pattern where they are
-- read, it guessed a handful of rows from the pattern and walked each order's items for each.
-- The boxes found are written as they are joined: a list of their keys to search the table by
-- again had the server gather, sort and look up each of the document's thousands of boxes twice.
CREATE FUNCTION kovra_pcp.bloco_marca_lotes_linhas(p_tipo text, p_numero numeric, p_linhas text)
RETURNS void LANGUAGE sql AS $$
    UPDATE kovra_pcp.lote_entrada le SET tipo_documento = p_tipo, numero_documento = p_numero
      FROM (SELECT DISTINCT split_part(w, ':', 1)::numeric pedido, split_part(w, ':', 2)::numeric produto
              FROM (SELECT w, w ~ '^(0|-?[1-9][0-9]{0,17}):(0|-?[1-9][0-9]{0,17})$' valida
                      FROM regexp_split_to_table(COALESCE(p_linhas, ''), ' ') w
                    OFFSET 0) t
             WHERE valida) l
      JOIN kovra_ven.item_pedido ip ON ip.sequencial_pedido = l.pedido AND ip.sequencial_produto = l.produto
      JOIN kovra_ven.pedido p ON p.sequencial_pedido = ip.sequencial_pedido
      JOIN kovra_fis.empresa e ON e.codigo_empresa = p.codigo_empresa
      JOIN kovra_ven.item_pedido_lote ipl ON ip.sequencial_item_pedido = ipl.sequencial_item_pedido
     WHERE ipl.id_item_pedido_lote = le.id_item_pedido_lote
       AND kovra.numero_texto(e.sif) = le.codigo_sif
$$;

-- A box's row is written again through its life (its pallet, its expedition, the document that
-- marked it). Room left in each page lets the server write a new version beside the old one
-- without touching the indexes, when no indexed column changes (a document's marks): a print
-- marking its thousands of boxes writes less.
ALTER TABLE kovra_pcp.lote_entrada SET (fillfactor = 80);
