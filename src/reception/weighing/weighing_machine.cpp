/*
 * Turns scale frames into a result that says which weights, lamps and buttons the panel gets and
 * whether to confirm. leitura routes a frame by profile and by TipoRotinaBalanca: the fixed
 * routine cuts the frame by model and counts equal readings itself, while the generic and return
 * routines leave parsing and stability to balanca_. All three share novaPesagem_, which is set
 * when the scale is cleared and unset by an automatic confirmation, so that a load left on the
 * scale does not confirm again at the next frame.
 */
#include "reception/weighing/weighing_machine.h"
#include "platform/text/text.h"
#include <cmath>

namespace kovra::reception {

namespace {

double escala(long double valor, int decimais) { return static_cast<double>(valor / std::pow(10.0L, decimais)); }

// A model's number: an optional sign, digits and at most one decimal separator (comma, or the
// point the caller already turned into one).
std::optional<long double> numero(std::string_view w)
{
    long double v = 0;
    if (w.empty() || !ConverteDecimal(w, v))
        return std::nullopt;
    return v;
}

char caractere(std::int32_t codigo) { return static_cast<char>(static_cast<unsigned char>(codigo)); }

// 1-based position of c in s, 0 when absent.
std::size_t posicao(std::string_view s, char c)
{
    auto i = s.find(c);
    return i == std::string_view::npos ? 0 : i + 1;
}

// Positions count from 1, and 0 is taken as 1. A start past the end gives an empty view, where
// substr itself would throw. For ABCDE, start 2 and length 3 give BCD.
std::string_view meio(std::string_view s, std::size_t inicio1, std::size_t n)
{
    if (inicio1 == 0)
        inicio1 = 1;
    if (inicio1 > s.size())
        return {};
    return s.substr(inicio1 - 1, n);
}

} // namespace

std::string RetornaValor(char cIni, char cFim, std::string_view s)
{
    // Walk back from the end: the last end mark with a start mark before it.
    for (std::size_t fim = s.rfind(cFim); fim != std::string_view::npos && fim > 0; fim = s.rfind(cFim, fim - 1)) {
        // The loop condition keeps fim above 0, so fim - 1 cannot wrap around. With [ and ] as
        // marks, [12][34 gives 12, because the unfinished tail has no end mark.
        auto ini = s.rfind(cIni, fim - 1);
        if (ini != std::string_view::npos)
            return std::string(s.substr(ini + 1, fim - ini - 1));
        if (fim == 0)
            break;
    }
    return {};
}

std::optional<LeituraFixa> CortaLeituraFixa(const TParametrizacaoPeriferico& p, std::string_view s)
{
    const std::string modelo = text::upper(text::trim(p.Balanca));
    const std::size_t pos = posicao(s, caractere(p.CaracterInicio));
    const bool digitron = modelo == "DIGITRON";
    // posicao gives 0 for a missing start mark. DIGITRON accepts that and is then read from the
    // frame's first character; the other models need the mark, with at least one character after
    // it.
    const bool valido = digitron ? pos < s.size() : (pos > 0 && pos < s.size());
    if (!valido)
        return std::nullopt;

    LeituraFixa r;
    if (modelo == "TOLEDO") {
        // With the mark at position 1, stability is the character at 3 and the weight takes
        // positions 5 to 10: 001250 with 3 decimals is 1.25.
        r.estabilidade = std::string(meio(s, pos + 2, 1));
        const std::string w = text::trim(meio(meio(s, pos + 4, std::string_view::npos), 1, 6));
        if (auto v = numero(w))
            r.peso = escala(*v, p.NumeroDecimais);
    } else if (modelo == "LIDER") {
        const std::string valor = RetornaValor(caractere(p.CaracterInicio), caractere(p.CaracterFim), s);
        if (!valor.empty()) {
            // The last character between the marks is the stability sign, and the weight is what
            // precedes its first occurrence: 12.50E gives E and 12,50.
            r.estabilidade = valor.substr(valor.size() - 1);
            std::string w = valor.substr(0, valor.find(r.estabilidade));
            for (char& c : w)
                if (c == '.')
                    c = ',';
            if (auto v = numero(text::trim(w)))
                r.peso = escala(*v, p.NumeroDecimais);
        }
    } else if (digitron) {
        // Stability is counted from the start of the frame, but the weight from the start mark,
        // which is itself position 1. With the mark at 3, a PosicoesInicioPeso of 2 reads from
        // frame position 4.
        r.estabilidade = std::string(meio(s, static_cast<std::size_t>(std::max(p.PosicoesInicioEstab, 0)), 1));
        const std::string_view t = meio(s, pos, s.size() - 1);
        const std::string bruto = text::trim(meio(t, static_cast<std::size_t>(std::max(p.PosicoesInicioPeso, 0)),
                                                  static_cast<std::size_t>(std::max(p.TamanhoString, 0))));
        std::string w;
        for (char c : bruto)
            if (c >= '0' && c <= '9')
                w += c;
        if (auto v = numero(w))
            r.peso = escala(*v, p.NumeroDecimais);
    }
    return r;
}

WeighingMachine::WeighingMachine(const TParametrizacaoPeriferico& p, Perfil perfil) : p_(p), perfil_(perfil)
{
    AplicaParametrizacao(balanca_, p_, perfil_ == Perfil::Recepcao);
}

void WeighingMachine::Reinicia() { balanca_.Reinicia(); }

ResultadoLeitura WeighingMachine::leitura(std::string_view frame, const PainelPesagem& painel)
{
    // The stock return profile leaves here, so the entry form test and the two adjustments below
    // do not apply to it.
    if (perfil_ == Perfil::RetornoEstoque)
        return leituraRetorno(frame, painel);

    // Scale frames serve entry form B, and any form while a staged transfer weight waits.
    if (painel.formaEntrada != 1 && !painel.transferenciaPendente) {
        ResultadoLeitura r;
        r.ignorado = true;
        return r;
    }
    ResultadoLeitura r = text::upper(text::trim(p_.TipoRotinaBalanca)) == "G" ? leituraGenerica(frame, painel)
                                                                              : leituraFixa(frame, painel);
    // With the request protocol a frame answers a read command: it completes the weighing that
    // was asked for, and only that one.
    if (p_.protocoloBalancaPrix == 1 && painel.pedidoPendente)
        r.confirmar = true;
    // While a confirmation runs (its dialogs too) frames only show the weight: the panel's
    // buttons and focus are the confirmation's, and it never starts a second one.
    if (painel.confirmando) {
        // Comes last so that it also withdraws a confirmation raised by the request protocol just
        // above.
        r.alteraBotoes = false;
        r.focaPeso = false;
        r.confirmar = false;
    }
    return r;
}

ResultadoLeitura WeighingMachine::leituraFixa(std::string_view s, const PainelPesagem& painel)
{
    ResultadoLeitura r;
    // What an empty scale shows: the tare as a negative weight, so a product with a tare of 0.5
    // starts at -0.5.
    double inicial = 0;
    if (painel.produto > 0)
        inicial -= painel.tara;
    if (painel.material > 0)
        inicial -= painel.taraMaterial;

    const bool campoProduto = painel.foco == CampoPeso::Produto && painel.produto > 0;
    const bool campoMaterial = painel.foco == CampoPeso::Material && painel.material > 0;
    const auto mostra = [&](double v) {
        if (campoProduto)
            r.pesoProduto = v;
        else if (campoMaterial)
            r.pesoMaterial = v;
    };

    // Without a model or a field in use the frame is not parsed: the panel just gets the starting
    // weight, and novaPesagem_ and the counter stay as they are.
    if (text::trim(p_.Balanca).empty() || !(campoProduto || campoMaterial || painel.sequenciaAberta)) {
        if (painel.produto > 0)
            r.pesoProduto = inicial;
        else if (painel.material > 0)
            r.pesoMaterial = inicial;
        return r;
    }
    const auto corte = CortaLeituraFixa(p_, s);
    if (!corte || painel.foco == CampoPeso::Nenhum)
        return r;
    const double peso = corte->peso;

    // Compares the gross weight. Going down to the minimum means that the load was taken off, so
    // the next one may be confirmed and its equal readings are counted from zero.
    if (peso <= painel.pesoMinimo) {
        novaPesagem_ = true;
        contadorPesagens_ = 0;
        pesoAnterior_ = 1;
    } else if (!painel.automatico && painel.formaEntrada == 1) {
        r.focaPeso = true;
    }

    if (peso > 0) {
        if (corte->estabilidade == p_.CaracterEstab ||
            (p_.UtilizaEstabilizacaoBalanca == 0 && p_.QuantidadeVerificacaoPeso > 0)) {
            // Counts repeats of the same weight. With QuantidadeVerificacaoPeso at 2, three
            // counted frames of 12.5 after the scale was cleared leave the counter at 0, 1 and 2,
            // so the third one lights the button. Exact comparison works because equal digits are
            // scaled to the same double.
            ++contadorPesagens_;
            if (pesoAnterior_ != peso)
                contadorPesagens_ = 0;
            pesoAnterior_ = peso;
        }
        const double liquido = peso - (painel.tipoMaterial ? painel.taraMaterial : painel.tara);
        mostra(liquido);

        r.alteraBotoes = true;
        // An uncounted frame leaves pesoAnterior_ alone, so one with another weight fails here
        // even when the counter is high enough.
        if (novaPesagem_ && peso == pesoAnterior_ && contadorPesagens_ >= p_.QuantidadeVerificacaoPeso &&
            !painel.confirmando) {
            r.ledProduto = campoProduto && liquido > 0;
            r.ledMaterial = campoMaterial && liquido > 0;
            r.botaoProduto = r.ledProduto;
            r.botaoMaterial = r.ledMaterial;
            const bool botaoVisivel = painel.painelProduto ? r.botaoProduto : r.botaoMaterial;
            if (painel.automatico && peso > painel.pesoMinimo && botaoVisivel) {
                r.confirmar = true;
                // Disarmed until the weight is at the minimum or below again; otherwise the same
                // load would confirm on the following frame.
                novaPesagem_ = false;
            }
        }
    } else {
        mostra(inicial);
    }
    return r;
}

ResultadoLeitura WeighingMachine::leituraGenerica(std::string_view s, const PainelPesagem& painel)
{
    ResultadoLeitura r;
    balanca_.processarString(s);
    r.motivo = balanca_.MotivoRecusa();
    const double bruto = static_cast<double>(balanca_.Peso());

    double liquido = 0;
    if (painel.produto > 0)
        liquido = bruto - painel.tara;
    if (painel.material > 0)
        liquido = bruto - painel.taraMaterial;

    const bool campoProduto = painel.foco == CampoPeso::Produto && painel.produto > 0;
    const bool campoMaterial = painel.foco == CampoPeso::Material && painel.material > 0;
    const auto mostraEmUso = [&](double v) {
        if (campoProduto)
            r.pesoProduto = v;
        else if (campoMaterial)
            r.pesoMaterial = v;
    };

    if (campoProduto || campoMaterial || painel.sequenciaAberta ||
        (painel.foco == CampoPeso::Produto && painel.temCategoria)) {
        if (bruto > 0)
            liquido = bruto - (painel.tipoMaterial ? painel.taraMaterial : painel.tara);
        r.alteraBotoes = true;
        if (balanca_.PesoEstavel()) {
            // Green goes by net weight, confirmation by gross. With gross 10, tare 2 and minimum
            // 9, the net 8 is not green, yet an armed automatic weighing confirms.
            if (liquido >= painel.pesoMinimo)
                r.cor = CorPeso::Verde;
            // Armed again when the scale is cleared: the gross, as the confirmation reads it (a
            // box lighter than the tare over the minimum must not confirm at every frame).
            if (bruto <= painel.pesoMinimo)
                novaPesagem_ = true;
            else if (!painel.automatico && painel.formaEntrada == 1)
                r.focaPeso = true;
            if (bruto <= 0)
                mostraEmUso(liquido);
            else if (painel.foco == CampoPeso::Produto)
                r.pesoProduto = liquido;
            else if (campoMaterial)
                r.pesoMaterial = liquido;

            if (novaPesagem_ && bruto > painel.pesoMinimo && !painel.confirmando) {
                const double mostrado = r.pesoProduto.value_or(r.pesoMaterial.value_or(0));
                r.ledProduto = painel.foco == CampoPeso::Produto && mostrado > 0;
                r.ledMaterial = campoMaterial && mostrado > 0;
                r.botaoProduto = r.ledProduto;
                r.botaoMaterial = r.ledMaterial;
                const bool botaoVisivel = painel.painelProduto ? r.botaoProduto : r.botaoMaterial;
                if (painel.automatico && botaoVisivel) {
                    r.confirmar = true;
                    novaPesagem_ = false;
                }
            }
        } else {
            // An unstable frame shows its weight but lights and confirms nothing. It can still arm
            // the machine, so a load lifted quickly is noticed before the scale settles.
            r.cor = CorPeso::Vermelha;
            mostraEmUso(liquido);
            if (!novaPesagem_ && bruto <= painel.pesoMinimo)
                novaPesagem_ = true;
        }
    } else {
        r.cor = CorPeso::Vermelha;
        if (painel.produto > 0)
            r.pesoProduto = liquido;
        else if (painel.material > 0)
            r.pesoMaterial = liquido;
    }
    r.lblPeso = liquido;
    return r;
}

ResultadoLeitura WeighingMachine::leituraRetorno(std::string_view s, const PainelPesagem& painel)
{
    ResultadoLeitura r;
    if (!painel.painelVisivel) {
        r.ignorado = true;
        return r;
    }
    const double inicial = painel.produto > 0 ? -painel.tara : 0;
    // Frames count only while the weight field has the focus.
    if (painel.foco == CampoPeso::Produto && painel.produto != 0) {
        // The parser sees a frame only here, so those that come without the focus do not change
        // its weight or stability.
        balanca_.processarString(s);
        r.motivo = balanca_.MotivoRecusa();
        const double peso = static_cast<double>(balanca_.Peso());
        r.alteraBotoes = true;
        if (balanca_.PesoEstavel()) {
            if (peso > painel.pesoMinimo) {
                if (!painel.automatico && painel.formaEntrada == 1)
                    r.focaPeso = true;
            } else {
                novaPesagem_ = true;
            }
            if (peso <= 0) {
                r.pesoProduto = inicial;
            } else {
                const double liquido = peso - painel.tara;
                r.pesoProduto = liquido;
                if (novaPesagem_ && !painel.confirmando) {
                    r.ledProduto = liquido > 0;
                    r.botaoProduto = r.ledProduto;
                    // Being over the minimum matters only for the automatic confirmation: with
                    // minimum 5, tare 1 and weight 3, the button comes on but nothing confirms.
                    if (painel.automatico && peso > painel.pesoMinimo && r.botaoProduto) {
                        r.confirmar = true;
                        novaPesagem_ = false;
                    }
                }
            }
        } else {
            r.pesoProduto = peso;
            // Unstable frames arm only at exactly 0 here, while stable ones arm at the minimum or
            // below.
            if (!novaPesagem_ && peso == 0)
                novaPesagem_ = true;
        }
    } else if (painel.produto != 0) {
        r.pesoProduto = inicial;
    }
    return r;
}

} // namespace kovra::reception
