-- The outside service that receives closed and reopened receptions: the API "DolvantiWebhooks" and
-- its resource "RecebimentoProdutos". The API has no address, so nothing is published until one is
-- set (scripts/demo points it at `kovra-host webhook-responder` and gives it a password).
INSERT INTO KOVRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA)
VALUES (1, 'DolvantiWebhooks', NULL, 'kovra', NULL);
INSERT INTO KOVRA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE,
    FREQUENCIA, RESOLVE_AUTOMATICO)
VALUES (1, 1, 'RecebimentoProdutos', 'webhooks/recebimento-produtos', 0, 0);
