// Sanitary certificate of the Jastrel plant, simple layout: 22 item lines from line 15, an
// optional expiry line under each item, observation pieces of 150 characters from Memo1 alone.
#include "common/U_KOVRA.h"
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

// Uses fixed rows instead of e.linhaAtual, and can do so because the item area ends above them: 22
// lines from 15 end on 36, and an expiry line under an item on 36 takes 37. The transit guide
// shares this block and passes guia as true, which only adds the reopening of Q_SIF.
void ImprimeRodapeJastrel(EstadoSimples& e, bool guia)
{
    e.imprime(38, 20, fonte::notas(e));
    e.imprime(38, 78, fonte::serie(e));
    e.imprime(38, 93, fonte::peso(e.somaPeso));
    e.imprime(38, 130, fonte::graus(e));
    e.imprime(41, 29, fonte::pontoEmbarque(e));
    e.imprime(41, 96, fonte::remetente(e, e.remetente));
    e.imprime(42, 28, fonte::marca(e));
    e.imprime(42, 98, fonte::consignatario(e));
    if (e.f.CheckBox2.Checked) {
        e.imprime(43, 35, e.f.edtEstabelecimentoOrigem.Text);
    } else {
        const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
        // isText() has to come first, since std::get throws when the stored value is not a string.
        // Under "METODO_C" with CheckBox2 unchecked the origin stays blank.
        if (!(metodo.isText() && std::get<std::string>(metodo.storage()) == "METODO_C"))
            e.imprime(43, 35, fonte::origem(e));
    }
    if (guia)
        ReabreSIF(e.f);
    e.imprime(43, 95, fonte::embarcador(e, e.embarcador));
    e.imprime(44, 28, e.campo("MEIO_TRANSPORTE"));
    e.imprime(44, 93, fonte::destino(e));
    e.imprime(46, 25, e.campo("NUMERO_LACRE"));
    ImprimeHoraLacre(e, 45, 43);
    ImprimeVias(e, 47, 94, false);
    e.imprime(51, 67, AlinhaDireita(e.campo("CIDADE"), 24), textprint::Estilo::Normal10);
    ImprimeData(e, e.dataEmissao, 51, 115, 124, 152, true);
}

namespace {

ModeloSimples modelo()
{
    ModeloSimples m;
    m.tagMarcacao = "/*PRG# 6111*/";
    m.area = {15, 22, 7, 93, 113, 130, 12};
    // ComEdicoes fills e.remetente and e.embarcador, which the data block prints when CheckBox2 is
    // unchecked.
    m.valores = ValoresIniciais::ComEdicoes;
    m.colContinua = 135;
    // On a break between items "CONTINUA..." goes beside the last printed line, its expiry line
    // included.
    m.continuaNaUltimaLinha = true;
    m.juncao = JuncaoObservacao::SoMemo;
    m.larguraObservacao = 150;
    m.colObservacao = 7;
    m.linhaValidade = true;
    m.itensNoLaco = 22;
    m.rodape = [](EstadoSimples& e) { ImprimeRodapeJastrel(e, false); };
    return m;
}

} // namespace

void ImpressaoCertificadoSanitarioJastrel(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
