/*
 * Prints item rows page by page and closes each page with a data block that takes its sums and
 * first names from the window's fields. ImprimeGuiaRodapeCompartilhado sets up the state, has
 * itensDoRelatorio print the rows, adds the lines of Memo1 and prints the last block. Rows and
 * observations share one line counter, and a page is full when it stands exactly itensPorPagina
 * lines below linhaInicial. The page break is a callback that must put the counter back to
 * linhaInicial, or that equality would not be met again.
 */
#include "printing/shared/ModeloRodapeCompartilhado.h"

#include "printing/lot_marking.h"
#include "printing/print_routines.h"

namespace kovra::printing {

// Columns are given unshifted and moved here, so a guide's column 10 prints at 5. The widths
// NoCampo works out stay right because both of its columns move alike.
void EstadoRodapeCompartilhado::imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo)
{
    f.RDprint1.ImpF(linha, coluna + deslocamento, texto, estilo, textprint::CorPadrao);
}

std::string EstadoRodapeCompartilhado::campo(const char* nome)
{
    db::Field& c = f.Q_Relatorio.fieldByName(nome);
    return f.Q_Relatorio.isEmpty() ? std::string() : c.asString();
}

// Leaves itens and ultimaLinha alone: itens counts the rows of the whole print, and ultimaLinha
// still names the last row printed.
void EstadoRodapeCompartilhado::zeraSomas()
{
    somaQuantidade = somaPeso = 0.0;
    // The stored sums belong to the page just closed: a block of a page without items must not
    // show them again.
    f.vSomaQuantidade = f.vSomaPeso = 0.0;
}

void EstadoRodapeCompartilhado::itensDoRelatorio(int itensPorPagina, const std::string& consignatario,
                                                 const std::string& tagMarcacao, int colDescricao, int colPeso,
                                                 int colQuantidade, int larguraQuantidade, int colNatureza,
                                                 const std::function<void()>& quebra)
{
    db::Query& r = f.Q_Relatorio;
    r.first();
    // Comes before the first row is marked or printed, so a refused report leaves neither behind.
    RecusaSemProdutos(r);
    primeiroConsignatario = consignatario;
    primeiroDestino = campo("DESTINO");
    // Each printed row's boxes get the document's mark, in one block once the rows are printed.
    MarcacaoPorLinha marcacao(tagMarcacao);
    const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
    while (!r.eof()) {
        marcacao.marca(f);
        // Tested before a row and not after it, so a report that exactly fills a page starts no
        // empty one: with 12 per page, the break comes at row 13.
        if (linhaAtual - linhaInicial == itensPorPagina)
            quebra();
        const double peso = r.fieldByName("PESO").asFloat();
        const double quantidade = r.fieldByName("QUANTIDADE").asFloat();
        imprime(linhaAtual, colDescricao, NoCampo(campo("DESCRICAO"), colDescricao, colPeso));
        imprime(linhaAtual, colPeso, AlinhaDireita(FormataNumero(peso, 3), 15));
        imprime(linhaAtual, colQuantidade, AlinhaDireita(FormataNumero(quantidade, 2), larguraQuantidade));
        imprime(linhaAtual, colNatureza, campo("NATUREZA_VOLUME"));
        somaQuantidade += quantidade;
        somaPeso += peso;
        r.next();
        // Stored after every row, so that a break at the next row finds the sums of the full page
        // ready for its block.
        f.vPrimeiroConsignatario = primeiroConsignatario;
        f.vPrimeiroDestino = primeiroDestino;
        f.vSomaQuantidade = somaQuantidade;
        f.vSomaPeso = somaPeso;
        // The report has already moved on, so these fields are not those of the row just printed;
        // peso and quantidade had to be read before next().
        f.VerificaDiversos(metodo, r.fieldByName("CONSIGNATARIO"), r.fieldByName("DESTINO"));
        ultimaLinha = linhaAtual;
        ++linhaAtual;
        ++itens;
    }
    marcacao.conclui(f);
}

bool UsaRodapeGuiaMarcaGrenvik(TF_CertificadoInspecao& f)
{
    // Without a row both values are 0 and the plant's own block is chosen. The answer has to stay
    // the same during a print, since the Quillam guide also sets its rows per page by it.
    db::Query& q = f.Q_Verifica_Imprime_Dados;
    const bool vazio = q.isEmpty();
    const std::int64_t imprimeDados = vazio ? 0 : q.fieldByName("IMPRIME_DADOS_CERTIFICADO").asInteger();
    const std::int64_t somaFrete = vazio ? 0 : q.fieldByName("SOMA_FRETE_NOTA").asInteger();
    return imprimeDados == 1 && somaFrete == 0;
}

void ImprimeRodapeGuiaEscolhido(TF_CertificadoInspecao& f, void (TF_CertificadoInspecao::*proprio)())
{
    if (UsaRodapeGuiaMarcaGrenvik(f))
        f.ImprimeRodapeGuiaMarcaGrenvik();
    else
        (f.*proprio)();
}

void ImprimeGuiaRodapeCompartilhado(TF_CertificadoInspecao& f, const GuiaRodapeCompartilhado& g)
{
    EstadoRodapeCompartilhado e(f);
    e.deslocamento = -5;
    e.linhaInicial = e.linhaAtual = g.linhaInicial;
    auto cheia = [&] { return e.linhaAtual - e.linhaInicial == g.itensPorPagina; };
    auto quebra = [&] {
        // The block belongs to the page being closed, so it prints before NovaPagina and before
        // the sums are cleared.
        g.rodape(f);
        f.RDprint1.NovaPagina();
        e.zeraSomas();
        e.linhaAtual = e.linhaInicial;
    };

    f.Q_Relatorio.first();
    std::string consignatario = e.campo("CONSIGNATARIO");
    const std::string edicao = Apara(f.edit_consignatario.Text);
    if (g.consignatario == ConsignatarioInicial::Edicao && !edicao.empty())
        consignatario = f.edit_consignatario.Text;
    else if (g.consignatario == ConsignatarioInicial::EdicaoAparada && !edicao.empty())
        consignatario = edicao;
    e.itensDoRelatorio(g.itensPorPagina, consignatario, std::string(), g.colDescricao, g.colPeso, g.colQuantidade, 9,
                       g.colNatureza, quebra);

    const auto linhas = f.Memo1.Lines();
    // With a limit of 9 and no observation, 8 rows get the separator and 9 do not; with an
    // observation the limit does not matter.
    const int limite = g.separadorAbaixoDe > 0 ? g.separadorAbaixoDe : g.itensPorPagina;
    if (!linhas.empty() || e.linhaAtual - e.linhaInicial < limite) {
        if (cheia())
            quebra();
        // After a break the separator is dropped, as no item stands above it on the new page.
        if (e.linhaAtual != e.linhaInicial) {
            e.imprime(e.linhaAtual, g.colSeparador, RepeteCaractere('*', 73), textprint::Estilo::Normal10);
            ++e.linhaAtual;
        }
    }
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (cheia())
            quebra();
        // The label is repeated at the top of each new page. The six blanks before the text match
        // its width, so lines with and without it align.
        if (i == 0 || e.linhaAtual == e.linhaInicial)
            e.imprime(e.linhaAtual, 6, "OBS : ", textprint::Estilo::Normal10);
        e.imprime(e.linhaAtual, 6, "      " + linhas[i], textprint::Estilo::Normal10);
        ++e.linhaAtual;
    }
    // Closes the last page, the earlier ones having got their block in quebra. A page holding only
    // observations shows zero sums.
    g.rodape(f);
}

} // namespace kovra::printing
