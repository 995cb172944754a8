#include "reception/stock_return/stock_return_weighing.h"

#include "platform/text/text.h"
#include "reception/weighing/weighing_code.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kovra::reception {

double ArredondaPar(double valor, int casas)
{
    // Work on the decimal text so that 3.35 (stored as 3.34999...) rounds as written.
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.*f", casas + 6, valor);
    const double escala = std::pow(10.0, casas);
    const double x = std::strtod(texto, nullptr) * escala;
    const double base = std::floor(x);
    const double resto = x - base;
    double r = base;
    if (resto > 0.5 + 1e-7)
        r = base + 1;
    else if (std::fabs(resto - 0.5) <= 1e-7)
        r = std::fmod(base, 2.0) == 0 ? base : base + 1;
    return r / escala;
}

std::variant<PesagemConfirmada, Recusa> MontaPesagemRetorno(const ConfirmacaoRetorno& c)
{
    auto recusa = [](std::string id, std::string texto, int fonte) {
        Recusa r;
        r.id = std::move(id);
        r.texto = std::move(texto);
        r.fonte = fonte;
        return r;
    };
    // The net as stored: rounded to 4 decimals; outside the range nothing is written.
    const double liquido = ArredondaPar(c.pesoCampo, 4);
    if (liquido <= kPesoLiquidoMinimoRetorno || liquido >= kPesoLiquidoMaximoRetorno)
        return recusa("FAIXA", kMsgPesoForaDaFaixa, 26);

    PesagemRetornoCaixa p;
    p.liquido = liquido;
    p.caixas = c.gancheira ? std::max(c.caixasGancheira, 1) : 1;
    double d = liquido;
    if (c.gancheira)
        d = c.arredondaUmaCasa ? ArredondaPar(liquido / p.caixas, 1) : ArredondaPar(liquido / p.caixas, 3);
    else if (c.comOsso)
        d = c.arredondaUmaCasa ? ArredondaPar(d, 1) : ArredondaPar(d, 3);
    p.porCaixa = d;
    // Every box of a hook weighs more than zero: the boxes carry d each, and without the one-decimal
    // rounding the last one takes what the others leave of the net.
    if (p.caixas > 1) {
        const double ultima = c.arredondaUmaCasa ? d : ArredondaPar(liquido - d * static_cast<double>(p.caixas - 1), 3);
        if (d <= 0 || ultima <= 0)
            return recusa("PESO_ZERO", kMsgPesoCaixaZero, 26);
    }

    PesagemInterna interna;
    interna.numeroCaixa = text::trim(c.numeroCaixa);
    interna.prefixoEmpresa = c.prefixoEmpresa;
    interna.ean = c.ean;
    interna.pesoKg = d;
    interna.dataRecepcao = c.dataRecepcao;
    interna.marcador = false;
    auto codigo = CodigoPesagemInterna(interna);
    if (auto* r = std::get_if<CodigoRecusado>(&codigo)) {
        const bool caixa = r->mensagem.rfind("Número da caixa", 0) == 0;
        return recusa(caixa ? "CAIXA" : "CODIGO", r->mensagem, caixa ? 20 : 19);
    }
    return PesagemConfirmada{std::get<std::string>(codigo), p};
}

} // namespace kovra::reception
