/*
 * Builds the barcode text of a weighing by checking each value, padding it to its fixed width and
 * joining the results. CampoCaixa prepares the box field and can be used alone.
 * CodigoPesagemInterna stops at the first value that does not fit, in the order box, EAN, weight,
 * and returns a message instead of a code.
 */
#include "reception/weighing/weighing_code.h"
#include "platform/db/datetime.h"
#include "platform/text/text.h"
#include <cmath>
#include <cstdio>

namespace kovra::reception {

namespace {

bool soDigitos(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// s without its leading zeros, left-padded with zeros to `largura`; empty when it does not fit.
std::string preenche(const std::string& s, std::size_t largura)
{
    // A number made of zeros alone leaves nothing here and is padded back to a full field of
    // zeros, so it is not refused.
    const auto primeiro = s.find_first_not_of('0');
    const std::string numero = primeiro == std::string::npos ? std::string{} : s.substr(primeiro);
    if (numero.size() > largura)
        return {};
    return std::string(largura - numero.size(), '0') + numero;
}

} // namespace

std::string CampoCaixa(const std::string& numeroCaixa, bool prefixoEmpresa)
{
    const std::string caixa = text::trim(numeroCaixa);
    return soDigitos(caixa) ? preenche(caixa, prefixoEmpresa ? 11 : 8) : std::string{};
}

std::variant<std::string, CodigoRecusado> CodigoPesagemInterna(const PesagemInterna& p)
{
    const std::string campoCaixa = CampoCaixa(p.numeroCaixa, p.prefixoEmpresa);
    if (campoCaixa.empty())
        return CodigoRecusado{"Número da caixa (" + text::trim(p.numeroCaixa) + ") inválido!"};

    const std::string ean = text::trim(p.ean);
    // Leading zeros count here, unlike in the box field: 12345678 becomes 0000012345678, but
    // fourteen digits are refused even if the first is 0.
    const std::string campoEan =
        soDigitos(ean) && ean.size() <= 13 ? std::string(13 - ean.size(), '0') + ean : std::string{};
    if (campoEan.empty())
        return CodigoRecusado{"Código EAN (" + ean + ") inválido!"};

    const double gramas = std::round(p.pesoKg * 1000.0);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound keeps the text within seven digits: 12.3456 kg gives 0012346.
    if (!(gramas >= 0 && gramas <= 9999999)) {
        char kg[32];
        std::snprintf(kg, sizeof kg, "%.3f", p.pesoKg);
        std::string texto = kg;
        for (char& c : texto)
            if (c == '.')
                c = ',';
        return CodigoRecusado{"Peso (" + texto + " kg) inválido para o código da pesagem!"};
    }
    char campoPeso[8];
    std::snprintf(campoPeso, sizeof campoPeso, "%07lld", static_cast<long long>(gramas));

    const db::DateParts data = db::decodeDateTime(db::dateOnly(p.dataRecepcao));
    char campoData[8];
    std::snprintf(campoData, sizeof campoData, "%02d%02d%02d", data.year % 100, data.month, data.day);

    // The fixed widths add up to 37 characters, or 40 with the company prefix, before the optional
    // A.
    std::string codigo = campoCaixa + campoEan + campoPeso + "3" + campoData + "01";
    if (p.marcador)
        codigo += "A";
    return codigo;
}

} // namespace kovra::reception
