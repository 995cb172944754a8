/*
 * Gives the reception code null-tolerant reads of two kinds of row: a settings row copied out of a
 * query, and the current reception record read live. The settings copy is keyed by upper-cased
 * column name, so lookups ignore case and do not need the query any more. A missing column or an
 * empty row gives Null, empty text or the caller's default, not an error.
 */
#include "reception/reception_context.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include <string>

namespace kovra::reception {

SettingsRow SettingsRow::from(const db::Query& q)
{
    std::map<std::string, db::Value> values;
    if (!q.active() || q.isEmpty())
        return SettingsRow{};
    // Columns whose names differ only in case share one key, and the later one wins.
    for (const auto& f : q.fields())
        values[text::upper(f->fieldName())] = f->value();
    return SettingsRow{std::move(values)};
}

db::Value SettingsRow::operator[](const std::string& column) const
{
    auto it = values_.find(text::upper(column));
    return it == values_.end() ? db::Value{} : it->second;
}

double SettingsRow::number(const std::string& column, double whenNull) const
{
    db::Value v = (*this)[column];
    if (auto n = v.number())
        return *n;
    // std::stod reads the leading number and ignores the rest, so "12 kg" gives 12.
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

double ReceptionContext::idRecepcao() const { return campo("ID_RECEPCAO_PRODUTO").number().value_or(0); }

std::string ReceptionContext::tipoRecepcao() const { return texto("Tipo Recepção"); }
std::string ReceptionContext::formaEntrada() const { return texto("Forma Entrada"); }

} // namespace kovra::reception
