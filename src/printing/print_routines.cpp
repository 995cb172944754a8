/*
 * Turns numbers, times and texts into the fixed-width fields of the printed forms and stops a
 * print that must not go out. The text functions convert to code points first, so an accented
 * letter held as one code point takes one column, however many bytes it has. The refusals show
 * their reason through MostraErro and then throw SilentAbort, so they have to run before the first
 * line is printed. The installed message handler is shared between threads under g_hooks.
 */
#include "printing/print_routines.h"

#include "common/U_KOVRA.h"

#include "platform/db/clock.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "platform/textprint/textreport.h"

#include "platform/ui/dialogs.h"

#include <QApplication>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace kovra::printing {

namespace {
std::mutex g_hooks;
std::function<void(const std::string&)> g_mostraErro;

// Tabs and line breaks count as blanks here; a no-break space (U+00A0) does not, so Apara keeps
// it.
bool ehBrancoOuControle(char32_t c) { return c <= U' '; }
} // namespace

std::string NoCampo(const std::string& texto, int coluna, int proximaColuna)
{
    if (proximaColuna <= coluna)
        return texto;
    // One column stays blank before the next field: a text at column 20 with the next field at 98
    // keeps 77 characters, columns 20 to 96. Adjacent columns leave no room and give an empty
    // text.
    return Copia(texto, static_cast<std::size_t>(std::max(proximaColuna - coluna - 1, 0)));
}

void ImprimeMarcador(textprint::TextReport& r, int linha, int coluna, const std::string& marcador, std::uint16_t estilo)
{
    const int largura = static_cast<int>(Comprimento(marcador));
    int l = linha, c = coluna;
    // Before the first page exists there is no text to test, so the mark goes to its requested
    // place.
    if (r.PaginaAtual() >= 1) {
        const textprint::Page& p = r.Pagina(r.PaginaAtual());
        auto livre = [&](int li, int co) { return Apara(p.text(li, co, largura)).empty(); };
        // One blank after the last text of the mark's own line.
        const int depois = static_cast<int>(Comprimento(p.line(linha))) + 2;
        if (livre(linha, coluna)) {
            l = linha;
        } else if (depois + largura - 1 <= r.TamanhoQteColunas) {
            // After a line of 120 characters an 11-character mark starts at column 122 and ends at
            // 132, so this branch needs a form at least 132 columns wide.
            c = depois;
        } else if (livre(linha + 1, coluna)) {
            l = linha + 1;
        } else if (livre(linha + 2, coluna)) {
            l = linha + 2;
        }
    }
    r.ImpF(l, c, marcador, estilo, textprint::CorPadrao);
}

std::size_t Comprimento(const std::string& texto) { return textprint::toU32(texto).size(); }

// A count beyond the end gives the whole text here and an empty one in Remove, so a long text can
// be cut into pieces without checking its length: Copia(Remove(t, 126), 126) is the second piece
// of 126.
std::string Copia(const std::string& texto, std::size_t n)
{
    const auto u = textprint::toU32(texto);
    return textprint::toUtf8(u.substr(0, std::min(n, u.size())));
}

std::string Remove(const std::string& texto, std::size_t n)
{
    const auto u = textprint::toU32(texto);
    return n >= u.size() ? std::string() : textprint::toUtf8(u.substr(n));
}

std::string Apara(const std::string& texto)
{
    const auto u = textprint::toU32(texto);
    std::size_t b = 0, e = u.size();
    while (b < e && ehBrancoOuControle(u[b]))
        ++b;
    while (e > b && ehBrancoOuControle(u[e - 1]))
        --e;
    return textprint::toUtf8(u.substr(b, e - b));
}

std::string FormataNumero(double valor, int decimais)
{
    // Infinities and NaN print as zero, since they have no digits to group.
    if (!std::isfinite(valor))
        valor = 0.0;
    const double escala = std::pow(10.0, decimais);
    // Half away from zero, on the decimal text of the value (so 2.675 rounds as written).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimais + 3, std::fabs(valor));
    const double abs = std::strtod(buf, nullptr);
    // The small addition makes up for products that land just under a half in binary: 1.005 * 100
    // gives slightly less than 100.5, yet has to round to 101 units, printed as 1,01.
    const double unidades = std::floor(abs * escala + 0.5 + 1e-9); // in units of the last decimal
    const double arred = unidades / escala;
    std::string inteiro, fracao;
    // For 3.05 with two decimals, u is 305 and p is 100, which gives 3 and 5; the zero padding
    // then turns the 5 into "05". The bound on decimais keeps p within 64 bits.
    if (unidades < 1e15 && decimais >= 0 && decimais <= 15) {
        // Exact in a 64-bit integer: the digits straight from it, without a second formatting.
        std::uint64_t u = static_cast<std::uint64_t>(unidades);
        std::uint64_t p = 1;
        for (int k = 0; k < decimais; ++k)
            p *= 10;
        inteiro = std::to_string(u / p);
        fracao = std::to_string(u % p);
        if (static_cast<int>(fracao.size()) < decimais)
            fracao.insert(0, static_cast<std::size_t>(decimais) - fracao.size(), '0');
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", decimais, arred);
        const std::string s(buf);
        const auto ponto = s.find('.');
        inteiro = s.substr(0, ponto);
        if (ponto != std::string::npos)
            fracao = s.substr(ponto + 1);
    }
    std::string agrupado;
    agrupado.reserve(inteiro.size() + inteiro.size() / 3 + decimais + 3);
    // The sign depends on the rounded value, so -0.004 with two decimals prints as "0,00" and not
    // as "-0,00".
    const bool negativo = valor < 0 && arred != 0.0;
    if (negativo)
        agrupado.push_back('-');
    // A point goes in wherever a multiple of three digits is left: 1234567 gets one before the 2
    // and one before the 5. The sign is not part of inteiro, so it never shifts the groups.
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado.push_back('.');
        agrupado.push_back(inteiro[i]);
    }
    if (decimais > 0) {
        agrupado.push_back(',');
        agrupado += fracao;
    }
    return agrupado;
}

std::string FormataDoisDigitos(double valor)
{
    // Halves round away from zero on both sides: 7.5 gives "08" and -7.5 gives "-8", because the
    // sign counts towards the width of two.
    const double r = valor < 0 ? -std::floor(-valor + 0.5) : std::floor(valor + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(r));
    return buf;
}

std::string HoraLonga(double dataHora)
{
    const auto p = DecompoeDataHora(db::DateTime{dataHora});
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(p.Hora), unsigned(p.Minuto), unsigned(p.Segundo));
    return buf;
}

db::Value RetornaConfiguracao(const std::string& coluna)
{
    // The table's own columns decide which names may be read; any other name gets the database's
    // own answer for an unknown column, whatever it holds. The reading itself is the library's.
    db::Query colunas(db::kDataBase);
    // The false condition brings the column list without reading a row.
    colunas.setSql({"SELECT * FROM KOVRA.CONFIG_KOVRA WHERE 1 = 0"});
    colunas.open();
    const db::Field* campo = colunas.findField(coluna);
    // From here on the name is the one the table reports, not the caller's text.
    const std::string nome = campo ? campo->fieldName() : std::string();
    colunas.close();
    if (nome.empty()) {
        throw DatabaseError("ORA-00904: \"" + text::upperAscii(coluna) + "\": invalid identifier", 904);
    }
    return U_KOVRA::RetornaConfiguracao(nome);
}

void RecusaSemProdutos(const db::Query& itens)
{
    if (!itens.isEmpty())
        return;
    MostraErro("Não há produtos para imprimir!");
    throw SilentAbort();
}

void RecusaClassesMisturadas(int comestivel)
{
    // Reduced to 1 or 0 to match the CASE in the query, where a NULL COMESTIVEL counts as 0: such
    // a product is refused on an edible document. Key 0 of CLAUSULA_IN has to hold the orders
    // before this runs.
    const int classe = comestivel == 1 ? 1 : 0;
    db::Query q(db::kDataBase);
    q.setSql({"SELECT DISTINCT PROD.DESCRICAO", "  FROM KOVRA_MAT.NOTA_SAIDA NOTA",
              "     , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM", "     , KOVRA_VEN.PRODUTO PROD",
              " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
              "   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
              "   AND NOTA.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0)",
              "   AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')",
              "   AND CASE WHEN NVL(PROD.COMESTIVEL, 0) = 1 THEN 1 ELSE 0 END <> :CLASSE", " ORDER BY PROD.DESCRICAO"});
    q.paramByName("CLASSE").setAsInteger(classe);
    q.open();
    std::string produtos;
    for (; !q.eof(); q.next())
        produtos += (produtos.empty() ? "" : ", ") + q.fieldByName("DESCRICAO").asString();
    q.close();
    if (produtos.empty())
        return;
    MostraErro(classe == 1
                   ? "Produtos não comestíveis não podem sair no mesmo documento que os comestíveis: " + produtos + "."
                   : "Produtos comestíveis não podem sair no mesmo documento que os não comestíveis: " + produtos +
                         ".");
    throw SilentAbort();
}

void MostraErro(const std::string& mensagem)
{
    std::function<void(const std::string&)> h;
    {
        // The handler is copied under the lock and called after its release; g_hooks is not
        // recursive, so a handler that itself calls MostraErro or DefineMostraErro would otherwise
        // deadlock.
        std::lock_guard<std::mutex> lock(g_hooks);
        h = g_mostraErro;
    }
    if (h) {
        h(mensagem);
        return;
    }
    // A message box needs a screen; a host running without one (the offscreen platform) gets
    // the text on standard error instead of a box nobody can close.
    const bool temTela = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                         QGuiApplication::platformName() != QLatin1String("offscreen");
    // temTela is also false without an application object or with one that is no QApplication: the
    // cast then gives null and the platform name is not asked for.
    if (temTela)
        ui::showError(mensagem);
    else
        std::fprintf(stderr, "%s\n", mensagem.c_str());
}

// An empty function brings back the dialog or standard error. A call that has already copied the
// former handler still runs it.
void DefineMostraErro(std::function<void(const std::string&)> handler)
{
    std::lock_guard<std::mutex> lock(g_hooks);
    g_mostraErro = std::move(handler);
}

double Agora() { return db::clockNow(); }

} // namespace kovra::printing
