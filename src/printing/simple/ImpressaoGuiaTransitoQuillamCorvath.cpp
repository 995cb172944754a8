// Transit guide of the QuillamCorvath plant, simple layout: twelve items from line 11, Memo1's
// lines under "OBS : " at the end, no "CONTINUA..." or fill; under the "METODO_C" billing method
// the data block shows the window's stored sums, the SIF list and the order's observation.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

// A configuration value that is not text counts as another method; the isText() test also keeps
// std::get from throwing.
bool metodoC()
{
    const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
    return metodo.isText() && std::get<std::string>(metodo.storage()) == "METODO_C";
}

// Rows are fixed: the twelve item lines from 11 end on 22, so the block starts on 24 however few
// items the page holds.
void ImprimeRodape(EstadoSimples& e)
{
    TF_CertificadoInspecao& f = e.f;
    // executa stores the sums on the window before it calls VerificaDiversos, so this takes them
    // as they stand after that call. A page break sets them to zero, so a page without items shows
    // zero here too.
    if (metodoC()) {
        e.somaQuantidade = f.vSomaQuantidade;
        e.somaPeso = f.vSomaPeso;
    }
    e.imprime(24, 20, fonte::notas(e));
    e.imprime(24, 50, fonte::serie(e));
    e.imprime(24, 68, fonte::peso(e.somaPeso));
    e.imprime(24, 91, fonte::quantidade(e.somaQuantidade, 2, 9));
    e.imprime(24, 107, fonte::graus(e));
    e.imprime(26, 21, fonte::pontoEmbarque(e));
    e.imprime(26, 84, fonte::remetente(e, e.remetente));
    e.imprime(27, 20, fonte::marca(e));
    e.imprime(27, 85, fonte::consignatario(e));
    if (f.CheckBox2.Checked)
        e.imprime(28, 22, f.edtEstabelecimentoOrigem.Text);
    else if (!metodoC())
        e.imprime(28, 22, fonte::origem(e));
    // Reopened before the list below is read, so the SIF rows come from a fresh run of the query.
    ReabreSIF(f);
    const bool m = metodoC();
    if (m)
        e.imprime(28, 28, "S.I.F.");
    if (!f.Q_SIF.isEmpty()) {
        const db::Field& sif = f.Q_SIF.fieldByName("SIF");
        int i = 0;
        // Each SIF takes five columns and carries its own leading separator, the first one
        // included. The third one (i = 2) lands on column 43 under "METODO_C" and on 57 otherwise,
        // where the list follows the origin text.
        for (f.Q_SIF.first(); !f.Q_SIF.eof(); f.Q_SIF.next(), ++i)
            e.imprime(28, (m ? 33 : 47) + 5 * i, (m ? " " : ",") + sif.asString());
    }
    e.imprime(28, 84, fonte::embarcador(e, e.embarcador));
    e.imprime(29, 20, e.campo("MEIO_TRANSPORTE"));
    e.imprime(29, 79, fonte::destino(e));
    e.imprime(30, 83, e.campo("NUMERO_LACRE"));
    ImprimeHoraLacre(e, 30, 31);
    ImprimeVias(e, 31, m ? 55 : 59, false);
    if (m) {
        const std::string obs = e.campo("OBSERVACAO_CERTIFICADO");
        // The observation gets two rows of 82 characters; what lies beyond 164 is not printed. The
        // first row depends on the whole text being filled, the second on its own piece.
        // RetiraQuebraLinha runs after the cut, so line breaks still count towards the 82.
        const std::string l1 = Apara(Copia(obs, 82));
        if (!Apara(obs).empty())
            e.imprime(32, 10, f.RetiraQuebraLinha(l1));
        const std::string l2 = Apara(Copia(Remove(obs, 82), 82));
        if (!l2.empty())
            e.imprime(33, 10, f.RetiraQuebraLinha(l2));
    }
    const std::string cidade = AlinhaDireita(e.campo("CIDADE"), 24);
    if (m) {
        e.imprime(34, 20, cidade, textprint::Estilo::Normal10);
        ImprimeData(e, e.dataEmissao, 34, 70, 90, 115, false);
    } else {
        e.imprime(35, 40, cidade, textprint::Estilo::Normal10);
        // Written out here because the year stands one row below the day and month, while
        // ImprimeData puts all three on a single row.
        const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{e.dataEmissao});
        char dia[8], ano[8];
        std::snprintf(dia, sizeof dia, "%02u", unsigned(d.Dia));
        std::snprintf(ano, sizeof ano, "%04u", unsigned(d.Ano));
        e.imprime(35, 81, dia, textprint::Estilo::Normal10);
        e.imprime(35, 91, NomeMes(static_cast<std::uint8_t>(d.Mes)), textprint::Estilo::Normal10);
        e.imprime(36, 120, ano, textprint::Estilo::Normal10);
    }
}

ModeloSimples modelo()
{
    ModeloSimples m;
    m.area = {11, 12, 2, 68, 92, 108, 9};
    m.valores = ValoresIniciais::ComEdicoes;
    // Ends the page with linhasDoMemo instead of observation pieces and fill, and leaves out the
    // "CONTINUA..." marker, so the column, width and joining rule of those are not set here.
    m.fimComLinhasDoMemo = true;
    m.colSeparador = 2;
    m.larguraSeparador = 76;
    m.rodape = ImprimeRodape;
    return m;
}

} // namespace

void ImpressaoGuiaTransitoQuillamCorvath(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
