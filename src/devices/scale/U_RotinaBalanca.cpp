/*
 * Turns the raw bytes of a scale into a weight and a settled flag. geraStringLeitura collects
 * socket chunks and cuts them into frames; processarString takes one frame, checks the settings,
 * looks for a new weighing number when one leads the weight, and then reads the bracket or the
 * positional layout. Both layouts end in ConverteDecimal, and a frame they cannot use leaves
 * through Recusa. Previous weights, counts and the last sequence number carry over between frames,
 * so frames must come in the order received.
 */
#include "devices/scale/U_RotinaBalanca.h"

#include "common/RotinasPeriferico.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovra {

namespace {

constexpr int kMaxCasasDecimais = 18;
constexpr std::size_t kBufferMinimo = 200;

bool branco(char c) { return c == ' '; }
bool digito(char c) { return c >= '0' && c <= '9'; }

std::string semQuebras(std::string_view s)
{
    std::string c;
    c.reserve(s.size());
    for (char ch : s)
        if (ch != '\r' && ch != '\n')
            c.push_back(ch);
    return c;
}

// Delphi's Copy: count bytes from the 1-based position (a position below 1 reads from the start),
// fewer or none when the text is shorter.
std::string_view copia(std::string_view s, int posicao, int quantidade)
{
    const std::size_t inicio = posicao < 1 ? 0 : static_cast<std::size_t>(posicao - 1);
    if (inicio >= s.size() || quantidade <= 0)
        return {};
    return s.substr(inicio, static_cast<std::size_t>(quantidade));
}

void removePrimeiro(std::string& s, char c)
{
    const auto p = s.find(c);
    if (p != std::string::npos)
        s.erase(p, 1);
}

// The weight and sequence fields: the first "," and the first "." are dropped; what is left must
// be digits and blanks (one further "." passes the test but not the conversion, which takes only
// the decimal comma).
bool campoNumericoAceito(std::string& w)
{
    // Works on w itself, so the caller converts the text without its separators and the decimals
    // come from the setting alone: "012,50" becomes "01250", which 2 implied decimals turn into
    // 12.5. A minus sign or a second comma fails the test.
    removePrimeiro(w, ',');
    removePrimeiro(w, '.');
    std::string digitos, semPontoBrancos = w;
    for (char c : w)
        if (digito(c))
            digitos.push_back(c);
    removePrimeiro(semPontoBrancos, '.');
    std::erase_if(semPontoBrancos, branco);
    // An empty or all-blank field passes here, and so does a blank between digits; ConverteDecimal
    // refuses them.
    return digitos == semPontoBrancos;
}

long double potenciaDez(int n)
{
    long double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

std::int16_t curto(std::int32_t v)
{
    return (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
               ? std::int16_t(-1)
               : static_cast<std::int16_t>(v);
}

// Station texts are UTF-8; the scale sends Windows-1252 bytes.
std::string byteDispositivo(const std::string& s)
{
    const QByteArray b = QString::fromStdString(s).toLatin1();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

bool ConverteDecimal(std::string_view t, long double& valor, int casasImplicitas)
{
    std::size_t i = 0, fim = t.size();
    while (i < fim && branco(t[i]))
        ++i;
    while (fim > i && branco(t[fim - 1]))
        --fim;
    bool negativo = false;
    if (i < fim && (t[i] == '-' || t[i] == '+'))
        negativo = t[i++] == '-';
    long double mantissa = 0;
    int digitos = 0, decimais = 0;
    bool virgula = false;
    for (; i < fim; ++i) {
        const char c = t[i];
        if (digito(c)) {
            mantissa = mantissa * 10 + (c - '0');
            ++digitos;
            if (virgula)
                ++decimais;
        } else if (c == ',' && !virgula) {
            virgula = true;
        } else {
            return false;
        }
    }
    // More digits than a long double holds exactly are no weight any scale sends (a frame of
    // thousands of digits would otherwise pass as some huge or tiny number).
    if (digitos == 0 || digitos > kMaxDigitosDecimal || casasImplicitas < 0)
        return false;
    // One division, so that a text gives the nearest value to the decimal it writes.
    long double v = mantissa / potenciaDez(decimais + casasImplicitas);
    if (!std::isfinite(v))
        return false;
    // valor is written on success only; a refused text leaves the caller's number as it was.
    valor = negativo ? -v : v;
    return true;
}

std::size_t TBalanca::LimiteBuffer(int n)
{
    return std::max(kBufferMinimo, static_cast<std::size_t>(std::max(n, 0)) + 1);
}

std::string TBalanca::geraStringLeitura(std::string_view str)
{
    const int n = TamanhoBuffer == 0 ? 25 : TamanhoBuffer;
    if (n < 0) {
        FStringSerial.clear(); // no frame length: nothing can ever be cut out
        return {};
    }
    FStringSerial.append(str);
    if (FStringSerial.size() < static_cast<std::size_t>(n))
        return {};

    std::string quadro;
    // The setting goes through unsigned char so that start bytes above 127 match the buffer's
    // char, which may be signed. Outside 0 to 255 no start byte is found and no frame is returned.
    const auto inicio = (CaracterInicioString >= 0 && CaracterInicioString <= 255)
                            ? FStringSerial.find(static_cast<char>(static_cast<unsigned char>(CaracterInicioString)))
                            : std::string::npos;
    if (inicio != std::string::npos) {
        // The frame is cut by length, not by the next start byte. With n = 5 and the start byte at
        // index 2, bytes 3 to 7 are the frame and the first 8 bytes leave the buffer, the stray
        // ones before the start byte included.
        const std::size_t fimQuadro = inicio + 1 + static_cast<std::size_t>(n);
        if (FStringSerial.size() >= fimQuadro) {
            quadro = FStringSerial.substr(inicio + 1, static_cast<std::size_t>(n));
            FStringSerial.erase(0, fimQuadro);
        } else {
            FStringSerial.erase(0, inicio); // the buffer now begins with the start byte
        }
    }
    const std::size_t limite = LimiteBuffer(n);
    // The newest bytes are kept: with a limit of 200, 230 bytes left over lose their oldest 30.
    if (FStringSerial.size() > limite)
        FStringSerial.erase(0, FStringSerial.size() - limite);
    return quadro;
}

void TBalanca::Reinicia()
{
    FStringSerial.clear();
    FPesoEstavel = false;
}

bool TBalanca::Recusa(std::string motivo)
{
    // Peso stays the last accepted weight; it is not settled, and a run of equal readings
    // starts again after it.
    FPesoEstavel = false;
    StringProcessada = false;
    QuantidadeVezesPesoVerificado = 0;
    QuantidadeChecagemPeso = 0;
    FMotivoRecusa = std::move(motivo);
    return false;
}

bool TBalanca::ConfiguracaoValida() const
{
    if (TamanhoBuffer < 0 || QuantidadeVerificacoesPeso < 0 || CasasDecimaisPeso < 0 ||
        CasasDecimaisPeso > kMaxCasasDecimais)
        return false;
    if (ProtocoloCapturaPeso == 2)
        return true;
    if (PosicaoInicioPeso < 0 || TamanhoPeso < 0)
        return false;
    if (UtilizaEstabilizacaoBalanca == 1 && PosicaoCaracterEstabilizacao < 0)
        return false;
    return !(FormaEnvioPeso == 1 && PosicaoInicioIndicadorPesagem < 0);
}

std::string TBalanca::lerCaracterEstabilizacao(std::string_view s) const
{
    if (PosicaoCaracterEstabilizacao < 1 || static_cast<std::size_t>(PosicaoCaracterEstabilizacao) > s.size())
        return {};
    return std::string(1, s[static_cast<std::size_t>(PosicaoCaracterEstabilizacao - 1)]);
}

bool TBalanca::lerPesoPosicional(std::string_view s, long double& peso)
{
    // With the field at position 3, size 6 and 2 decimals, "ST001250" gives "001250" and so 12.5.
    // CR and LF go first, so a line break ahead of the weight does not shift its position.
    const std::string c = semQuebras(s);
    std::string w(copia(c, PosicaoInicioPeso, TamanhoPeso));
    if (w.empty())
        return Recusa("Campo de peso vazio.");
    if (!campoNumericoAceito(w) || !ConverteDecimal(w, peso, CasasDecimaisPeso))
        return Recusa("Campo de peso inválido.");
    return true;
}

bool TBalanca::lerSequenciaPesagem(std::string_view s, long double& sequencia)
{
    const std::string c = semQuebras(s);
    const std::string_view r = copia(c, PosicaoInicioIndicadorPesagem, static_cast<int>(c.size()));
    const auto branco1 = r.find(' ');
    // The number runs up to the first blank, which is counted in its size so that the weight
    // starts right behind it. With the number at position 1, "0012 001250" gives size 5, weight
    // position 6 and sequence 12. Without a blank the size is 0.
    const int tamanho = branco1 == std::string_view::npos ? 0 : static_cast<int>(branco1) + 1;
    TamanhoIndicadorPesagem = static_cast<std::int16_t>(std::min(tamanho, 32767));
    // Overwrites the station's weight position on every frame, which is why this must run before
    // lerPesoPosicional.
    PosicaoInicioPeso = static_cast<std::int16_t>(
        std::min(static_cast<int>(PosicaoInicioIndicadorPesagem) + TamanhoIndicadorPesagem, 32767));
    std::string w(copia(c, PosicaoInicioIndicadorPesagem, TamanhoIndicadorPesagem));
    long double q = 0;
    // An unreadable number counts as the previous one, so the frame is then read as a weight of
    // the weighing under way.
    sequencia = (campoNumericoAceito(w) && ConverteDecimal(w, q)) ? q : vSeqPesagemAnterior;
    return true;
}

bool TBalanca::FormatoColchetesValido(std::string_view s) const
{
    std::string t(s);
    removePrimeiro(t, '[');
    removePrimeiro(t, ']');
    if (t.find_first_of("[]") != std::string::npos)
        return false;
    removePrimeiro(t, '.');
    if (t.find('.') != std::string::npos)
        return false;
    const auto u = t.find('U');
    if (u != std::string::npos && u != 0)
        return false;
    removePrimeiro(t, 'U');
    return t.find('U') == std::string::npos;
}

bool TBalanca::lerPesoColchetes(std::string_view s, long double& peso)
{
    std::string t = semQuebras(s);
    removePrimeiro(t, '[');
    removePrimeiro(t, ']');
    std::replace(t.begin(), t.end(), '.', ',');
    // The first character is read before the "U" is removed: a digit or "-" marks a settled
    // weight, while "U" or a leading blank leaves it unsettled. The implied decimals are not used
    // in this layout.
    const bool estavel = !t.empty() && (t[0] == '-' || digito(t[0]));
    if (!t.empty() && t[0] == 'U')
        t.erase(0, 1);
    long double valor = 0;
    if (!ConverteDecimal(t, valor))
        return Recusa("Peso inválido.");
    FPesoEstavel = estavel;
    // FPesoAnterior trails behind. With Peso at 0 and 12.5 arriving repeatedly, processarString
    // accepts it on frame 3, frame 4 stores it as FPesoAnterior, and frame 5 is the first to count
    // 1.
    if (valor == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;
    if (UtilizaEstabilizacaoBalanca == 0 &&
        (QuantidadeVezesPesoVerificado < QuantidadeVerificacoesPeso || QuantidadeVerificacoesPeso == 0))
        FPesoEstavel = false;
    FPesoAnterior = FPeso; // the weight reported before this frame
    peso = valor;
    return true;
}

void TBalanca::processarString(std::string_view stringBalanca)
{
    StringProcessada = false;
    FMotivoRecusa.clear();
    if (!ConfiguracaoValida()) {
        Recusa("Configuração da balança inválida.");
        return;
    }
    std::string_view s = stringBalanca;

    if (TamanhoBuffer > 0) {
        if (s.size() < static_cast<std::size_t>(TamanhoBuffer)) {
            Recusa("Quadro incompleto.");
            return;
        }
        s = s.substr(0, static_cast<std::size_t>(TamanhoBuffer));
    }

    if (FormaEnvioPeso == 1) {
        long double q = 0;
        lerSequenciaPesagem(s, q);
        // The frame that brings a new number reports only the zero; its weight field is not read,
        // and the weight can appear from the next frame carrying the same number.
        if (q != vSeqPesagemAnterior) {
            // A new weighing has begun: it starts from a settled zero.
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            StringProcessada = true;
            vSeqPesagemAnterior = q;
            return;
        }
    }

    if (ProtocoloCapturaPeso == 2) {
        if (!FormatoColchetesValido(s)) {
            Recusa("Formato inválido.");
            return;
        }
        long double valor = 0;
        if (!lerPesoColchetes(s, valor))
            return;
        if (valor == FPesoAnteriorChecagem)
            ++QuantidadeChecagemPeso;
        else
            QuantidadeChecagemPeso = 0;
        FPesoAnteriorChecagem = valor;
        // A weight still waiting for its third frame leaves StringProcessada false and
        // MotivoRecusa empty, which tells it from a refused frame.
        if (QuantidadeChecagemPeso >= 2) {
            FPeso = valor;
            StringProcessada = true;
        } else {
            // A new value stands only on its third frame in a row; until then the weight
            // reported before stays, unsettled.
            FPesoEstavel = false;
        }
        return;
    }

    long double valor = 0;
    if (!lerPesoPosicional(s, valor))
        return;
    FPeso = valor;
    // With 2 repetitions asked for, three equal readings after a different one count 0, 1 and 2,
    // and the third is settled.
    if (FPeso == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;
    FPesoEstavel = FormaEnvioPeso == 1 ||
                   (UtilizaEstabilizacaoBalanca == 1 && lerCaracterEstabilizacao(s) == CaracterPesoEstavel) ||
                   (UtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado >= QuantidadeVerificacoesPeso);
    // A count is always at least 0, so a setting of 0 would settle every reading; this turns it
    // off, in sequence mode too. UtilizaProtocoloPrt1 comes last and overrides it.
    if (QuantidadeVerificacoesPeso == 0 && UtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    if (UtilizaProtocoloPrt1)
        FPesoEstavel = true;
    FPesoAnterior = FPeso;
    StringProcessada = true;
}

void AplicaParametrizacao(TBalanca& b, const TParametrizacaoPeriferico& p, bool recepcao)
{
    // Settings not named here, such as ProtocoloCapturaPeso and FormaEnvioPeso, keep their values,
    // and so do the three below when recepcao is false.
    b.PosicaoCaracterEstabilizacao = curto(p.PosicoesInicioEstab);
    b.CaracterPesoEstavel = byteDispositivo(p.CaracterEstab);
    b.PosicaoInicioPeso = curto(p.PosicoesInicioPeso);
    b.TamanhoPeso = curto(p.TamanhoString);
    b.CasasDecimaisPeso = curto(p.NumeroDecimais);
    b.UtilizaEstabilizacaoBalanca = curto(p.UtilizaEstabilizacaoBalanca);
    b.QuantidadeVerificacoesPeso = curto(p.QuantidadeVerificacaoPeso);
    if (recepcao) {
        b.UtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
        b.CaracterInicioString = p.CaracterInicio;
        b.TamanhoBuffer = curto(p.TamanhoBuffer);
    }
}

} // namespace kovra
