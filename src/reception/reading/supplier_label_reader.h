#pragma once
// Supplier labels: a plant that buys boxes reads the supplier's own barcode. The layout of each
// supplier's code is kept per supplier and code length (KOVRA_MAT.CODBAR_FORNECEDOR and its field
// rows): for each of seven item fields where it is in the code and how to read it, or that it
// takes a default, is computed or must be typed. The reader cuts the fields out, maps the
// supplier's material code to the plant's product, has the operator complete what is missing,
// checks warehouse, destination, label language, SIF and the entry invoice's warehouse, and writes
// one received item (ETIQUETA_FORNECEDOR = the label text) through the item writer.
#include "platform/db/value.h"
#include "reception/core/reception_context.h"
#include "reception/writing/item_writer.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kovra::db {
class Session;
}

namespace kovra::reception {

// The seven item fields of a supplier layout, in reading order.
enum class CampoFornecedor { CodigoProduto, DataProducao, DataValidade, PesoLiquido, PesoBruto, Quantidade, TaraTotal };
inline constexpr int kCamposFornecedor = 7;
const char* NomeCampoFornecedor(CampoFornecedor campo); // "CODIGO_PRODUTO", ...

// One field row of a supplier layout.
struct CampoEtiquetaFornecedor {
    int posicao = 0; // 1-based, in the trimmed code
    int tamanho = 0;
    std::string tipo;     // "C" read, "M" read and always confirmed by the operator, "D" default
    std::string formato;  // dates: mask of D, M and year letters; numbers: implied decimals
    std::string casoNulo; // default of a "D" field; the material code of a product field not "C"
    bool calcula = false; // computed (validity, gross weight, tare)
};

// The layout of a supplier (the reception's entity) for one code length.
struct LayoutEtiquetaFornecedor {
    bool existe = false;
    bool permiteRepetida = true; // permite_leitura_etq_repetida (0: a label text is received once)
    std::map<std::string, CampoEtiquetaFornecedor> campos; // by CAMPO
    const CampoEtiquetaFornecedor* campo(CampoFornecedor c) const;

    // LocalizaParametrosFornecedores: the rows for the entity code and length; one field, or all
    // fields when `campo` is empty.
    static LayoutEtiquetaFornecedor carrega(db::Session& sessao, const db::Value& codigoEntidade, int tamanho,
                                            const std::string& campo = {});
};

// The date text ("dd/mm/yy..") of a label field read through its mask: the character under a "D"
// goes to the day, under an "M" to the month, under any other letter to the year; characters under
// a mask character that is no letter are skipped. Nothing when the text is no date.
std::optional<db::DateTime> FormataDataEtiquetaFornecedor(const std::string& texto, const std::string& formato,
                                                          std::string* dataTexto = nullptr);

// What a label gave, and which fields are missing (to be typed).
struct ValoresEtiquetaFornecedor {
    std::string codigoProduto;
    double sequencialProduto = 0;
    db::Value dataProducao; // date, or Null
    db::Value dataValidade;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    double quantidade = 0;
    double taraTotal = 0;
    std::array<bool, kCamposFornecedor> falta{}; // by CampoFornecedor
    bool faltaAlgum() const;
    bool faltaCampo(CampoFornecedor c) const { return falta[static_cast<int>(c)]; }
};

// Reads the seven fields of a label by its layout (no layout: every field missing, quantity 1).
// The material code is mapped through the supplier's materials (KOVRA_MAT.V_MATERIAL_FORNECEDOR);
// numeric codes compare as numbers, others as text.
ValoresEtiquetaFornecedor LeCamposEtiquetaFornecedor(db::Session& sessao, const LayoutEtiquetaFornecedor& layout,
                                                     const std::string& codigo, const db::Value& codigoEntidade);

// SIF of the supplier of an entity code; 0 when there is none.
int RetornaSifFornecedor(db::Session& sessao, const db::Value& codigoEntidade);

// The detail window's fields the supplier path reads at each label.
struct JanelaFornecedor {
    std::string formaEntrada = "L"; // the entry form's letter
    std::string idioma;             // edtIdioma
    double sif = 0;                 // edtSif
    std::string portaImpressora;    // cbPortaImpressora
    int permiteEnderecarCamara = 0; // the station's PERMITE_ENDERECAR_CAMARA
    std::string nomeAlmoxarifado;   // the warehouse name the window shows
    std::string numeroLote;         // EdtNumeroLote
};

// One label's result.
struct LeituraFornecedor {
    bool recebido = false;          // written, or nothing to read
    std::string mensagem;           // the refusal shown (empty: none)
    bool limpaDadosEntrada = false; // the next read starts afresh
    std::string foco;               // control that takes the focus ("" none)
    ItemWriteOutcome gravacao;      // what the writer did
};

// What the supplier path asks of the window.
struct SupplierLabelHooks {
    // Saves the header and puts the record back into edit state.
    std::function<void()> gravaCabecalho;
    // The supplier-label dialog: shows the values, the missing fields enabled; true when confirmed
    // (the values are then those typed). Unset: cancelled.
    std::function<bool(ValoresEtiquetaFornecedor&)> completaValores;
    // The product's warehouse became the header's; its exit check runs.
    std::function<void(double codigoAlmoxarifado)> almoxarifadoDoProduto;
    // Label and pallet decisions of a product.
    std::function<bool(double sequencialProduto)> DefineImpressaoEtiqueta;
    std::function<bool(double sequencialProduto)> VerificaPaletizacaoAutomatica;
    // The label layout the decision chose (unset or 0: the reception layout).
    std::function<double()> idLayoutEtiqueta;
    // Station and product both work with RFID tags.
    std::function<bool(double sequencialProduto)> usaRfid;
    // Shows a refusal: the message window at a font size, or (fonte 0) a warning or error box.
    std::function<void(const std::string& texto, int fonte, bool erro)> mostra;
};

class SupplierLabelReader {
public:
    SupplierLabelReader(ReceptionContext& contexto, ItemWriterFn gravaItem, SupplierLabelHooks ganchos = {});

    JanelaFornecedor janela;
    SupplierLabelHooks ganchos;

    // AdicionaItemEtiquetaFornecedor: one label text (DadosEntrada).
    LeituraFornecedor AdicionaItemEtiquetaFornecedor(const std::string& dadosEntrada);

private:
    LeituraFornecedor recusa(const std::string& texto, int fonte, bool limpa, const std::string& foco = {},
                             bool caixa = false);
    ReceptionContext& ctx_;
    ItemWriterFn gravaItem_;
};

} // namespace kovra::reception
