#include "common/Rotinas.h"

#include "platform/text/text.h"
#include "platform/textprint/textreport.h"

#include <QDate>
#include <QDir>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kovra {

namespace {

// UTF-8 to code points. A byte that does not start a valid sequence stands for itself
// (as Latin-1), so that no character is lost.
std::u32string decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        }
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            len = 1;
            cp = b0;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string encode(const std::u32string& s) { return textprint::toUtf8(s); }

} // namespace

std::size_t ComprimentoTexto(const std::string& texto)
{
    return text::isAscii(texto) ? texto.size() : decode(texto).size();
}

std::string RemoveEspacosEsquerda(const std::string& texto)
{
    const auto first = texto.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : texto.substr(first);
}

std::string RemoveEspacosDireita(const std::string& texto)
{
    const auto last = texto.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : texto.substr(0, last + 1);
}

std::string RemoveEspacos(const std::string& texto) { return RemoveEspacosEsquerda(RemoveEspacosDireita(texto)); }

std::string AlinhaDireita(const std::string& texto, int largura)
{
    const long brancos = static_cast<long>(largura) - static_cast<long>(ComprimentoTexto(texto));
    std::string out = brancos > 0 ? std::string(static_cast<std::size_t>(brancos), ' ') : std::string();
    return out + text::trim(texto, text::kBlankOrControl);
}

std::string RepeteCaractere(char32_t caractere, int quantidade)
{
    return RepeteTexto(encode(std::u32string(1, caractere)), quantidade);
}

std::string RepeteTexto(const std::string& texto, int quantidade)
{
    std::string out;
    if (quantidade <= 0)
        return out;
    out.reserve(texto.size() * static_cast<std::size_t>(quantidade));
    for (int i = 0; i < quantidade; ++i)
        out += texto;
    return out;
}

std::string NomeMes(std::uint8_t mes)
{
    static const char* const nomes[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                          "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    return (mes >= 1 && mes <= 12) ? std::string(nomes[mes - 1]) : std::string();
}

TDataHoraDecomposta DecompoeDataHora(db::DateTime dataHora)
{
    // The day is the whole part; the time of day is the fraction's magnitude in milliseconds,
    // rounded to the nearest one (a time that rounds up to midnight moves to the next day).
    const double days = dataHora.days;
    double whole = std::trunc(days);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(days - whole) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    TDataHoraDecomposta r;
    r.Ano = static_cast<std::uint16_t>(date.year());
    r.Mes = static_cast<std::uint16_t>(date.month());
    r.Dia = static_cast<std::uint16_t>(date.day());
    r.Hora = static_cast<std::uint16_t>(ms / 3600000);
    r.Minuto = static_cast<std::uint16_t>(ms / 60000 % 60);
    r.Segundo = static_cast<std::uint16_t>(ms / 1000 % 60);
    r.Milissegundo = static_cast<std::uint16_t>(ms % 1000);
    return r;
}

std::string SubstituiCaractere(const std::string& texto, char32_t de, char32_t para)
{
    std::u32string s = decode(texto);
    for (char32_t& c : s)
        if (c == de)
            c = para;
    return encode(s);
}

std::string JustificaTexto(const std::string& texto, int largura)
{
    std::u32string s = decode(texto);
    const long L = static_cast<long>(s.size());
    if (L >= largura)
        return largura <= 0 ? std::string() : encode(s.substr(0, static_cast<std::size_t>(largura)));
    if (s.find(U' ') == std::u32string::npos)
        return texto;
    // From the left, each blank gets one more blank after it; once the blanks run out, the
    // rest go in one after another where the last widened blank left off.
    long p = 1; // 1-based position where the next search starts
    for (long n = largura - L; n > 0; --n) {
        long c = 0;
        if (p <= static_cast<long>(s.size())) {
            const auto part = s.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(L));
            const auto at = part.find(U' ');
            c = at == std::u32string::npos ? 0 : static_cast<long>(at) + 1;
        }
        const long insertAt = std::min<long>(p + c, static_cast<long>(s.size()) + 1);
        s.insert(static_cast<std::size_t>(insertAt - 1), 1, U' ');
        p = p + c + 1;
    }
    return encode(s);
}

std::string SomenteNumeros(const std::string& texto)
{
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            out.push_back(c);
    return out;
}

double Arredonda(std::uint8_t decimais, double valor)
{
    // The factor is held in single precision; the product is rounded in extended precision
    // to the nearest integer, an exact half to the even one.
    const float fator = static_cast<float>(std::pow(10.0L, static_cast<long double>(decimais)));
    if (!std::isfinite(fator) || !std::isfinite(valor))
        return valor;
    const long double produto = static_cast<long double>(valor) * static_cast<long double>(fator);
    const long double arredondado = std::nearbyint(produto); // default mode: to nearest, ties to even
    // A negative value that rounds to zero gives zero, not -0 (which prints with a minus sign).
    return static_cast<double>(arredondado / static_cast<long double>(fator)) + 0.0;
}

std::string RetornaPastaTrabalho() { return RetornaPastaPrivada("DOLVANTI"); }

std::string RetornaPastaPrivada(const std::string& prefixo)
{
    const std::string base = QDir::cleanPath(QDir::tempPath()).toStdString();
    std::string pasta = base + "/" + prefixo + "-" + std::to_string(::geteuid()) + "/";
    const std::string semBarra = pasta.substr(0, pasta.size() - 1);

    QDir().mkpath(QString::fromStdString(base)); // parents; a failure shows up below
    if (::mkdir(semBarra.c_str(), 0700) != 0 && errno != EEXIST)
        return pasta; // could not be created; writing into it will fail and say so

    // The folder must be a real folder of this user that nobody else can enter.
    struct stat st {};
    if (::lstat(semBarra.c_str(), &st) != 0)
        return pasta;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw OperatorError("A pasta de trabalho \"" + pasta + "\" não pertence a este usuário.");
    if ((st.st_mode & 077) != 0 && ::chmod(semBarra.c_str(), 0700) != 0)
        throw OperatorError("A pasta de trabalho \"" + pasta + "\" não pode ser protegida: " + std::strerror(errno));
    return pasta;
}

std::string RetornaPastaEstacao()
{
    const std::string trabalho = RetornaPastaTrabalho();
    std::string pasta;
    bool propria = false;
    if (const char* env = std::getenv("KOVRA_PASTA_ESTACAO"); env && *env) {
        pasta = QDir::cleanPath(QDir(QString::fromLocal8Bit(env)).absolutePath()).toStdString();
        if (pasta + "/" == trabalho)
            throw OperatorError("A pasta da estação não pode ser a pasta de trabalho \"" + trabalho + "\".");
    } else {
        pasta = trabalho + "estacao";
        propria = true;
    }
    if (propria && ::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
        throw OperatorError("A pasta da estação \"" + pasta + "\" não pode ser criada: " + std::strerror(errno));
    if (!propria && !QDir().mkpath(QString::fromStdString(pasta)))
        throw OperatorError("A pasta da estação \"" + pasta + "\" não pode ser criada.");
    struct stat st {};
    if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (propria && st.st_uid != ::geteuid()))
        throw OperatorError("A pasta da estação \"" + pasta + "\" não pertence a este usuário.");
    if (propria && (st.st_mode & 077) != 0 && ::chmod(pasta.c_str(), 0700) != 0)
        throw OperatorError("A pasta da estação \"" + pasta + "\" não pode ser protegida: " + std::strerror(errno));
    return pasta + "/";
}

} // namespace kovra
