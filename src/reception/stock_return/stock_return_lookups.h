#pragma once
// The stock return's header lookups: the outgoing document of the entity (a cancelled invoice, or
// one still authorised or denied when the company receives returns before cancelling), the entity,
// warehouse, destination and label language checks. Statements take every value as a bind
// parameter.
#include "platform/db/session.h"
#include "platform/db/value.h"

#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

// The situation filter of the outgoing documents (EXIGE_RECEPCAO_CANCELAMENTO).
std::string FiltroSituacaoNota(bool exigeRecepcaoCancelamento);

// The document search of an entity (parameter :CODIGO_ENTIDADE): number, series, date, value, and
// the document's key last. `numero`: only the documents with that number (parameter :NOTA_SAIDA).
std::string SqlPesquisaDocumento(bool exigeRecepcaoCancelamento, bool soNumero);

struct DocumentoSaida {
    double notaSaida = 0;
    std::string serie;
    db::Value dataSaida;
    double valorTotal = 0;
    double sequencialNotaSaida = 0;
};

// The documents of the entity with this number, newest first.
std::vector<DocumentoSaida> LocalizaDocumentos(db::Session& sessao, bool exigeRecepcaoCancelamento,
                                               const db::Value& codigoEntidade, const db::Value& numero);
// The document by its key (the search's answer).
std::optional<DocumentoSaida> DocumentoPorSequencial(db::Session& sessao, double sequencialNotaSaida);

inline constexpr const char* kMsgEntidadeObrigatoria =
    "Atenção! É necessário infiormar uma Entidade. Por favor verifique.";
// "Documento Fiscal N, não localizado. O Documento deverá estar Cancelado." (or "Autorizado ou Denegado.")
std::string MensagemDocumentoNaoLocalizado(const std::string& numero, bool exigeRecepcaoCancelamento);

// The entity search and its name (Null: no entity has that code).
std::string SqlPesquisaEntidade();
db::Value NomeEntidade(db::Session& sessao, const db::Value& codigoEntidade);

// The warehouses of the company (parameter :CODIGO_EMPRESA) and the name of one of them (Null:
// not a warehouse of the company).
std::string SqlPesquisaAlmoxarifado();
inline constexpr const char* kMsgAlmoxarifadoInvalido = "Atenção! Almoxarifado não cadastrado ou inativo no sistema! ";
db::Value NomeAlmoxarifado(db::Session& sessao, double codigoEmpresa, const db::Value& codigoAlmoxarifado);

// Active destinations with a cold room (the station addresses cold rooms) or without one.
std::string SqlPesquisaDestino(bool permiteEnderecarCamara);
inline constexpr const char* kMsgDestinoNaoLocalizado = "ATENÇÃO! Destino não localizado. Por favor verifique.";
struct DestinoRecepcao {
    double idDestino = 0;
    std::string codigo;
    std::string descricao;
};
std::optional<DestinoRecepcao> LocalizaDestino(db::Session& sessao, bool permiteEnderecarCamara,
                                               const std::string& codigo);

// Label languages; the description of one (Null: none).
std::string SqlPesquisaIdioma();
inline constexpr const char* kMsgIdiomaNaoEncontrado = "Idioma informado não encontrado!";
db::Value DescricaoIdioma(db::Session& sessao, const std::string& idIdioma);

// The weighing group's searches over the order lots of the reception's document (parameter
// :SEQUENCIAL_NOTA_SAIDA): the boxes this reception (:ID_RECEPCAO_PRODUTO) has not received yet,
// of one product (:CODIGO_PRODUTO) when `porProduto`; and the products shipped on it. Coupon boxes
// are not offered.
std::string SqlPesquisaCaixasDocumento(bool porProduto);
std::string SqlPesquisaProdutosDocumento();

// A product typed in the weighing group, as shipped on the document.
inline constexpr const char* kMsgDocumentoObrigatorio =
    "ATENÇÃO! É necessário informar o Número do Documento. Por favor verifique.";
std::string MensagemProdutoNaoExpedido(const std::string& notaSaida);
struct ProdutoDocumento {
    double sequencialProduto = 0;
    std::string descricao;
    double taraTotal = 0;  // production, reel and hook tares
    double pesoMinimo = 0; // 15 % of the product's gross weight
    bool utilizaGancheira = false;
    double quantidadePecaGancheira = 1; // boxes of its hook (QUANTIDADE_CAIXA_PALLET)
    std::string grupo, familia;
};
std::optional<ProdutoDocumento> ProdutoDoDocumento(db::Session& sessao, const db::Value& sequencialNotaSaida,
                                                   const std::string& codigoProduto);

// Palletizing needs the station's first printer port.
inline constexpr const char* kMsgPaletizarSemImpressora =
    "Atenção! É para realizar Paletização é necessário configurar a Impressora nos Parametros de "
    "Produto/Estação de Trabalho/Impressoras. Por favor, verifique!";

} // namespace kovra::reception
