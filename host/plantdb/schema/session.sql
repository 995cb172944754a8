-- Session-only tables: every connection has its own rows (Oracle's global temporary tables).
-- Run on each new connection; the rows live as long as the connection.

CREATE GLOBAL TEMPORARY TABLE KOVRA.CLAUSULA_IN (
    CHAVE NUMBER NOT NULL,
    NUMERO NUMBER,
    DATA DATE,
    CARACTER VARCHAR2(4000)
) ON COMMIT PRESERVE ROWS;

CREATE GLOBAL TEMPORARY TABLE KOVRA.KOVRA_SESSION (
    NAME VARCHAR2(200) NOT NULL,
    C_VALUE VARCHAR2(4000),
    N_VALUE NUMBER
) ON COMMIT PRESERVE ROWS;
