// KOVRA.PKG_ERRO.MENSAGEM_ERRO: the operator's wording of a raw database error text.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"
#include "platform/text/text.h"

#include <regex>

namespace kovra::plantdb {

using sqlite::RoutineContext;

using text::trim;

// The raw text holds one or more "ORA-nnnnn: text" lines (a package error first, then the
// "ORA-06512: at ..." trace lines). An application error (ORA-20000..20999) is shown as its
// own text; the common engine errors get a plain wording; any other text is shown as it is.
std::string operatorMessage(const std::string& raw)
{
    static const std::regex ora(R"(ORA-(\d{5}):\s*([^\r\n]*))");
    std::smatch m;
    if (!std::regex_search(raw, m, ora)) {
        // The embedded engine words some of the same faults in its own terms.
        std::string text = trim(raw);
        if (text.rfind("UNIQUE constraint failed", 0) == 0)
            return operatorMessage("ORA-00001: " + text);
        if (text.rfind("NOT NULL constraint failed", 0) == 0)
            return operatorMessage("ORA-01400: " + text);
        if (text.rfind("database is locked", 0) == 0 || text.rfind("database table is locked", 0) == 0)
            return operatorMessage("ORA-00054: " + text);
        return text;
    }
    const int code = std::stoi(m[1].str());
    std::string text = trim(m[2].str());
    if (code >= 20000 && code <= 20999) {
        // A nested application error repeats its own prefix: keep the innermost text.
        std::smatch inner;
        while (std::regex_search(text, inner, ora))
            text = trim(inner[2].str());
        return text;
    }
    switch (code) {
    case 1:
        return "Registro já cadastrado (chave duplicada).";
    case 1400:
    case 1407:
        return "Campo obrigatório não informado.";
    case 2291:
        return "Registro relacionado não encontrado.";
    case 2292:
        return "O registro não pode ser excluído: existem registros dependentes.";
    case 1438:
    case 12899:
        return "Valor maior que o permitido para o campo.";
    case 1722:
        return "Número inválido.";
    case 1843:
    case 1847:
    case 1858:
    case 1861:
        return "Data inválida.";
    case 54:
        return "Registro em uso por outro usuário. Tente novamente.";
    default:
        return "ORA-" + m[1].str() + ": " + text;
    }
}

void registerErrorRoutines(sqlite::RoutineRegistry& r)
{
    // Operator wording of a raw "ORA-nnnnn: text" message (application errors keep their text).
    r.addFunction("KOVRA.PKG_ERRO.MENSAGEM_ERRO", [](RoutineContext& c) -> db::Value {
        auto t = c.text(0);
        if (!t)
            return {};
        auto s = operatorMessage(*t);
        return s.empty() ? db::Value() : db::Value(s);
    });
}

} // namespace kovra::plantdb
