#pragma once
// The bank-slip field map: for each field of the outside bank-slip API's JSON, the column of the
// slip dataset that feeds it and the field's JSON type, in five lists, one per group of API fields.
// The lists are built once while the library loads, at the map's place among the SOAP clients, and
// freed when it unloads; nothing changes them in between.
#include "platform/soap/registry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::services::boletos {

// The JSON type of an API field.
enum class TJSONTipoCampo : std::uint8_t { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One entry of the map: the dataset column (empty when none feeds the field), the API field's name
// (empty in the payee, account and agreement lists) and its JSON type.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);

    const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void setNomeColunaDataSet(std::string value) { FNomeColunaDataSet = std::move(value); }
    const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
    void setNomeColunaAPI(std::string value) { FNomeColunaAPI = std::move(value); }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

private:
    std::string FNomeColunaDataSet;
    std::string FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// An entry of a list: its key text and its values. Keys may be empty and may repeat; the lists
// keep the order in which entries were added.
struct CampoMapa {
    std::string chave;
    TDeDadosParaJSON dados;
};
using ListaCampos = std::vector<CampoMapa>;

// The index of the first entry with that key.
std::optional<std::size_t> indiceDaChave(const ListaCampos& lista, std::string_view chave);

// The five lists; each holds no list before the map is built and after it is freed.
extern std::unique_ptr<const ListaCampos> CamposBoleto;    // the slip, its payer and payee data
extern std::unique_ptr<const ListaCampos> CamposImpressao; // the print request
extern std::unique_ptr<const ListaCampos> CamposCedente;   // the payee's registration
extern std::unique_ptr<const ListaCampos> CamposConta;     // the bank account
extern std::unique_ptr<const ListaCampos> CamposConvenio;  // the collection agreement

// The module's initialization and finalization, guarded by its counter: the first initialization
// builds the five lists, the others only count; the finalization that brings the counter back to
// its start frees them (LiberaLista), CamposBoleto first.
void inicializa();
void finaliza();
// Frees a list and leaves the variable holding none; a variable without a list is left alone.
void LiberaLista(std::unique_ptr<const ListaCampos>& lista);

// The list sizes, "58/1/11/10/15" once built.
std::string resumo();

// The map's place in the load: builds the lists once per process and records the module's run
// (it registers nothing) in `target`.
void registerInto(soap::Registries& target);
// At load: the same into the process's registries, at most once; the lists are freed when the
// library unloads.
void registerClient();

} // namespace kovra::services::boletos
