/*
 * Completes and checks a reception record just before it is stored, by running a fixed list of
 * small functions over it. The early ones fill derived fields from codes and letters already in
 * the record; the later ones refuse a closed reception, a missing entity or a missing date. They
 * reach the record through the helpers at the top, where an absent column reads as null or empty
 * and a write to it is skipped.
 */
#include "reception/reception_post_rules.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"

namespace kovra::reception {

namespace {

db::Field* campo(db::Query& q, const std::string& nome) { return q.findField(nome); }

// An absent column counts as null, so a query without "Código Entidade" or "Data Recepção" is
// refused just like one with the field left blank.
bool nulo(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    return !f || f->isNull();
}

std::string texto(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    return f ? f->asString() : std::string{};
}

void define(db::Query& q, const std::string& nome, const db::Value& valor)
{
    if (db::Field* f = campo(q, nome))
        f->setValue(valor);
}

[[noreturn]] void recusa(const std::string& mensagem)
{
    ui::showError(mensagem);
    throw SilentAbort();
}

} // namespace

std::string DescricaoTipoRecepcao(const std::string& tipo)
{
    static const std::pair<const char*, const char*> tipos[] = {
        {"A", "Retorno de Armazenagem"}, {"C", "Compra de Produtos"},  {"D", "Devolução"},
        {"E", "Transferência Produto"},  {"M", "Entrada Material"},    {"N", "Retorno Estoque (NFe Cancelada)"},
        {"R", "Produto Rastreado"},      {"X", "Exportação"},
    };
    // The match is exact and case-sensitive: "C" has a description, "c" gives empty text and the
    // caller then leaves the field alone.
    for (auto [letra, descricao] : tipos)
        if (tipo == letra)
            return descricao;
    return {};
}

std::string DescricaoFormaEntrada(const std::string& forma)
{
    if (forma == "B")
        return "Balança";
    if (forma == "L")
        return "Leitor";
    if (forma == "M")
        return "Manual";
    return {};
}

db::Value DataEncerramentoGravada(double idRecepcao)
{
    db::Query q;
    q.setSql({"SELECT /*PRG #314*/ DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO",
              " WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO"});
    q.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(idRecepcao);
    q.open();
    return q.isEmpty() ? db::Value{} : q.fields()[0]->value();
}

const std::vector<RegraGravacao>& RegrasGravacaoRecepcao()
{
    // Built once and shared by all records; the rules capture nothing, so no state passes from one
    // save to the next.
    static const std::vector<RegraGravacao> regras{
        {"categoria",
         [](db::Query& r, const ReceptionContext&) {
             if (nulo(r, "codigo_categoria"))
                 return;
             const db::Value id = U_KOVRA::RetornaCampo("kovra_ven.categoria_recepcao_produto",
                                                        "id_categoria_recepcao_produto", "codigo_categoria", "",
                                                        campo(r, "codigo_categoria")->value());
             // A code the lookup does not find leaves the id already in the record as it is.
             if (!id.isNull())
                 define(r, "id_categoria_recepcao_produto", id);
         }},
        {"descricao do tipo",
         [](db::Query& r, const ReceptionContext&) {
             const std::string d = DescricaoTipoRecepcao(texto(r, "Tipo Recepção"));
             if (!d.empty())
                 define(r, "Descrição Tipo Recepção", db::Value(d));
         }},
        {"descricao da forma de entrada",
         [](db::Query& r, const ReceptionContext&) {
             const std::string d = DescricaoFormaEntrada(texto(r, "Forma Entrada"));
             if (!d.empty())
                 define(r, "Descrição Forma Entrada", db::Value(d));
         }},
        {"ordem de compra",
         [](db::Query& r, const ReceptionContext&) {
             // Rewritten at each save from its two parts: year 2024 and number 15 give "2024-15".
             define(r, "Ordem Compra", db::Value(texto(r, "Ano Ordem Compra") + "-" + texto(r, "Número Ordem Compra")));
         }},
        {"recepcao encerrada",
         [](db::Query& r, const ReceptionContext&) {
             // The closing date as stored now, not as the list fetched it: a reception closed at
             // another station meanwhile is not changed here. Closing (the date set on an open
             // record) and reopening (the date cleared) pass.
             if (r.state() != db::DataSetState::Edit || nulo(r, "Data Encerramento"))
                 return;
             db::Field* id = campo(r, "ID_RECEPCAO_PRODUTO");
             // The key as it was before the edit identifies the stored row, even if the field was
             // changed since. Without a numeric key there is no row to ask about and the rule
             // passes. Otherwise a date in both the record and the table is a refusal, while a
             // date only in the record is the closing itself.
             const db::Value antigo = id ? id->oldValue() : db::Value{};
             const auto chave = antigo.number();
             if (chave && !DataEncerramentoGravada(*chave).isNull())
                 recusa(kMsgAlterarEncerrada);
         }},
        {"entidade",
         [](db::Query& r, const ReceptionContext&) {
             if (nulo(r, "Código Entidade"))
                 recusa(kMsgEntidadeObrigatoria);
         }},
        {"data da recepcao",
         [](db::Query& r, const ReceptionContext&) {
             if (nulo(r, "Data Recepção"))
                 recusa(kMsgDataRecepcaoObrigatoria);
         }},
    };
    return regras;
}

void AplicaRegrasGravacao(db::Query& registro, const ReceptionContext& contexto, const std::vector<RegraGravacao>& regras)
{
    // A refusal leaves the loop as an exception. Fields completed by earlier rules keep their new
    // values in the record being edited, as nothing here puts them back.
    for (const auto& regra : regras)
        regra.aplica(registro, contexto);
}

} // namespace kovra::reception
