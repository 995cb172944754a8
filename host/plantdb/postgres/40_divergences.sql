-- The divergences between entry invoices and what their receptions received (the pipelined
-- functions of KOVRA_VEN.PKG_RECEPCAO_PRODUTO and KOVRA_MAT.PKG_NOTA_ENTRADA), as set-returning
-- functions read by "FROM TABLE(...)" (the dialect reads TABLE(f(...)) as f(...)), and the logon
-- of a second connection.

-- Per material: the invoice's pieces and weight and what the receptions (the given one, or every
-- reception of the invoice) received: product items by their product's material, material items.
CREATE FUNCTION kovra_mat.figuras_divergencia(p_nota numeric, p_recepcao numeric)
RETURNS TABLE (codigo_material numeric, qtde_nota numeric, peso_nota numeric, qtde_recepcao numeric,
               peso_recepcao numeric)
LANGUAGE sql STABLE AS $$
    SELECT f.codigo_material, sum(f.qn), sum(f.pn), sum(f.qr), sum(f.pr)
      FROM (SELECT ie.codigo_material, COALESCE(ie.quantidade, 0) qn, COALESCE(ie.peso, 0) pn, 0 qr, 0 pr
              FROM kovra_mat.item_entrada ie WHERE ie.sequencial_nota_entrada = p_nota
            UNION ALL
            SELECT p.codigo_material, 0, 0, COALESCE(i.quantidade, 0), COALESCE(i.peso, 0)
              FROM kovra_ven.item_recepcao_produto i, kovra_ven.produto p, kovra_ven.recepcao_produto r
             WHERE p.sequencial_produto = i.sequencial_produto AND r.id_recepcao_produto = i.id_recepcao_produto
               AND (r.id_recepcao_produto = p_recepcao OR (p_recepcao IS NULL AND r.sequencial_nota_entrada = p_nota))
            UNION ALL
            SELECT i.codigo_material, 0, 0, COALESCE(i.quantidade, 0), COALESCE(i.peso, 0)
              FROM kovra_ven.item_recepcao_material i, kovra_ven.recepcao_produto r
             WHERE r.id_recepcao_produto = i.id_recepcao_produto
               AND (r.id_recepcao_produto = p_recepcao OR (p_recepcao IS NULL AND r.sequencial_nota_entrada = p_nota))) f
     GROUP BY f.codigo_material
     ORDER BY f.codigo_material
$$;

-- A decimal with two places and a comma, as the divergence texts write it.
CREATE FUNCTION kovra_mat.decimal_divergencia(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(to_char(round(v, 2), 'FM999999999999990.00'), '.', ',')
$$;

CREATE FUNCTION kovra_ven.pkg_recepcao_produto__ppl_divergencia_recepcao(p_codigo_empresa numeric,
    p_id_recepcao_produto numeric, p_data_inicial timestamp, p_data_final timestamp)
RETURNS TABLE (nota_entrada numeric, serie text, id_recepcao_produto numeric, codigo_material numeric,
               divergencia text, codigo_produto numeric, descricao_material text, tolerancia numeric,
               qtde_nota numeric, peso_nota numeric, qtde_recepcao numeric, peso_recepcao numeric,
               ajuste_entrada numeric, ajuste_saida numeric, qtde_nf_complemento numeric, peso_nf_complemento numeric,
               qtde_nf_devolucao numeric, peso_nf_devolucao numeric, diferenca_qtde numeric, diferenca_peso numeric,
               como_resolver text)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    rec record;
    f record;
    m record;
    textos text;
    percentual numeric;
    dif_peso numeric;
BEGIN
    FOR rec IN SELECT r.id_recepcao_produto id, r.sequencial_nota_entrada, n.nota_entrada nota, n.serie::text serie
                 FROM kovra_ven.recepcao_produto r, kovra_mat.nota_entrada n
                WHERE n.sequencial_nota_entrada = r.sequencial_nota_entrada
                  AND r.codigo_empresa = p_codigo_empresa
                  AND (COALESCE(p_id_recepcao_produto, 0) = 0 OR r.id_recepcao_produto = p_id_recepcao_produto)
                  AND date_trunc('day', r.data_recepcao) BETWEEN date_trunc('day', p_data_inicial)
                                                             AND date_trunc('day', p_data_final)
                ORDER BY n.nota_entrada, n.serie, r.id_recepcao_produto LOOP
        -- The texts of the whole reception first: every row of the reception shows them.
        textos := NULL;
        FOR f IN SELECT * FROM kovra_mat.figuras_divergencia(rec.sequencial_nota_entrada, rec.id) LOOP
            SELECT COALESCE(mt.tolerancia_recepcao, 0) tol INTO m FROM kovra_mat.material mt
             WHERE mt.codigo_material = f.codigo_material;
            dif_peso := f.peso_recepcao - f.peso_nota;
            percentual := CASE WHEN f.peso_nota <> 0 THEN dif_peso / f.peso_nota * 100
                               WHEN dif_peso <> 0 THEN 100 ELSE 0 END;
            IF abs(percentual) > COALESCE(m.tol, 0) + 1e-9 THEN
                -- (|| takes NULL as '' here, as Oracle's does)
                textos := CASE WHEN textos IS NULL THEN '' ELSE textos || E'\n' END || trim_scale(round(f.codigo_material))::text
                          || ': Peso recebido ' || kovra_mat.decimal_divergencia(abs(percentual)) || '% '
                          || CASE WHEN dif_peso < 0 THEN 'abaixo' ELSE 'acima' END || ' da nota (tolerância '
                          || kovra_mat.decimal_divergencia(COALESCE(m.tol, 0)) || '%).';
            END IF;
        END LOOP;
        FOR f IN SELECT * FROM kovra_mat.figuras_divergencia(rec.sequencial_nota_entrada, rec.id) LOOP
            SELECT mt.nome::text nome, COALESCE(mt.tolerancia_recepcao, 0) tol INTO m FROM kovra_mat.material mt
             WHERE mt.codigo_material = f.codigo_material;
            dif_peso := f.peso_recepcao - f.peso_nota;
            percentual := CASE WHEN f.peso_nota <> 0 THEN dif_peso / f.peso_nota * 100
                               WHEN dif_peso <> 0 THEN 100 ELSE 0 END;
            nota_entrada := rec.nota;
            serie := rec.serie;
            id_recepcao_produto := rec.id;
            codigo_material := f.codigo_material;
            divergencia := textos;
            codigo_produto := f.codigo_material;
            descricao_material := m.nome;
            tolerancia := COALESCE(m.tol, 0) / 100;
            qtde_nota := f.qtde_nota;
            peso_nota := f.peso_nota;
            qtde_recepcao := f.qtde_recepcao;
            peso_recepcao := f.peso_recepcao;
            ajuste_entrada := 0;
            ajuste_saida := 0;
            qtde_nf_complemento := 0;
            peso_nf_complemento := 0;
            qtde_nf_devolucao := 0;
            peso_nf_devolucao := 0;
            diferenca_qtde := f.qtde_recepcao - f.qtde_nota;
            diferenca_peso := dif_peso;
            como_resolver := CASE WHEN abs(percentual) <= COALESCE(m.tol, 0) + 1e-9 THEN NULL
                                  WHEN dif_peso < 0 THEN 'Emitir nota fiscal de devolução da diferença.'
                                  ELSE 'Solicitar nota fiscal complementar da diferença.' END;
            RETURN NEXT;
        END LOOP;
    END LOOP;
END
$$;

CREATE FUNCTION kovra_mat.pkg_nota_entrada__ppl_divergencia_nota(p_sequencial_nota_entrada numeric)
RETURNS TABLE (diferenca_peso numeric, diferenca_qtde numeric, codigo_material numeric)
LANGUAGE sql STABLE AS $$
    SELECT f.peso_recepcao - f.peso_nota, f.qtde_recepcao - f.qtde_nota, f.codigo_material
      FROM kovra_mat.figuras_divergencia(p_sequencial_nota_entrada, NULL) f
$$;

-- ---- KOVRA.PKG_KOVRA.LOGON -------------------------------------------------------------------
-- LOGON(usuario, senha): makes the user the session's USER when the password is right (the salted
-- PBKDF2-HMAC-SHA256 hash of KOVRA.USUARIO, as the embedded plant checks it); otherwise ORA-01017
-- and the session keeps its user. The password is compared exactly and appears in no message.

CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE FUNCTION kovra.pbkdf2_sha256(senha bytea, sal bytea, iteracoes integer, tamanho integer) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    resultado bytea := '';
    bloco integer := 1;
    t bit(256);
BEGIN
    WHILE length(resultado) < tamanho LOOP
        -- U1 .. Uc of the block as the rows of one recursive query, folded by the server's own XOR
        -- aggregate: three times as fast as a loop of the procedural language.
        WITH RECURSIVE u(i, v) AS (
            SELECT 1, hmac(sal || int4send(bloco), senha, 'sha256')
            UNION ALL
            SELECT i + 1, hmac(v, senha, 'sha256') FROM u WHERE i < iteracoes)
        SELECT bit_xor(('x' || encode(v, 'hex'))::bit(256)) INTO t FROM u;
        resultado := resultado || decode(lpad(to_hex(substring(t FROM 1 FOR 64)::bit(64)::bigint), 16, '0')
                                      || lpad(to_hex(substring(t FROM 65 FOR 64)::bit(64)::bigint), 16, '0')
                                      || lpad(to_hex(substring(t FROM 129 FOR 64)::bit(64)::bigint), 16, '0')
                                      || lpad(to_hex(substring(t FROM 193 FOR 64)::bit(64)::bigint), 16, '0'), 'hex');
        bloco := bloco + 1;
    END LOOP;
    RETURN substr(resultado, 1, tamanho);
END
$$;

CREATE FUNCTION kovra.pkg_kovra__logon(p_usuario text, p_senha text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    u record;
    sal bytea := convert_to('kovra-sem-usuario', 'UTF8');
    esperado bytea := decode(repeat('00', 32), 'hex');
    iteracoes integer := 600000;
    utilizavel boolean := false;
    novo_sal bytea;
BEGIN
    IF p_usuario IS NOT NULL AND p_senha IS NOT NULL AND length(p_usuario) <= 30 THEN
        SELECT senha_salt, senha_hash, senha_iteracoes, COALESCE(ativo, 0) ativo INTO u
          FROM kovra.usuario WHERE username = upper(p_usuario);
        IF FOUND AND u.senha_salt IS NOT NULL AND u.senha_hash IS NOT NULL
           AND u.senha_iteracoes BETWEEN 1 AND 10000000 AND length(u.senha_hash) > 0 THEN
            sal := decode(u.senha_salt, 'hex');
            esperado := decode(u.senha_hash, 'hex');
            iteracoes := u.senha_iteracoes;
            utilizavel := u.ativo = 1;
        END IF;
    END IF;
    -- An unknown user is checked against a throwaway hash all the same: the answer takes as long.
    IF kovra.pbkdf2_sha256(convert_to(COALESCE(p_senha, ''), 'UTF8'), sal, iteracoes, length(esperado)) <> esperado
       OR NOT utilizavel OR p_senha IS NULL OR p_senha = '' THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01017: invalid username/password; logon denied';
    END IF;
    -- A hash of fewer iterations than today's figure is made again with a new salt (the row only
    -- if it still holds the hash that was checked).
    IF iteracoes < 600000 THEN
        novo_sal := gen_random_bytes(16);
        UPDATE kovra.usuario
           SET senha_salt = encode(novo_sal, 'hex'), senha_iteracoes = 600000,
               senha_hash = encode(kovra.pbkdf2_sha256(convert_to(p_senha, 'UTF8'), novo_sal, 600000, 32), 'hex')
         WHERE username = upper(p_usuario) AND senha_hash = u.senha_hash;
    END IF;
    PERFORM set_config('kovra.usuario', upper(p_usuario), false);
END
$$;
