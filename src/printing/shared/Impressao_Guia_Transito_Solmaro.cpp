// Transit guide of the Solmaro plant: items from line 15 and the window's Solmaro block. Its
// block takes lines 27 to 40, so twelve items fill a page and the next one starts a new page.
// For the time of the print Memo1 carries the first order's certificate observation too; it
// ends as its former text joined into one line, whether the print succeeds or fails.
#include "common/U_KOVRA.h"
#include "printing/print_routines.h"
#include "printing/shared/ModeloRodapeCompartilhado.h"
#include "printing/shared/procedures.h"

namespace kovra::printing {

namespace {

class MemoRestaurado {
public:
    explicit MemoRestaurado(Memo& memo) : memo_(memo), guardado_(U_KOVRA::JuntaLinhas(memo.Text)) {}
    ~MemoRestaurado() { memo_.Text = U_KOVRA::JuntaLinhas(guardado_ + "\r\n"); }
    MemoRestaurado(const MemoRestaurado&) = delete;
    MemoRestaurado& operator=(const MemoRestaurado&) = delete;

private:
    Memo& memo_;
    std::string guardado_;
};

} // namespace

void Impressao_Guia_Transito_Solmaro(TF_CertificadoInspecao* f)
{
    if (!f)
        throw std::invalid_argument("no certificate window");
    MemoRestaurado restaura(f->Memo1);
    f->Q_Relatorio.first();
    const std::string obs = f->Q_Relatorio.isEmpty()
                                ? std::string()
                                : Apara(f->Q_Relatorio.fieldByName("OBSERVACAO_CERTIFICADO").asString());
    if (!obs.empty())
        f->Memo1.Text = Apara(Apara(f->Memo1.Text) + " " + obs);

    GuiaRodapeCompartilhado g;
    g.linhaInicial = 15;
    g.itensPorPagina = 12;
    g.colDescricao = 7, g.colPeso = 80, g.colQuantidade = 101, g.colNatureza = 117;
    g.colSeparador = 6;
    g.separadorAbaixoDe = 9;
    g.consignatario = ConsignatarioInicial::EdicaoAparada;
    g.rodape = [](TF_CertificadoInspecao& w) { w.ImprimeRodapeGuiaSolmaro(); };
    ImprimeGuiaRodapeCompartilhado(*f, g);
}

} // namespace kovra::printing
