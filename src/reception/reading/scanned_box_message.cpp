/*
 * Keeps one pending box between two calls and turns a box state into status bar texts.
 * PreparaMensagemExpedicao overwrites the pending state, and ExibeMensagemExpedicao takes it out
 * and passes it to the installed window. The window gets the raw state; the texts come from
 * PreparaDadosMensagem, which needs a session from its caller and touches neither of the two
 * statics.
 */
#include "reception/reading/scanned_box_message.h"

#include "common/U_KOVRA.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "reception/reading/barcode_layout.h"

#include <utility>

namespace kovra::reception {

namespace {

EstadoMensagemExpedicao& estado()
{
    static EstadoMensagemExpedicao e;
    return e;
}

JanelaMensagemExpedicao& janela()
{
    static JanelaMensagemExpedicao j;
    return j;
}

} // namespace

DadosMensagemExpedicao PreparaDadosMensagem(db::Session& session, const EstadoMensagemExpedicao& e)
{
    DadosMensagemExpedicao d;
    const std::string s = text::trim(e.codigoBarras);
    const BarcodeLayout layout = BarcodeLayout::carrega(session, static_cast<int>(e.codigoBarras.size()));

    const std::string ean = text::trim(layout.corta(s, "EAN13"));
    std::string produto;
    // An empty EAN skips the lookup, and an EAN without a product leaves the text empty; the label
    // is written either way.
    if (!ean.empty())
        if (auto p = ProdutoPorEan(session, ean))
            produto = p->codigoProduto;
    d.produto[0] = " Código : " + ean;
    d.produto[1] = " Produto : " + produto;

    double peso = 0;
    if (auto dec = layout.decimais(s))
        peso = layout.valorDecimal(s, "PESO_LIQUIDO", *dec).value_or(0);
    d.produto[2] = " Peso : " + db::formatFloatMask(peso, ",0.000");

    const DataLida data = layout.dataProducao(s, db::DateTime{db::clockNow()});
    switch (data.estado) {
    case DataLida::Estado::Valida:
        d.produto[3] = " Data : " + db::formatDate(data.data);
        break;
    case DataLida::Estado::Invalida:
        d.produto[3] = " Data :   /  /    ";
        break;
    case DataLida::Estado::SemCampo:
        d.produto[3] = " Data : " + db::formatDate(U_KOVRA::RetornaDataHoraServidor());
        break;
    }

    // All four quantities share one mask, so an empty one is replaced once here, before any of
    // them is formatted.
    const std::string mascara = e.mascaraQuantidade.empty() ? "0" : e.mascaraQuantidade;
    d.quantidade[0] = " Quantia Pedida : " + db::formatFloatMask(e.qtdPedida, mascara);
    d.quantidade[1] = " Quantia Expedida : " + db::formatFloatMask(e.qtdExpedida, mascara);
    d.quantidade[2] = " Quantia Mínima : " + db::formatFloatMask(e.qtdMinima, mascara);
    d.quantidade[3] = " Quantia Máxima : " + db::formatFloatMask(e.qtdMaxima, mascara);
    return d;
}

void PreparaMensagemExpedicao(const std::string& codigoBarras, const std::string& mascaraQuantidade, double qtdPedida,
                              double qtdExpedida, double qtdMinima, double qtdMaxima)
{
    estado() = EstadoMensagemExpedicao{codigoBarras, mascaraQuantidade, qtdPedida, qtdExpedida, qtdMinima, qtdMaxima};
}

// The pending state is swapped for an empty one before the window opens, not after it closes. A
// window that throws therefore leaves no old box behind, and a box prepared while it is open
// survives for the next message.
void ExibeMensagemExpedicao(const std::string& texto, int tamanhoFonte)
{
    // The stored box serves this message only.
    const EstadoMensagemExpedicao e = std::exchange(estado(), EstadoMensagemExpedicao{});
    // An empty std::function tests false, and calling it would throw; the fallback shows the text
    // without the box.
    if (janela())
        janela()(texto, tamanhoFonte, e);
    else
        ui::showLargeMessage(texto, tamanhoFonte, true);
}

void setJanelaMensagemExpedicao(JanelaMensagemExpedicao j) { janela() = std::move(j); }

} // namespace kovra::reception
