-- The label outbox: every label of a box is recorded in the transaction that commits the box, and
-- marked once the printer port or spooler took its bytes. A station that stopped in between finds
-- its pending labels at the next opening of a reception window, and the operator prints them again
-- or discards them. SITUACAO: 'P' pending, 'I' printed, 'D' discarded (or its box undone).
-- REQUISICAO holds what the label prints from (the request's values, as JSON).

CREATE TABLE KOVRA_PCP.ETIQUETA_PENDENTE (
    ID_ETIQUETA_PENDENTE NUMBER NOT NULL,
    ESTACAO VARCHAR2(200) NOT NULL,
    ID_LOTE_ENTRADA NUMBER,
    NUMERO_CAIXA VARCHAR2(200),
    ID_PALLET NUMBER,
    ID_GANCHEIRA NUMBER,
    ID_LAYOUT_EXP NUMBER,
    PORTA_IMPRESSORA VARCHAR2(200),
    REQUISICAO CLOB,
    SITUACAO VARCHAR2(1) DEFAULT 'P' NOT NULL,
    DATA_CRIACAO DATE,
    DATA_SITUACAO DATE,
    USUARIO_SITUACAO VARCHAR2(200),
    CONSTRAINT PK_ETIQUETA_PENDENTE PRIMARY KEY (ID_ETIQUETA_PENDENTE)
);

CREATE INDEX IX_ETIQUETA_PENDENTE_ESTACAO ON KOVRA_PCP.ETIQUETA_PENDENTE (ESTACAO, SITUACAO);

CREATE SEQUENCE KOVRA_PCP.SQ_ETIQUETA_PENDENTE START WITH 1 INCREMENT BY 1;
