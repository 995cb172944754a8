#pragma once
// ReceptionContext: what the reception windows share about the reception being worked on. The list
// window owns it and hands it to the window it opens; the detail windows, the reversal and boxes
// windows, the readers and the item writer read it instead of reaching into the list window.
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/db/value.h"
#include <map>
#include <memory>
#include <string>

namespace kovra::reception {

// One settings row read once per opening, by column name (upper case); a missing row or column
// reads as Null.
class SettingsRow {
public:
    SettingsRow() = default;
    explicit SettingsRow(std::map<std::string, db::Value> values) : values_(std::move(values)) {}
    // Reads the first row of an open query into a settings row (no row: empty).
    static SettingsRow from(const db::Query& q);
    db::Value operator[](const std::string& column) const;
    double number(const std::string& column, double whenNull = 0) const;
    std::string text(const std::string& column) const;
    bool empty() const { return values_.empty(); }

private:
    std::map<std::string, db::Value> values_;
};

struct ReceptionContext {
    std::shared_ptr<db::Session> session;
    // The reception record (the list window's MainTable, not owned): header fields by the names
    // its query gives them ("Tipo Recepção", "Forma Entrada", "Número Nota Entrada", ...).
    db::Query* record = nullptr;

    // The reception's company ("Código Empresa"): every rule, lookup and prefix uses this one.
    double codigoEmpresa = 0;
    std::string prefixoEmpresaEtiqueta; // "000"-formatted company code, or empty
    SettingsRow parametrosVen;          // KOVRA_VEN.PARAMETROS of the company
    SettingsRow parametrosPcp;          // KOVRA_PCP.PARAMETROS of the company
    SettingsRow estacao;                // the station row of KOVRA_PCP.PARAMETRO_BALANCA
    SettingsRow funcionario;            // KOVRA_RH.FUNCIONARIO of USERNAME = USER
    std::string nomeTerminal;           // station name
    int versaoControleEstoque = 0;      // VERSAO_CONTROLE_ESTOQUE
    db::Value codigoPaisEmpresa;        // CODIGO_PAIS_EMPRESA
    bool encerrou = false;              // the reception being opened is closed
    // The result of the list window's last password confirmation (the opening's or the supervisor's
    // for manual weighing): held by the list until a confirmation is refused or cancelled, or the
    // list closes.
    bool loginConfirmado = false;

    // The record's values (Null when the record or the field is missing).
    db::Value campo(const std::string& nome) const;
    std::string texto(const std::string& nome) const;
    double idRecepcao() const;
    std::string tipoRecepcao() const; // "E", "N", "X", "C", "R", "A", "D", "M"
    std::string formaEntrada() const; // "L", "B", "M", "P", "A"
};

// Fills the context for one opening of the reception on `registro`, of company `codigoEmpresa`
// (the reception's own "Código Empresa"; the list's selected company for a new one): its settings
// rows, the box-number prefix, the station, the user and the system settings. The confirmation of
// a password and the closed flag start cleared.
void PreparaContexto(ReceptionContext& contexto, db::Query* registro, double codigoEmpresa);

} // namespace kovra::reception
