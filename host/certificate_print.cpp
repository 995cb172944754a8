/*
 * Runs one print export inside a database transaction and gathers the outcome. The profile decides
 * which of two windows, and which report on it, the run uses; both windows are built either way.
 * Page setup, preparation, the caller's adjustments and the export follow in that order, then the
 * closed report is delivered and the transaction committed.
 */
#include "certificate_print.h"

#include "extension_library.h"

#include "platform/db/errors.h"
#include "platform/db/session.h"

namespace kovra::host {

ResultadoImpressao imprimeCertificado(ExtensionLibrary& biblioteca, const std::shared_ptr<db::Session>& sessao,
                                      const PedidoImpressao& pedido,
                                      const std::function<void(const textprint::TextReport&)>& entrega)
{
    using PrintFn = void (*)(TF_CertificadoInspecao*);
    using StandalonePrintFn = void (*)(TF_CertificadoInspecaoAvulsa*);
    const PerfilImpressao& perfil = *pedido.perfil;
    // Resolved before the transaction starts; the two signatures differ in window type, so just
    // the pointer matching perfil.avulsa is set.
    const PrintFn imprime = perfil.avulsa ? nullptr : biblioteca.symbol<PrintFn>(perfil.exportacao);
    const StandalonePrintFn imprimeAvulsa =
        perfil.avulsa ? biblioteca.symbol<StandalonePrintFn>(perfil.exportacao) : nullptr;

    // The export's window: the certificate window, or the stand-alone one.
    auto janela = std::make_unique<TF_CertificadoInspecao>();
    auto avulsa = std::make_unique<TF_CertificadoInspecaoAvulsa>();
    configuraJanelaHost(*janela);
    // configuraJanelaHost takes the certificate window, so the stand-alone memo copies its wrap
    // width from there.
    avulsa->Memo1.WrapWidth = janela->Memo1.WrapWidth;
    textprint::TextReport& relatorio = perfil.avulsa           ? avulsa->RDprint1
                                       : perfil.relatorio == 2 ? janela->RDprint2
                                                               : janela->RDprint1;
    ResultadoImpressao r;
    // Attached before preparation, so refusals raised while the report is being opened are
    // collected too.
    relatorio.OnErrorEvent = [&](const std::string& m) { r.recusas.push_back(m); };

    DocumentoCertificado doc = pedido.documento;
    doc.guia = perfil.guia;
    doc.relatorio = perfil.relatorio;
    db::Transaction tx = sessao->startTransaction();
    try {
        if (perfil.avulsa) {
            aplicaPerfil(*avulsa, perfil);
            preparaJanelaAvulsa(*avulsa, doc, sessao);
            // Runs after preparation, so an adjustment overrides the value filled in from the
            // shipment.
            for (const auto& ajuste : pedido.ajustesAvulsa)
                ajuste(*avulsa);
            imprimeAvulsa(avulsa.get());
        } else {
            aplicaPerfil(*janela, perfil);
            preparaJanela(*janela, doc, sessao);
            for (const auto& ajuste : pedido.ajustes)
                ajuste(*janela);
            imprime(janela.get());
        }
        relatorio.Fechar();
        entrega(relatorio);
        r.paginas = relatorio.PaginaAtual();
        r.texto = relatorio.toText();
        tx.commit();
        r.impresso = true;
    } catch (const SilentAbort&) {
        // Refusals gathered so far are still returned, with impresso left false.
        tx.rollback();
    } catch (...) {
        tx.rollback();
        throw;
    }
    return r;
}

} // namespace kovra::host
