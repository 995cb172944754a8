-- The plant's package routines on the server: SCHEMA.PKG_NAME.ROUTINE is the function
-- SCHEMA.PKG_NAME__ROUTINE (the dialect calls it by that name), a procedure a function returning
-- void. Each does what the embedded plant's C++ routine of the same name does (host/plantdb/
-- routines*.cpp); one table of cases in the plant database's tests checks both.

-- ---- KOVRA.PKG_KOVRA -------------------------------------------------------------------------

CREATE FUNCTION kovra.pkg_kovra__set_empresa(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF p_empresa IS NULL THEN
        PERFORM kovra.erro_aplicacao(20001, 'Empresa não informada.');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kovra_fis.empresa WHERE codigo_empresa = p_empresa) THEN
        PERFORM kovra.erro_aplicacao(20002, 'Empresa ' || kovra.numero_texto(p_empresa) || ' não cadastrada.');
    END IF;
    PERFORM kovra.definir_variavel_pacote('PKG_KOVRA.V_EMPRESA', trunc(p_empresa)::text);
END
$$;

CREATE FUNCTION kovra.pkg_kovra__get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT kovra.variavel_pacote('PKG_KOVRA.V_EMPRESA')::numeric
$$;

-- Rights of the session's user: 1 = denied; a user without a rights row may do everything.
CREATE FUNCTION kovra.direito_usuario(coluna text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    v numeric;
BEGIN
    EXECUTE format('SELECT COALESCE(%I, 0) FROM kovra.permissao_usuario WHERE username = $1', lower(coluna))
       INTO v USING kovra.usuario_sessao();
    RETURN CASE WHEN v = 1 THEN 1 ELSE 0 END;
END
$$;
CREATE FUNCTION kovra.pkg_kovra__get_no_insert() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT kovra.direito_usuario('NO_INSERT') $$;
CREATE FUNCTION kovra.pkg_kovra__get_no_update() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT kovra.direito_usuario('NO_UPDATE') $$;
CREATE FUNCTION kovra.pkg_kovra__get_no_delete() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT kovra.direito_usuario('NO_DELETE') $$;

-- The plant's session settings: Brazilian decimal comma and group point, Portuguese names, dates
-- as dd/mm/yyyy. Kept as the session's settings kovra.nls_*, which the dialect's functions read
-- (never the server machine's locales).
CREATE FUNCTION kovra.set_nls_parameters(p_parametro text, p_valor text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('kovra.' || lower(regexp_replace(COALESCE(p_parametro, ''), '[^A-Za-z_]', '', 'g')),
                       COALESCE(p_valor, ''), false);
END
$$;
CREATE FUNCTION kovra.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM kovra.set_nls_parameters('NLS_NUMERIC_CHARACTERS', ',.');
    PERFORM kovra.set_nls_parameters('NLS_DATE_LANGUAGE', 'BRAZILIAN PORTUGUESE');
    PERFORM kovra.set_nls_parameters('NLS_DATE_FORMAT', 'DD/MM/YYYY');
END
$$;

-- 1 when the session's user may work on the company (KOVRA.USUARIO_EMPRESA; no rows = all).
CREATE FUNCTION kovra.permissao_empresa(p_empresa numeric) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    total numeric;
    minha numeric;
BEGIN
    IF p_empresa IS NULL OR NOT EXISTS (SELECT 1 FROM kovra_fis.empresa WHERE codigo_empresa = p_empresa) THEN
        RETURN 0;
    END IF;
    SELECT count(1), sum(CASE WHEN codigo_empresa = p_empresa THEN 1 ELSE 0 END) INTO total, minha
      FROM kovra.usuario_empresa WHERE username = kovra.usuario_sessao();
    RETURN CASE WHEN total = 0 OR minha > 0 THEN 1 ELSE 0 END;
END
$$;

-- The text without its trailing line breaks.
CREATE FUNCTION kovra.retira_enter_final(p_texto text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(regexp_replace(p_texto, '[\r\n]+$', ''), '')
$$;

-- ---- KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL -----------------------------------------------------
-- The session's pending inconsistencies (package variable V_PENDENTES), one per line:
-- empresa;especie;documento;chave;descrição.

CREATE FUNCTION kovra_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    linha text;
    f text[];
    resto text;
BEGIN
    FOREACH linha IN ARRAY string_to_array(COALESCE(kovra.variavel_pacote('PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES'), ''), E'\n') LOOP
        CONTINUE WHEN linha = '';
        f := ARRAY[]::text[];
        resto := linha;
        FOR i IN 1..4 LOOP
            IF strpos(resto, ';') = 0 THEN
                PERFORM kovra.erro_aplicacao(20050, 'Inconsistência contábil mal formada: ' || linha);
            END IF;
            f := f || substr(resto, 1, strpos(resto, ';') - 1);
            resto := substr(resto, strpos(resto, ';') + 1);
        END LOOP;
        INSERT INTO kovra_fis.inconsistencia_contabilizacao
               (codigo_empresa, data, especie, documento, chave, descricao_erro)
        VALUES (NULLIF(f[1], '')::numeric, kovra.sysdate(), NULLIF(f[2], ''),
                NULLIF(f[3], ''), NULLIF(f[4], '')::numeric, NULLIF(resto, ''));
    END LOOP;
END
$$;

CREATE FUNCTION kovra_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void LANGUAGE sql AS $$
    SELECT kovra.definir_variavel_pacote('PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES', NULL)
$$;

-- ---- KOVRA_VEN.PESO_BRUTO_PRODUTO --------------------------------------------------------------
-- Gross packing weight (kg) of pieces and boxes of a product: every box weighs its packaging,
-- every piece its plastic wrap when the packaging uses one.

CREATE FUNCTION kovra_ven.peso_bruto_produto(p_produto numeric, p_reservado numeric DEFAULT NULL,
                                             p_pecas numeric DEFAULT NULL, p_caixas numeric DEFAULT NULL)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    caixa numeric;
    plastica numeric;
    peso_plastica numeric;
BEGIN
    IF p_produto IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT COALESCE(e.peso, 0), COALESCE(e.utiliza_embalagem_plastica, 0), COALESCE(e.peso_embalagem_plastica, 0)
      INTO caixa, plastica, peso_plastica
      FROM kovra_ven.produto p LEFT JOIN kovra_ven.embalagem e ON e.id_embalagem = p.id_embalagem
     WHERE p.sequencial_produto = p_produto;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN COALESCE(p_caixas, 0) * caixa + COALESCE(p_pecas, 0) * CASE WHEN plastica = 1 THEN peso_plastica ELSE 0 END;
END
$$;

-- ---- KOVRA_VEN.PKG_LAYOUT_EXP ------------------------------------------------------------------

CREATE FUNCTION kovra_ven.pkg_layout_exp__setar_data_utilizacao(p_id numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF p_id IS NULL THEN
        PERFORM kovra.erro_aplicacao(20020, 'Layout Etiqueta não informado.');
    END IF;
    UPDATE kovra_ven.layout_exp SET data_utilizacao = kovra.sysdate()
     WHERE id_layout_exp = p_id;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20021, 'Layout Etiqueta (' || kovra.numero_texto(p_id) || ') não localizado.');
    END IF;
END
$$;

-- ---- KOVRA_PCP.PKG_PARAMETRO_BALANCA_ITEM ------------------------------------------------------

CREATE FUNCTION kovra_pcp.pkg_parametro_balanca_item__setar_porta_serial_balanca(p_id numeric, p_porta text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_porta text := upper(COALESCE(p_porta, ''));
    valida boolean;
BEGIN
    IF p_id IS NULL THEN
        PERFORM kovra.erro_aplicacao(20030, 'Item da balança não informado.');
    END IF;
    valida := v_porta ~ '^COM[1-9][0-9]?$';
    IF valida THEN
        valida := substr(v_porta, 4)::integer <= 20;
    END IF;
    IF NOT valida THEN
        PERFORM kovra.erro_aplicacao(20031, 'Porta serial inválida: ' || COALESCE(p_porta, '') || '.');
    END IF;
    UPDATE kovra_pcp.parametro_balanca_item SET porta = v_porta WHERE id_parametro_balanca_item = p_id;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20032, 'Item da balança (' || kovra.numero_texto(p_id) || ') não localizado.');
    END IF;
END
$$;

-- ---- KOVRA_PCP.PKG_PALLET ----------------------------------------------------------------------

-- The pallet of a routine's first argument: ORA-20040 when none is given, ORA-20042 when unknown.
CREATE FUNCTION kovra_pcp.pallet_informado(p_pallet numeric) RETURNS kovra_pcp.pallet LANGUAGE plpgsql AS $$
DECLARE
    p kovra_pcp.pallet;
BEGIN
    IF p_pallet IS NULL THEN
        PERFORM kovra.erro_aplicacao(20040, 'Pallet não informado.');
    END IF;
    SELECT * INTO p FROM kovra_pcp.pallet WHERE id_pallet = p_pallet;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20042, 'Pallet ' || kovra.numero_texto(p_pallet) || ' não cadastrado.');
    END IF;
    RETURN p;
END
$$;

-- Puts a stock box on an open pallet (and the pallet's cold room).
CREATE FUNCTION kovra_pcp.pkg_pallet__adiciona_caixa_pallet(p_pallet numeric, p_camara numeric, p_lote numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    p kovra_pcp.pallet;
    b record;
BEGIN
    IF p_pallet IS NOT NULL AND p_lote IS NULL THEN
        PERFORM kovra.erro_aplicacao(20041, 'Caixa não informada.');
    END IF;
    p := kovra_pcp.pallet_informado(p_pallet);
    IF p.situacao = 'C' THEN
        PERFORM kovra.erro_aplicacao(20043, 'Pallet ' || kovra.numero_texto(p_pallet) || ' está fechado.');
    END IF;
    SELECT sequencial_produto, id_pallet, COALESCE(cancelado, 0) cancelado, COALESCE(expedido, 0) expedido,
           numero_caixa INTO b
      FROM kovra_pcp.lote_entrada WHERE id_lote_entrada = p_lote;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20044, 'Caixa (lote ' || kovra.numero_texto(p_lote) || ') não cadastrada.');
    END IF;
    IF b.cancelado = 1 THEN
        PERFORM kovra.erro_aplicacao(20045, 'Caixa ' || COALESCE(b.numero_caixa::text, '') || ' está cancelada.');
    END IF;
    IF b.expedido = 1 THEN
        PERFORM kovra.erro_aplicacao(20046, 'Caixa ' || COALESCE(b.numero_caixa::text, '') || ' já foi expedida.');
    END IF;
    IF b.id_pallet IS NOT NULL AND b.id_pallet <> p_pallet THEN
        PERFORM kovra.erro_aplicacao(20047, 'Caixa ' || COALESCE(b.numero_caixa::text, '') || ' já está no pallet '
                                            || kovra.numero_texto(b.id_pallet) || '.');
    END IF;
    -- A single-product pallet (type N) takes its product and those listed as similar to it.
    IF COALESCE(p.tipo, 'N') = 'N' AND p.sequencial_produto IS NOT NULL AND b.sequencial_produto IS NOT NULL
       AND p.sequencial_produto <> b.sequencial_produto
       AND NOT EXISTS (SELECT 1 FROM kovra_ven.produto_similar_pallet
                        WHERE sequencial_produto = p.sequencial_produto
                          AND sequencial_produto_filho = b.sequencial_produto) THEN
        PERFORM kovra.erro_aplicacao(20048, 'O produto da caixa ' || COALESCE(b.numero_caixa::text, '')
                                            || ' é diferente do produto do pallet ' || kovra.numero_texto(p_pallet) || '.');
    END IF;
    UPDATE kovra_pcp.lote_entrada SET id_pallet = p_pallet, id_camara = COALESCE(p_camara, p.id_camara, id_camara)
     WHERE id_lote_entrada = p_lote;
    IF p_camara IS NOT NULL AND p.id_camara IS NULL THEN
        UPDATE kovra_pcp.pallet SET id_camara = p_camara WHERE id_pallet = p_pallet;
    END IF;
END
$$;

-- Puts a pallet (and its boxes) into a storage address: 'U' holds one pallet, 'C' at most
-- NUMERO_POSICOES, 'L' any number; 'B' in SITUACAO blocks it (cold room null or 0: the address's).
CREATE FUNCTION kovra_pcp.pkg_pallet__alocar_pallet(p_pallet numeric, p_endereco numeric, p_camara numeric DEFAULT NULL)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    p kovra_pcp.pallet;
    e record;
    ocupadas numeric;
    outros numeric;
    camara numeric := COALESCE(p_camara, 0);
BEGIN
    IF p_pallet IS NOT NULL AND p_endereco IS NULL THEN
        PERFORM kovra.erro_aplicacao(20080, 'Endereço não informado.');
    END IF;
    p := kovra_pcp.pallet_informado(p_pallet);
    IF p.id_endereco_almoxarifado IS NOT NULL THEN
        PERFORM kovra.erro_aplicacao(20049, 'Pallet ' || kovra.numero_texto(p_pallet) || ' já está endereçado.');
    END IF;
    SELECT COALESCE(ativo, 0) ativo, COALESCE(situacao, 'L') situacao, COALESCE(tipo_endereco, 'L') tipo,
           COALESCE(alocado, 0) alocado, COALESCE(numero_posicoes, 0) posicoes,
           COALESCE(permite_misturar_produtos, 0) misturar, id_camara, busca INTO e
      FROM kovra_mat.endereco_almoxarifado WHERE id_endereco_almoxarifado = p_endereco;
    IF NOT FOUND OR e.ativo <> 1 THEN
        PERFORM kovra.erro_aplicacao(20081, 'Endereço ' || kovra.numero_texto(p_endereco) || ' não cadastrado ou inativo.');
    END IF;
    IF e.situacao = 'B' THEN
        PERFORM kovra.erro_aplicacao(20082, 'Endereço ' || COALESCE(e.busca::text, '') || ' está bloqueado.');
    END IF;
    IF camara <> 0 AND e.id_camara IS NOT NULL AND e.id_camara <> camara THEN
        PERFORM kovra.erro_aplicacao(20083, 'Endereço ' || COALESCE(e.busca::text, '') || ' não pertence à câmara '
                                            || kovra.numero_texto(camara) || '.');
    END IF;
    SELECT count(1), sum(CASE WHEN sequencial_produto = p.sequencial_produto THEN 0 ELSE 1 END) INTO ocupadas, outros
      FROM kovra_pcp.pallet WHERE id_endereco_almoxarifado = p_endereco;
    IF e.tipo = 'U' AND (ocupadas > 0 OR e.alocado = 1) THEN
        PERFORM kovra.erro_aplicacao(20084, 'Endereço ' || COALESCE(e.busca::text, '') || ' já está ocupado.');
    END IF;
    IF e.tipo = 'C' AND ocupadas >= e.posicoes THEN
        PERFORM kovra.erro_aplicacao(20085, 'Endereço ' || COALESCE(e.busca::text, '') || ' não tem posição livre.');
    END IF;
    IF ocupadas > 0 AND e.misturar = 0 AND COALESCE(outros, 0) > 0 THEN
        PERFORM kovra.erro_aplicacao(20086, 'Endereço ' || COALESCE(e.busca::text, '') || ' não permite misturar produtos.');
    END IF;
    IF camara = 0 THEN
        camara := e.id_camara;
    END IF;
    UPDATE kovra_pcp.pallet SET id_endereco_almoxarifado = p_endereco, id_camara = COALESCE(camara, id_camara)
     WHERE id_pallet = p_pallet;
    UPDATE kovra_pcp.lote_entrada SET id_endereco_almoxarifado = p_endereco, id_camara = COALESCE(camara, id_camara)
     WHERE id_pallet = p_pallet;
    UPDATE kovra_mat.endereco_almoxarifado SET alocado = 1 WHERE id_endereco_almoxarifado = p_endereco;
END
$$;

-- Takes a pallet (and its boxes) out of its address.
CREATE FUNCTION kovra_pcp.pkg_pallet__desalocar_pallet(p_pallet numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    p kovra_pcp.pallet;
BEGIN
    p := kovra_pcp.pallet_informado(p_pallet);
    IF p.id_endereco_almoxarifado IS NULL THEN
        PERFORM kovra.erro_aplicacao(20087, 'Pallet ' || kovra.numero_texto(p_pallet) || ' não está endereçado.');
    END IF;
    UPDATE kovra_pcp.pallet SET id_endereco_almoxarifado = NULL WHERE id_pallet = p_pallet;
    UPDATE kovra_pcp.lote_entrada SET id_endereco_almoxarifado = NULL WHERE id_pallet = p_pallet;
    UPDATE kovra_mat.endereco_almoxarifado SET alocado = 0
     WHERE id_endereco_almoxarifado = p.id_endereco_almoxarifado
       AND NOT EXISTS (SELECT 1 FROM kovra_pcp.pallet WHERE id_endereco_almoxarifado = p.id_endereco_almoxarifado);
END
$$;

-- ---- KOVRA_FRO / KOVRA_MAT descriptions, KOVRA_VEN.PKG_NOTA_SAIDA -----------------------------

CREATE FUNCTION kovra_fro.descricao_equipamento(p_codigo numeric) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT descricao::text FROM kovra_fro.equipamento WHERE codigo_equipamento = p_codigo LIMIT 1
$$;

CREATE FUNCTION kovra_mat.descricao_almoxarifado(p_codigo numeric) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT nome::text FROM kovra_mat.almoxarifado WHERE codigo_almoxarifado = p_codigo LIMIT 1
$$;

-- The company's billing date: its KOVRA_VEN.PARAMETROS.DATA_FATURAMENTO when set, else today.
CREATE FUNCTION kovra_ven.pkg_nota_saida__data_faturamento(p_empresa numeric) RETURNS oracle.date
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d oracle.date;
BEGIN
    IF p_empresa IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT COALESCE(date_trunc('day', data_faturamento), date_trunc('day', kovra.sysdate()))::oracle.date INTO d
      FROM kovra_ven.parametros WHERE codigo_empresa = p_empresa LIMIT 1;
    IF NOT FOUND THEN
        d := date_trunc('day', kovra.sysdate())::oracle.date;
    END IF;
    RETURN d;
END
$$;

-- ---- KOVRA_PCP: stock box movements, production programmes -------------------------------------

-- Posts one movement of a stock box (its id the first argument; the movement's other figures, as
-- the label job passes them, are not kept here).
CREATE FUNCTION kovra_pcp.pkg_conta_corrente_lote__incluir(p_lote numeric, p_2 text DEFAULT NULL,
    p_3 text DEFAULT NULL, p_4 text DEFAULT NULL, p_5 text DEFAULT NULL, p_6 text DEFAULT NULL,
    p_sequencial_produto numeric DEFAULT NULL, p_codigo_almoxarifado numeric DEFAULT NULL,
    p_numero_caixa text DEFAULT NULL, p_data_producao timestamp DEFAULT NULL, p_peso numeric DEFAULT NULL,
    p_id_lote_origem numeric DEFAULT NULL, p_tipo_movimento text DEFAULT NULL, p_especie_movimento text DEFAULT NULL,
    p_15 text DEFAULT NULL, p_16 text DEFAULT NULL, p_17 numeric DEFAULT NULL) RETURNS void LANGUAGE sql AS $$
    INSERT INTO kovra_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, data_criacao)
    VALUES (nextval('kovra_pcp.sq_conta_corrente_lote'), p_lote, kovra.sysdate())
$$;

CREATE FUNCTION kovra_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(p_id numeric) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT situacao::text FROM kovra_pcp.tabela_pcp WHERE id_tabela_pcp = p_id LIMIT 1
$$;

-- ---- KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE, PKG_ITEM_RECEPCAO_MATERIAL --------------------------------

-- Recomputes an order item's served quantity and weight from its lots.
CREATE FUNCTION kovra_ven.pkg_item_pedido_lote__atualiza_item_pedido(p_item numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_item IS NULL THEN
        PERFORM kovra.erro_aplicacao(20090, 'Item do pedido não informado.');
    END IF;
    UPDATE kovra_ven.item_pedido SET
           quantidade_atendida = (SELECT COALESCE(sum(quantidade), 0) FROM kovra_ven.item_pedido_lote l
                                   WHERE l.sequencial_item_pedido = p_item),
           peso_atendido = (SELECT COALESCE(sum(peso), 0) FROM kovra_ven.item_pedido_lote l
                             WHERE l.sequencial_item_pedido = p_item)
     WHERE sequencial_item_pedido = p_item;
    IF NOT FOUND THEN
        PERFORM kovra.erro_aplicacao(20091, 'Item do pedido ' || kovra.numero_texto(p_item) || ' não cadastrado.');
    END IF;
END
$$;

-- Records a weighed material of a reception.
CREATE FUNCTION kovra_ven.pkg_item_recepcao_material__incluir(p_recepcao numeric, p_material numeric,
    p_peso numeric, p_quantidade numeric DEFAULT NULL, p_forma text DEFAULT NULL) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF p_recepcao IS NULL OR NOT EXISTS (SELECT 1 FROM kovra_ven.recepcao_produto WHERE id_recepcao_produto = p_recepcao) THEN
        PERFORM kovra.erro_aplicacao(20070, 'Recepção não encontrada.');
    END IF;
    IF p_material IS NULL OR NOT EXISTS (SELECT 1 FROM kovra_mat.material WHERE codigo_material = p_material) THEN
        PERFORM kovra.erro_aplicacao(20071, 'Material ' || COALESCE(kovra.numero_texto(p_material), '') || ' não cadastrado.');
    END IF;
    IF p_peso IS NULL OR p_peso <= 0 THEN
        PERFORM kovra.erro_aplicacao(20072, 'Peso do material deve ser maior que zero.');
    END IF;
    IF COALESCE(p_quantidade, 0) < 0 THEN
        PERFORM kovra.erro_aplicacao(20073, 'Quantidade do material não pode ser negativa.');
    END IF;
    INSERT INTO kovra_ven.item_recepcao_material (id_item_recepcao_material, id_recepcao_produto, codigo_material,
           peso, quantidade, forma_entrada, usuario, data_criacao)
    VALUES (nextval('kovra_ven.sq_item_recepcao_material'), p_recepcao, p_material, p_peso, COALESCE(p_quantidade, 0),
            NULLIF(p_forma, ''), kovra.usuario_sessao(), kovra.sysdate());
END
$$;
