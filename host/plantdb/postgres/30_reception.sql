-- The plant's package routines on the server (continued): error wording, the reception's
-- divergence history, storage-return and triangular export receptions, invoice divergences, the
-- logon of a second connection. Each does what its C++ routine of the embedded plant does.

-- ---- KOVRA.PKG_ERRO.MENSAGEM_ERRO ------------------------------------------------------------
-- The operator's wording of a raw "ORA-nnnnn: text" error (application errors keep their text).

CREATE FUNCTION kovra.pkg_erro__mensagem_erro(p_texto text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[];
    codigo integer;
    texto text;
    bruto text := btrim(p_texto, E' \t\r\n');
BEGIN
    IF p_texto IS NULL THEN
        RETURN NULL;
    END IF;
    m := regexp_match(p_texto, 'ORA-(\d{5}):\s*([^\r\n]*)');
    IF m IS NULL THEN
        -- The embedded engine words some of the same faults in its own terms.
        IF bruto LIKE 'UNIQUE constraint failed%' THEN
            RETURN kovra.pkg_erro__mensagem_erro('ORA-00001: ' || bruto);
        ELSIF bruto LIKE 'NOT NULL constraint failed%' THEN
            RETURN kovra.pkg_erro__mensagem_erro('ORA-01400: ' || bruto);
        ELSIF bruto LIKE 'database is locked%' OR bruto LIKE 'database table is locked%' THEN
            RETURN kovra.pkg_erro__mensagem_erro('ORA-00054: ' || bruto);
        END IF;
        RETURN NULLIF(bruto, '');
    END IF;
    codigo := m[1]::integer;
    texto := btrim(m[2], E' \t\r\n');
    IF codigo BETWEEN 20000 AND 20999 THEN
        -- A nested application error repeats its own prefix: the innermost text.
        LOOP
            m := regexp_match(texto, 'ORA-(\d{5}):\s*([^\r\n]*)');
            EXIT WHEN m IS NULL;
            texto := btrim(m[2], E' \t\r\n');
        END LOOP;
        RETURN NULLIF(texto, '');
    END IF;
    RETURN CASE
        WHEN codigo = 1 THEN 'Registro já cadastrado (chave duplicada).'
        WHEN codigo IN (1400, 1407) THEN 'Campo obrigatório não informado.'
        WHEN codigo = 2291 THEN 'Registro relacionado não encontrado.'
        WHEN codigo = 2292 THEN 'O registro não pode ser excluído: existem registros dependentes.'
        WHEN codigo IN (1438, 12899) THEN 'Valor maior que o permitido para o campo.'
        WHEN codigo = 1722 THEN 'Número inválido.'
        WHEN codigo IN (1843, 1847, 1858, 1861) THEN 'Data inválida.'
        WHEN codigo = 54 THEN 'Registro em uso por outro usuário. Tente novamente.'
        ELSE 'ORA-' || lpad(codigo::text, 5, '0') || ': ' || texto
    END;
END
$$;

-- ---- KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO ------------------------------------------------

-- Rebuilds a reception's unjustified divergences: FALTOU, SOBROU and (stock returns) DIFERENÇA PESO.
CREATE FUNCTION kovra_ven.pkg_historico_recepcao_produto__gera_historico_recepcao(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    rp record;
    e record;
    i record;
    pesos boolean := false;
    esperado text;
    anunciadas bigint;
BEGIN
    IF p_id IS NULL THEN
        PERFORM kovra.erro_aplicacao(20060, 'Recepção não informada.');
    END IF;
    SELECT tipo_recepcao, tipo_documento INTO rp FROM kovra_ven.recepcao_produto WHERE id_recepcao_produto = p_id;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20061, 'Recepção ' || kovra.numero_texto(p_id) || ' não encontrada.');
    END IF;
    DELETE FROM kovra_ven.historico_recepcao_produto WHERE id_recepcao_produto = p_id AND COALESCE(justificado, 0) = 0;

    -- The boxes the reception should hold: (box, product, expected weight, announced box, order lot).
    IF rp.tipo_recepcao = 'N' THEN
        -- Stock return: the boxes shipped on the cancelled invoice, with the weight they left with.
        pesos := true;
        esperado := 'SELECT le.numero_caixa, le.sequencial_produto, COALESCE(le.peso_expedido, le.peso) peso, '
                    'NULL::numeric id_consistencia, ipl.id_item_pedido_lote '
                    'FROM kovra_ven.recepcao_produto rp '
                    'JOIN kovra_mat.nota_saida ns ON ns.sequencial_nota_saida = rp.sequencial_nota_saida '
                    'JOIN kovra_ven.item_pedido ip ON ip.sequencial_pedido = ns.sequencial_pedido '
                    'JOIN kovra_ven.item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido '
                    'JOIN kovra_pcp.lote_entrada le ON le.id_item_pedido_lote = ipl.id_item_pedido_lote '
                    'WHERE rp.id_recepcao_produto = $1';
    ELSIF rp.tipo_documento IN ('R', 'N') THEN
        esperado := 'SELECT c.numero_caixa, c.sequencial_produto, c.peso, c.id_consistencia_item_recepcao id_consistencia, '
                    'NULL::numeric id_item_pedido_lote '
                    'FROM kovra_ven.consistencia_item_recepcao c, kovra_ven.recepcao_produto rp '
                    'WHERE rp.id_recepcao_produto = $1 AND COALESCE(c.cancelado, 0) = 0 '
                    'AND (c.codigo_empresa_destino IS NULL OR c.codigo_empresa_destino = rp.codigo_empresa) AND '
                    || CASE WHEN rp.tipo_documento = 'R' THEN 'c.sequencial_romaneio = rp.numero_romaneio'
                            ELSE 'COALESCE(c.numero_documento, c.numero_nota_saida) = rp.numero_nota_entrada' END;
    ELSE
        RETURN;
    END IF;

    CREATE TEMP TABLE IF NOT EXISTS kovra_historico_encontrado (
        ordem serial, id_item numeric, id_consistencia numeric, id_item_pedido_lote numeric,
        sequencial_produto numeric, numero_caixa text, peso_esperado numeric, peso_recebido numeric, situacao text
    ) ON COMMIT DROP;
    DELETE FROM kovra_historico_encontrado;
    FOR e IN EXECUTE esperado USING p_id LOOP
        -- The last item of the box (the embedded routine's order: the items' own).
        SELECT it.id_item_recepcao_produto, it.peso INTO i
          FROM kovra_ven.item_recepcao_produto it
         WHERE it.id_recepcao_produto = p_id AND it.numero_caixa IS NOT DISTINCT FROM e.numero_caixa
         ORDER BY it.id_item_recepcao_produto DESC LIMIT 1;
        IF NOT FOUND THEN
            INSERT INTO kovra_historico_encontrado (id_consistencia, id_item_pedido_lote, sequencial_produto,
                   numero_caixa, peso_esperado, situacao)
            VALUES (e.id_consistencia, e.id_item_pedido_lote, e.sequencial_produto, e.numero_caixa, e.peso, 'FALTOU');
        ELSIF pesos AND abs(COALESCE(i.peso, 0) - COALESCE(e.peso, 0)) > 0.0005 THEN
            INSERT INTO kovra_historico_encontrado (id_item, id_consistencia, id_item_pedido_lote, sequencial_produto,
                   numero_caixa, peso_esperado, peso_recebido, situacao)
            VALUES (i.id_item_recepcao_produto, e.id_consistencia, e.id_item_pedido_lote, e.sequencial_produto,
                    e.numero_caixa, e.peso, i.peso, 'DIFERENÇA PESO');
        END IF;
    END LOOP;
    FOR i IN SELECT it.id_item_recepcao_produto, it.numero_caixa, it.sequencial_produto, it.peso
               FROM kovra_ven.item_recepcao_produto it WHERE it.id_recepcao_produto = p_id
              ORDER BY it.id_item_recepcao_produto LOOP
        EXECUTE 'SELECT count(*) FROM (' || esperado || ') x WHERE x.numero_caixa IS NOT DISTINCT FROM $2'
           INTO anunciadas USING p_id, i.numero_caixa;
        IF anunciadas = 0 THEN
            INSERT INTO kovra_historico_encontrado (id_item, sequencial_produto, numero_caixa, peso_recebido, situacao)
            VALUES (i.id_item_recepcao_produto, i.sequencial_produto, i.numero_caixa, i.peso, 'SOBROU');
        END IF;
    END LOOP;
    INSERT INTO kovra_ven.historico_recepcao_produto (id_historico_recepcao_produto, id_recepcao_produto,
           id_item_recepcao_produto, id_consistencia_item_recepcao, id_item_pedido_lote, sequencial_produto,
           numero_caixa, situacao, peso_esperado, peso_recebido, justificado, data_criacao)
    SELECT nextval('kovra_ven.sq_historico_recepcao_produto'), p_id, f.id_item, f.id_consistencia,
           f.id_item_pedido_lote, f.sequencial_produto, f.numero_caixa, f.situacao, f.peso_esperado, f.peso_recebido,
           0, kovra.sysdate()
      FROM (SELECT * FROM kovra_historico_encontrado ORDER BY ordem) f
     WHERE NOT EXISTS (SELECT 1 FROM kovra_ven.historico_recepcao_produto h
                        WHERE h.id_recepcao_produto = p_id AND h.numero_caixa IS NOT DISTINCT FROM f.numero_caixa
                          AND h.situacao = f.situacao);
    DROP TABLE kovra_historico_encontrado;
END
$$;

-- Justifies the divergences listed under key 1 of KOVRA.CLAUSULA_IN with the given text.
CREATE FUNCTION kovra_ven.pkg_historico_recepcao_produto__justificar(p_texto text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF p_texto IS NULL OR btrim(p_texto, E' \t\r\n') = '' THEN
        PERFORM kovra.erro_aplicacao(20062, 'Informe a justificativa.');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kovra.clausula_in WHERE chave = 1) THEN
        PERFORM kovra.erro_aplicacao(20063, 'Nenhuma divergência selecionada.');
    END IF;
    UPDATE kovra_ven.historico_recepcao_produto SET justificado = 1, justificativa = p_texto,
           data_justificativa = kovra.sysdate(),
           usuario_justificativa = kovra.usuario_sessao()
     WHERE id_historico_recepcao_produto IN (SELECT numero FROM kovra.clausula_in WHERE chave = 1)
       AND COALESCE(justificado, 0) = 0;
END
$$;

-- Clears every justification of an open reception.
CREATE FUNCTION kovra_ven.pkg_historico_recepcao_produto__desfazer_justificar(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    encerrada oracle.date;
BEGIN
    IF p_id IS NULL THEN
        PERFORM kovra.erro_aplicacao(20060, 'Recepção não informada.');
    END IF;
    SELECT data_encerramento INTO encerrada FROM kovra_ven.recepcao_produto WHERE id_recepcao_produto = p_id;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20061, 'Recepção ' || kovra.numero_texto(p_id) || ' não encontrada.');
    END IF;
    IF encerrada IS NOT NULL THEN
        PERFORM kovra.erro_aplicacao(20064, 'Recepção ' || kovra.numero_texto(p_id)
                                            || ' encerrada: desfaça o encerramento antes de desfazer as justificativas.');
    END IF;
    UPDATE kovra_ven.historico_recepcao_produto SET justificado = 0, justificativa = NULL, data_justificativa = NULL,
           usuario_justificativa = NULL WHERE id_recepcao_produto = p_id;
END
$$;

-- ---- KOVRA_VEN.PKG_RECEPCAO_PRODUTO.GERAR_CONSISTENCIA_ARMAZENAGEM ------------------------------
-- The announced box of a storage-return reception: the company's stock box of that number is
-- announced for the reception's document, unless it already is.

CREATE FUNCTION kovra_ven.pkg_recepcao_produto__gerar_consistencia_armazenagem(p_id numeric, p_caixa text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    rp record;
    lote record;
    coluna text;
    chave numeric;
    existe boolean;
BEGIN
    IF p_id IS NULL THEN
        PERFORM kovra.erro_aplicacao(20110, 'Recepção não informada.');
    END IF;
    IF p_caixa IS NULL OR p_caixa = '' THEN
        PERFORM kovra.erro_aplicacao(20111, 'Caixa não informada.');
    END IF;
    SELECT codigo_empresa, tipo_documento, numero_romaneio, sequencial_pedido_exportacao, numero_nota_entrada, serie
      INTO rp FROM kovra_ven.recepcao_produto WHERE id_recepcao_produto = p_id;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20110, 'Recepção ' || kovra.numero_texto(p_id) || ' não encontrada.');
    END IF;
    IF rp.tipo_documento = 'R' THEN
        coluna := 'sequencial_romaneio';
        chave := rp.numero_romaneio;
    ELSIF rp.tipo_documento = 'P' THEN
        coluna := 'sequencial_pedido';
        chave := rp.sequencial_pedido_exportacao;
    ELSIF rp.tipo_documento = 'N' THEN
        coluna := 'numero_documento';
        chave := rp.numero_nota_entrada;
    ELSE
        PERFORM kovra.erro_aplicacao(20112, 'Recepção ' || kovra.numero_texto(p_id) || ' sem tipo de documento.');
    END IF;
    IF chave IS NULL THEN
        PERFORM kovra.erro_aplicacao(20112, 'Recepção ' || kovra.numero_texto(p_id) || ' sem número de documento.');
    END IF;
    -- The column comes from the fixed list above, never from data.
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM kovra_ven.consistencia_item_recepcao WHERE numero_caixa = $1 '
                   'AND %I = $2 AND COALESCE(cancelado, 0) = 0)', coluna) INTO existe USING p_caixa, chave;
    IF existe THEN
        RETURN;
    END IF;
    SELECT id_lote_entrada, sequencial_produto, peso, quantidade, data_producao INTO lote
      FROM kovra_pcp.lote_entrada WHERE numero_caixa = p_caixa AND codigo_empresa = rp.codigo_empresa
       AND COALESCE(cancelado, 0) = 0 ORDER BY id_lote_entrada DESC LIMIT 1;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20113, 'Caixa ' || p_caixa || ' não localizada no estoque da empresa.');
    END IF;
    EXECUTE format('INSERT INTO kovra_ven.consistencia_item_recepcao (id_consistencia_item_recepcao, codigo_empresa, '
                   'codigo_empresa_origem, codigo_empresa_destino, numero_caixa, sequencial_produto, peso, quantidade, '
                   'data_producao, id_lote_entrada, serie, cancelado, %I) '
                   'SELECT COALESCE(max(id_consistencia_item_recepcao), 0) + 1, $1, $1, $1, $2, $3, $4, $5, $6, $7, $8, 0, $9 '
                   'FROM kovra_ven.consistencia_item_recepcao', coluna)
      USING rp.codigo_empresa, p_caixa, lote.sequencial_produto, lote.peso, lote.quantidade, lote.data_producao,
            lote.id_lote_entrada, rp.serie, chave;
END
$$;

-- ---- The triangular export reception -----------------------------------------------------------

-- SET_RECEPCAO_TRIANGULAR(flag): order lots may be moved by a triangular reception while 1.
CREATE FUNCTION kovra_ven.pkg_item_pedido_lote__set_recepcao_triangular(p_flag numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM kovra.kovra_session WHERE name = 'RECEPCAO_TRIANGULAR';
    INSERT INTO kovra.kovra_session (name, n_value) VALUES ('RECEPCAO_TRIANGULAR', COALESCE(p_flag, 0));
END
$$;

-- The reception of a triangular export call: ORA-20120 (none), 20123 (closed), 20121 (no local order).
CREATE FUNCTION kovra_ven.recepcao_triangular(p_id numeric) RETURNS kovra_ven.recepcao_produto LANGUAGE plpgsql AS $$
DECLARE
    rp kovra_ven.recepcao_produto;
BEGIN
    IF p_id IS NULL THEN
        PERFORM kovra.erro_aplicacao(20120, 'Recepção não informada.');
    END IF;
    SELECT * INTO rp FROM kovra_ven.recepcao_produto WHERE id_recepcao_produto = p_id;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20120, 'Recepção ' || kovra.numero_texto(p_id) || ' não encontrada.');
    END IF;
    IF rp.data_encerramento IS NOT NULL THEN
        PERFORM kovra.erro_aplicacao(20123, 'Recepção ' || kovra.numero_texto(p_id) || ' encerrada.');
    END IF;
    IF rp.sequencial_pedido_export_local IS NULL THEN
        PERFORM kovra.erro_aplicacao(20121, 'Recepção ' || kovra.numero_texto(p_id) || ' sem pedido de exportação local.');
    END IF;
    RETURN rp;
END
$$;

-- Every stock box of the local export order that no reception of the order holds becomes an item
-- of this reception; its new stock box is shipped against the same order lot.
CREATE FUNCTION kovra_ven.pkg_recepcao_produto__fazer_recepcao_exportacao(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    rp kovra_ven.recepcao_produto;
    c record;
    item numeric;
BEGIN
    IF COALESCE((SELECT max(n_value) FROM kovra.kovra_session WHERE name = 'RECEPCAO_TRIANGULAR'), 0) <> 1 THEN
        PERFORM kovra.erro_aplicacao(20122, 'Recepção triangular não habilitada.');
    END IF;
    rp := kovra_ven.recepcao_triangular(p_id);
    FOR c IN SELECT l.numero_caixa, l.sequencial_produto, l.peso, l.quantidade, l.data_producao,
                    l.id_item_pedido_lote, l.tara_total
               FROM kovra_pcp.lote_entrada l, kovra_ven.item_pedido_lote il, kovra_ven.item_pedido ip
              WHERE il.id_item_pedido_lote = l.id_item_pedido_lote
                AND ip.sequencial_item_pedido = il.sequencial_item_pedido
                AND ip.sequencial_pedido = rp.sequencial_pedido_export_local
                AND COALESCE(l.cancelado, 0) = 0 AND l.id_recepcao_produto IS NULL
                AND NOT EXISTS (SELECT 1 FROM kovra_ven.item_recepcao_produto i, kovra_ven.recepcao_produto x
                                 WHERE x.id_recepcao_produto = i.id_recepcao_produto AND i.numero_caixa = l.numero_caixa
                                   AND x.sequencial_pedido_export_local = rp.sequencial_pedido_export_local)
              ORDER BY l.id_lote_entrada LOOP
        item := nextval('kovra_ven.sq_item_recepcao_produto');
        INSERT INTO kovra_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,
               numero_caixa, codigo_almoxarifado, quantidade, peso, forma_entrada, usuario, data_producao,
               id_destino_recepcao_produto, tara_total, data_criacao)
        VALUES (item, p_id, c.sequencial_produto, c.numero_caixa, rp.codigo_almoxarifado, c.quantidade, c.peso, 'L',
                kovra.usuario_sessao(), c.data_producao, rp.id_destino_recepcao_produto, c.tara_total,
                kovra.sysdate());
        UPDATE kovra_pcp.lote_entrada SET expedido = 1, id_item_pedido_lote = c.id_item_pedido_lote
         WHERE id_item_recepcao_produto = item;
    END LOOP;
END
$$;

-- The items of the reception go, with their stock boxes.
CREATE FUNCTION kovra_ven.pkg_recepcao_produto__desfazer_recepcao_exportacao(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM kovra_ven.recepcao_triangular(p_id);
    DELETE FROM kovra_ven.item_recepcao_produto WHERE id_recepcao_produto = p_id;
END
$$;
