#pragma once
// Marking of the shipped production lots with the kind and number of the document that covered
// them (KOVRA_PCP.LOTE_ENTRADA.TIPO_DOCUMENTO / NUMERO_DOCUMENTO).
#include "printing/certificate_window.h"
#include "printing/lot_marking_block.h"

#include <string>
#include <vector>

namespace kovra::printing {

// "G" when the window stands on the transit guide, "C" for any other item.
std::string TipoDocumento(const TF_CertificadoInspecao& f);

// The per-row block set up once for one window's print: every marca() runs it for the current row
// of Q_Relatorio with the window's document kind and number, on the library's connection; commits
// nothing. Database errors pass through.
class MarcacaoPorLinha {
public:
    explicit MarcacaoPorLinha(const std::string& tagSelect = std::string(),
                              const std::string& tagUpdate = std::string());
    void marca(TF_CertificadoInspecao& f);

private:
    db::Query q_;
    db::Param& parPedido_;
    db::Param& parProduto_;
    db::Param& parTipo_;
    db::Param& parNumero_;
    db::Field* pedido_ = nullptr;
    db::Field* produto_ = nullptr;
};

// The per-row block for the current row, once (see MarcacaoPorLinha).
void MarcaLotesLinha(TF_CertificadoInspecao& f, const std::string& tagSelect = std::string(),
                     const std::string& tagUpdate = std::string());

} // namespace kovra::printing
