#pragma once
// The pallet addressing's statements without a window: the chamber, address and pallet a read
// label names, the checks before a pallet goes into an address (its market, the products an address
// may mix, a blocked or full address) and the confirmation that allocates or frees the pallets read,
// all in one transaction. The addressing window (TF_EnderecamentoPallet) shows it; every value is a
// bound parameter.
#include "platform/db/query.h"
#include "platform/db/session.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::pallets {

// A pallet or chamber/address number as labels carry it: 1 to 18 ASCII digits, nothing else.
std::optional<std::int64_t> NumeroEtiqueta(const std::string& texto);

// A refusal the operator reads in the large message window (fonte 0: its default size).
struct RecusaEnderecamento {
    std::string texto;
    int fonte = 0;
};

// A pallet as a read label finds it.
struct PalletLido {
    std::string situacao;
    std::string situacaoDescricao;
    double idDestinoAbate = 0; // its market; 0 none
};

// An address typed or read, as the company's active addresses hold it.
struct EnderecoLido {
    double id = 0;
    std::string descricao;
    double codigoCamara = 0;
    std::string tipo; // 'U' single, 'L' free, 'C' collective
    bool alocado = false;
    double pallets = 0;  // pallets in it
    double posicoes = 0; // a collective address's positions
    double idDestinoAbate = 0;
};

// The first available address of a chamber.
struct EnderecoDisponivel {
    double id = 0;
    std::optional<std::int64_t> codigo; // its search code, when it is a number
    std::string descricao;
    double idDestinoAbate = 0;
};

struct CamaraLida {
    double id = 0;
    std::string descricao;
};

class PalletAddressing {
public:
    // On the session given (null: the one of the alias "Data_Base" at each use).
    explicit PalletAddressing(std::shared_ptr<db::Session> sessao = nullptr);

    // The pallet list's statement, with its marker for the pallets read (ClausulaInPallets of the
    // addressing window).
    static std::string SqlListaPallets();
    // The searches of an available address (of the chamber typed, when the chamber is asked) and of
    // a chamber of the company.
    static std::string SqlPesquisaEnderecos(bool daCamara);
    static std::string SqlPesquisaCamaras();

    // INFORMA_CAMARA_ENDERECAMENTO of the company's settings (nullopt: no settings row).
    std::optional<std::int64_t> InformaCamara(const db::Value& empresa);
    // A chamber label's chamber code and an address label's search code, by their ids (Null: none).
    db::Value CodigoCamaraPorId(std::int64_t idCamara);
    db::Value BuscaEnderecoPorId(std::int64_t idEndereco);
    double IdCamaraPorCodigo(double codigoCamara);
    std::optional<PalletLido> Pallet(std::int64_t idPallet);
    // The refusal of a pallet in an address that may not mix products (nullopt: it may go there).
    std::optional<RecusaEnderecamento> RecusaMistura(double idPallet, double idEndereco, double idCamara);
    std::optional<EnderecoLido> Endereco(double busca, double codigoCamara, const db::Value& empresa);
    // Why an address cannot take the next pallet (single and taken, single and allocated,
    // collective and full).
    static std::optional<std::string> RecusaOcupacao(const EnderecoLido& endereco);
    // The reason an address is blocked for (nullopt: it is not).
    std::optional<std::string> MotivoBloqueio(double idEndereco);
    std::optional<CamaraLida> Camara(double codigoCamara, const db::Value& empresa);
    std::optional<EnderecoDisponivel> PrimeiroEnderecoDisponivel(double codigoCamara, const db::Value& empresa);

    // One confirmation, in one transaction (a savepoint when the caller has one open). Entrada:
    // each pallet not yet in the address is checked (market, mixing) and allocated; the first refusal
    // undoes them all and is returned. Saída: the pallets still in an address are freed. An error
    // undoes the confirmation and goes on up.
    std::optional<RecusaEnderecamento> ConfirmaEntrada(const std::vector<std::int64_t>& pallets, double idEndereco,
                                                       double idCamara, double idDestinoAbateEndereco);
    void ConfirmaSaida(const std::vector<std::int64_t>& pallets);

    std::unique_ptr<db::Query> Q_Parametros;
    std::unique_ptr<db::Query> Q_BuscaPallet;
    std::unique_ptr<db::Query> Q_Endereco;

private:
    std::shared_ptr<db::Session> sessao() const;
    db::Value enderecoAtual(std::int64_t idPallet);
    std::shared_ptr<db::Session> sessao_;
};

} // namespace kovra::pallets
