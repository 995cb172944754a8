#pragma once
// Marking of the shipped production lots with the kind and number of the document that covered
// them (KOVRA_PCP.LOTE_ENTRADA.TIPO_DOCUMENTO / NUMERO_DOCUMENTO).
#include "printing/certificate_window.h"
#include "printing/lot_marking_block.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kovra::printing {

// "G" when the window stands on the transit guide, "C" for any other item.
std::string TipoDocumento(const TF_CertificadoInspecao& f);

// The marking of the rows of one window's print: marca() takes the current row of Q_Relatorio,
// conclui() marks the boxes of the rows taken (those the per-row block marks for each row) with
// the window's document kind and number in one block, on the library's connection. A list that
// would grow past the block's bind is sent at once. Commits nothing; database errors pass through.
class MarcacaoPorLinha {
public:
    explicit MarcacaoPorLinha(const std::string& tagSelect = std::string(),
                              const std::string& tagUpdate = std::string());
    void marca(TF_CertificadoInspecao& f);
    void conclui(TF_CertificadoInspecao& f);

private:
    db::Query q_;
    db::Param& parLinhas_;
    db::Param& parTipo_;
    db::Param& parNumero_;
    db::Field* pedido_ = nullptr;
    db::Field* produto_ = nullptr;
    std::string linhas_ = " ";
    std::set<std::pair<std::int64_t, std::int64_t>> tomadas_; // rows taken since the last block
};

} // namespace kovra::printing
