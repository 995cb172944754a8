/*
 * Gathers what the reception windows need to know about one opening. PreparaContexto runs a series
 * of single-row queries through Linha, each copied into a SettingsRow that no longer depends on
 * its query, so these settings stay as they were when read. The record is different: campo, texto
 * and the helpers built on them read it live through the pointer, so their answers follow the row
 * it stands on.
 */
#include "reception/core/reception_context.h"
#include "common/U_KOVRA.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include <cstdio>
#include <string>
#include <vector>

namespace kovra::reception {

SettingsRow SettingsRow::from(const db::Query& q)
{
    std::map<std::string, db::Value> values;
    if (!q.active() || q.isEmpty())
        return SettingsRow{};
    // Names are stored in upper case and looked up the same way, so callers may write a column in
    // either case.
    for (const auto& f : q.fields())
        values[text::upper(f->fieldName())] = f->value();
    return SettingsRow{std::move(values)};
}

db::Value SettingsRow::operator[](const std::string& column) const
{
    auto it = values_.find(text::upper(column));
    return it == values_.end() ? db::Value{} : it->second;
}

// Settings may be kept as text, so "3" also gives 3. Text that stod cannot read falls through to
// whenNull, as do a Null and a missing column.
double SettingsRow::number(const std::string& column, double whenNull) const
{
    db::Value v = (*this)[column];
    if (auto n = v.number())
        return *n;
    if (v.isText()) {
        try {
            return std::stod(std::get<std::string>(v.storage()));
        } catch (const std::exception&) { // text that is no number reads as Null
        }
    }
    return whenNull;
}

std::string SettingsRow::text(const std::string& column) const
{
    db::Value v = (*this)[column];
    return db::valueToString(v);
}

db::Value ReceptionContext::campo(const std::string& nome) const
{
    if (!record || !record->active() || record->isEmpty())
        return db::Value{};
    db::Field* f = record->findField(nome);
    return f ? f->value() : db::Value{};
}

std::string ReceptionContext::texto(const std::string& nome) const
{
    if (!record || !record->active() || record->isEmpty())
        return {};
    db::Field* f = record->findField(nome);
    return f ? f->asString() : std::string{};
}

// Returns 0 when there is no record, no such field or no number in it.
double ReceptionContext::idRecepcao() const { return campo("ID_RECEPCAO_PRODUTO").number().value_or(0); }

std::string ReceptionContext::tipoRecepcao() const { return texto("Tipo Recepção"); }
std::string ReceptionContext::formaEntrada() const { return texto("Forma Entrada"); }

namespace {

SettingsRow Linha(const std::vector<std::string>& sql, const db::Params& params)
{
    db::Query q;
    q.setSql(sql);
    for (const auto& [nome, valor] : params)
        q.paramByName(nome).value = valor;
    q.open();
    return SettingsRow::from(q);
}

} // namespace

// The record is only stored here, not read, so it may still be null or closed.
void PreparaContexto(ReceptionContext& c, db::Query* registro, double codigoEmpresa)
{
    c.session = db::Session::byAlias(db::kDataBase);
    c.record = registro;
    c.codigoEmpresa = codigoEmpresa;
    const db::Params empresa{{"CODIGO_EMPRESA", codigoEmpresa}};
    c.parametrosVen = Linha({"SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"}, empresa);
    c.parametrosPcp = Linha({"SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"}, empresa);
    // The box-number prefix: the company's code as "000" when its labels print it.
    const SettingsRow numeracao = Linha(
        {"SELECT IMPRIME_EMPRESA FROM KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"},
        empresa);
    // Cleared first because a context filled before may hold another company's prefix.
    c.prefixoEmpresaEtiqueta.clear();
    // With no numbering row, number returns 0 and the prefix stays empty.
    if (numeracao.number("IMPRIME_EMPRESA") == 1) {
        char buf[32];
        // Three digits is a minimum width: company 7 gives "007" and 1234 gives "1234".
        std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(codigoEmpresa));
        c.prefixoEmpresaEtiqueta = buf;
    }
    // Must come before the station query, which takes this name as its parameter.
    c.nomeTerminal = U_KOVRA::RetornaNomeEstacao();
    c.estacao = Linha(
        {"SELECT * FROM KOVRA_PCP.PARAMETRO_BALANCA", " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ESTACAO = :ESTACAO"},
        {{"CODIGO_EMPRESA", codigoEmpresa}, {"ESTACAO", c.nomeTerminal}});
    // USER is the database account of the connection, so this finds the employee by the logged-on
    // user.
    c.funcionario = Linha({"SELECT * FROM KOVRA_RH.FUNCIONARIO WHERE USERNAME = USER"}, {});
    c.versaoControleEstoque =
        static_cast<int>(U_KOVRA::RetornaConfiguracao("VERSAO_CONTROLE_ESTOQUE").number().value_or(0));
    c.codigoPaisEmpresa = U_KOVRA::RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
    c.encerrou = false;
}

} // namespace kovra::reception
