-- The plant database on a PostgreSQL server: what the embedded engine keeps per connection.
-- Written in the server's own SQL and PL/pgSQL (init-db runs these files as they stand, after the
-- schema files and before the triggers and the demo plant).
--
-- Session-only tables (Oracle's global temporary tables KOVRA.CLAUSULA_IN, KOVRA.KOVRA_SESSION,
-- KOVRA_VEN.TEMP_CERTIFICADO_AVULSA): the rows live in a table of every session's rows, each row
-- marked with its session; the plant's name is a view of the current session's rows, which takes
-- inserts, updates and deletes as the table would. The rows of sessions that have ended are
-- removed when a session first writes into the table.

-- The current session: its server process and the moment it started (a process number is reused).
-- Read from the server's activity view once per session and kept in a setting of the session
-- (every row written and read of a session table asks for it; the view's snapshot of every
-- process costs a fraction of a millisecond). A kept value of another process is not taken.
CREATE FUNCTION kovra.sessao() RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
    s text := current_setting('kovra.sessao', true);
BEGIN
    IF s IS NULL OR split_part(s, ':', 1) <> pg_backend_pid()::text THEN
        SELECT pg_backend_pid()::text || ':' || extract(epoch FROM a.backend_start)::text INTO s
          FROM pg_catalog.pg_stat_activity a WHERE a.pid = pg_backend_pid();
        PERFORM set_config('kovra.sessao', s, false);
    END IF;
    RETURN s;
END
$$;

-- The rows of ended sessions go at a session's first write into each session table: the setting
-- "kovra_limpeza.<schema>__<table>" holds the key of the session that cleaned it, so its later
-- writes read the activity view no more. (A first write that is rolled back takes its cleaning and
-- the setting with it: the next write cleans again.) An ended session's rows are never seen
-- meanwhile: every view reads only the rows of its own session's key.
CREATE FUNCTION kovra.limpar_sessoes_encerradas() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    marca text := 'kovra_limpeza.' || TG_TABLE_SCHEMA || '__' || TG_TABLE_NAME;
    s text := kovra.sessao();
BEGIN
    IF current_setting(marca, true) IS DISTINCT FROM s THEN
        EXECUTE format('DELETE FROM %I.%I t WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a '
                       'WHERE a.pid = t.sessao_pid) OR (t.sessao_pid = pg_backend_pid() AND t.sessao <> $1)',
                       TG_TABLE_SCHEMA, TG_TABLE_NAME) USING s;
        PERFORM set_config(marca, s, false);
    END IF;
    RETURN NULL;
END
$$;

CREATE TABLE kovra.clausula_in_sessoes (
    sessao text NOT NULL DEFAULT kovra.sessao(),
    sessao_pid integer NOT NULL DEFAULT pg_backend_pid(),
    chave numeric NOT NULL,
    numero numeric,
    data oracle.date,
    caracter varchar(4000)
);
CREATE INDEX ix_clausula_in_sessoes ON kovra.clausula_in_sessoes (sessao, chave);
CREATE TRIGGER tg_clausula_in_sessoes_bi BEFORE INSERT ON kovra.clausula_in_sessoes
    FOR EACH STATEMENT EXECUTE FUNCTION kovra.limpar_sessoes_encerradas();
CREATE VIEW kovra.clausula_in AS
    SELECT chave, numero, data, caracter FROM kovra.clausula_in_sessoes WHERE sessao = kovra.sessao();

CREATE TABLE kovra.kovra_session_sessoes (
    sessao text NOT NULL DEFAULT kovra.sessao(),
    sessao_pid integer NOT NULL DEFAULT pg_backend_pid(),
    name varchar(200) NOT NULL,
    c_value varchar(4000),
    n_value numeric
);
CREATE INDEX ix_kovra_session_sessoes ON kovra.kovra_session_sessoes (sessao, name);
CREATE TRIGGER tg_kovra_session_sessoes_bi BEFORE INSERT ON kovra.kovra_session_sessoes
    FOR EACH STATEMENT EXECUTE FUNCTION kovra.limpar_sessoes_encerradas();
CREATE VIEW kovra.kovra_session AS
    SELECT name, c_value, n_value FROM kovra.kovra_session_sessoes WHERE sessao = kovra.sessao();

-- The schema file declares KOVRA_VEN.TEMP_CERTIFICADO_AVULSA as the table Oracle knows (the
-- embedded engine's session table of the same name hides it); here the session view takes its place.
DROP TABLE kovra_ven.temp_certificado_avulsa;
CREATE TABLE kovra_ven.temp_certificado_avulsa_sessoes (
    sessao text NOT NULL DEFAULT kovra.sessao(),
    sessao_pid integer NOT NULL DEFAULT pg_backend_pid(),
    id_temp_certificado_avulsa numeric,
    sequencial_produto numeric,
    descricao varchar(200),
    peso numeric,
    volume numeric,
    natureza varchar(200)
);
CREATE TRIGGER tg_temp_certificado_avulsa_sessoes_bi BEFORE INSERT ON kovra_ven.temp_certificado_avulsa_sessoes
    FOR EACH STATEMENT EXECUTE FUNCTION kovra.limpar_sessoes_encerradas();
CREATE VIEW kovra_ven.temp_certificado_avulsa AS
    SELECT id_temp_certificado_avulsa, sequencial_produto, descricao, peso, volume, natureza
      FROM kovra_ven.temp_certificado_avulsa_sessoes WHERE sessao = kovra.sessao();

-- Package variables (PKG.V_NAME): the session's settings "kovra_pkg.<pkg>__<name>". Like
-- every setting of the server, a value set by a statement that fails is undone with it.
CREATE FUNCTION kovra.variavel_pacote(nome text) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT NULLIF(current_setting('kovra_pkg.' || lower(replace(nome, '.', '__')), true), '')
$$;
CREATE FUNCTION kovra.definir_variavel_pacote(nome text, valor text) RETURNS void LANGUAGE sql AS $$
    SELECT set_config('kovra_pkg.' || lower(replace(nome, '.', '__')), COALESCE(valor, ''), false);
$$;

-- The plant's user of the session (USER): the user that logged on, else the server's login.
CREATE FUNCTION kovra.usuario_sessao() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT COALESCE(NULLIF(current_setting('kovra.usuario', true), ''), upper(current_user::text))
$$;

-- SYSDATE of the routines: the server's clock to the second, or the session's own clock when it
-- sets one (kovra.relogio, a date-time: tests of the routines run on a clock of their own).
CREATE FUNCTION kovra.sysdate() RETURNS oracle.date LANGUAGE sql STABLE AS $$
    SELECT date_trunc('second', COALESCE(NULLIF(current_setting('kovra.relogio', true), '')::timestamp,
                                         localtimestamp))::oracle.date
$$;

-- A number as the routines write it in their messages (no trailing zeros).
CREATE FUNCTION kovra.numero_texto(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT trim_scale(v)::text
$$;

-- RAISE_APPLICATION_ERROR: the message "ORA-<code>: <text>", as the embedded routines raise it.
CREATE FUNCTION kovra.erro_aplicacao(codigo integer, mensagem text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION USING MESSAGE = 'ORA-' || lpad(abs(codigo)::text, 5, '0') || ': ' || mensagem,
                          ERRCODE = 'P0001';
END
$$;
