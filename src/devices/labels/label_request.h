/*
 * Defines the value that carries one label order between the window, the label job and the outbox.
 * Texts, numbers, db::Value fields and the lot list are copied with it, while the pointers still
 * refer to objects the caller owns. Each plain number, switch and pointer has an initializer, so a
 * new request starts with switches off, counts at zero and pointers null. The outbox stores only
 * some of the fields, so one that a reprint needs must be added to both SerializaRequisicao and
 * RequisicaoSerializada.
 */
#pragma once
// The label request: what a window asks of the label job (TGeraEtiquetaTesteira::CriarEtq copies
// it), and what the label outbox keeps of a label to print it again.
#include "platform/db/value.h"

#include <cstdint>
#include <string>
#include <vector>

// The Qt classes are used only through pointers, so declaring them is enough and this header needs
// no Qt include.
class QObject;
class QTimer;

namespace kovra::db {
// Also used only by pointer, unlike db::Value and db::DateTime, which are held by value and need
// the full definition from value.h.
class Query;
} // namespace kovra::db

namespace kovra::devices {

// The struct does not need the full screen types; code that calls into them has to include their
// own header.
class ConfirmationPanel;
class LabelProgress;
class LabelStatus;

// Pieces of one slaughter lot in a box.
struct TLoteAbate {
    // Both fields are db::Value, so either can be null; check before using one as a number.
    db::Value idLoteAbate;
    db::Value quantidadePeca;
};

// The label request, passed by value. Controls and datasets are the caller's and are touched
// only on the caller's thread, and only while the window named by `janela` still exists.
struct TEtiqueta {
    // Copying the request copies this pointer and not the control, and nothing here deletes it. It
    // is not stored in the outbox, so it is null in a rebuilt request and has to be tested before
    // use.
    LabelProgress* BarraProgressao = nullptr;                    // 1 (label_screen.h)
    LabelStatus* BarraStatus = nullptr;                          // 2
    // The datasets follow the same rule as the controls: not owned, not stored, and null in a
    // rebuilt request.
    db::Query* Q_Rastreabilidade = nullptr;                      // 3
    db::Query* Q_Resumo = nullptr;                               // 4
    db::Query* Q_BuscaPallet = nullptr;                          // 5
    db::Query* Q_SaldoProducao = nullptr;                        // 6
    std::int32_t iteracaoEtiquetas = 0;                          // 7
    // Left out of the stored JSON, like the validation switches below, so it is false in a
    // reprint.
    bool geraLoteEntrada = false;                                // 8
    bool geraProducaoAutomatica = false;                         // 9
    bool validaTesteira = false;                                 // 10
    bool seta2ViaImpressa = false;                               // 11
    db::Value idMotivoSegundaVia;                                // 12
    bool validaPcPrdRastreabilidade = false;                     // 13
    bool atualizaPrateleira = false;                             // 14
    // Stored together with portaImpressora, so a rebuilt request keeps the output settings of the
    // first one.
    bool usaSpoolImpressora = false;                             // 15
    // Not stored: RequisicaoSerializada sets it to true itself, because the default here would ask
    // for no label.
    bool imprimeTesteira = false;                                // 16
    bool utilizaRendimento = false;                              // 17
    bool OrdemProducaoGenerica = false;                          // 18
    bool retornoValidacaoTesteira = false;                       // 19
    // Starts at 0 here, but a stored request without a count is read as 1.
    // RegistraEtiquetaPendente stores 1 when it is given a box id.
    std::int32_t qtdEtiquetas = 0;                               // 20
    bool validaQtdMinima = false;                                // 21
    std::int32_t qtdPcMinima = 0;                                // 22
    bool validaQtdMaxima = false;                                // 23
    std::int32_t qtdPcMaxima = 0;                                // 24
    bool validaPesoMinimoMaximo = false;                         // 25
    long double pesoMinimo = 0;                                  // 26
    long double pesoMaximo = 0;                                  // 27
    bool ImprimePallet = false;                                  // 28
    double PreEtiquetaID = 0;                                    // 29
    double PreEtiquetaQtdePecas = 0;                             // 30
    std::string PreEtiquetasLeitura;                             // 31
    // Not stored in the outbox; the box a reprint refers to is carried by idLoteEntrada.
    db::Value idLoteEntradaGerado;                               // 32
    std::string origemProcessoLinha;                             // 33
    std::string operacaoProcessoTela;                            // 34
    double sequencialProduto = 0;                                // 35
    std::string codigoProduto;                                   // 36
    std::string unidadeMedidaProduto;                            // 37
    std::string tipoPrateleira;                                  // 38
    // Written to the outbox twice, in the row's own column and in the JSON. The operator's list
    // shows the column; the rebuilt request uses the JSON.
    std::string portaImpressora;                                 // 39
    std::int32_t qtdPC = 0;                                      // 40
    bool validaTara = false;                                     // 41
    // The tares and the two weights below are long double in memory but pass through the outbox as
    // double, so do not compare a rebuilt value with the first one for exact equality.
    long double tara = 0;                                        // 42
    long double taraEmbalagem = 0;                               // 43
    long double taraCaixa = 0;                                   // 44
    bool validaPeso = false;                                     // 45
    long double pesoLiquido = 0;                                 // 46
    long double pesoBruto = 0;                                   // 47
    // The three db::DateTime fields are stored as their plain number of days and have no null form
    // in the JSON: a missing one is read as 0 days.
    db::DateTime dataProducao;                                   // 48
    db::DateTime dataImpressa;                                   // 49
    bool validarDataValidade = false;                            // 50
    db::DateTime dataValidade;                                   // 51
    // A db::Value and not a db::DateTime, so a date that was never given stays null through the
    // outbox and does not turn into day 0.
    db::Value dataAbate;                                         // 52
    db::Value dataCongelamento;                                  // 53
    db::Value sexo;                                              // 54
    std::int32_t producao = 0;                                   // 55
    std::int32_t reimpressao = 0;                                // 56
    std::int32_t reprocessamento = 0;                            // 57
    std::int32_t reclassificacao = 0;                            // 58
    double tipoMovimento = 0;                                    // 59
    std::string especieMovimento;                                // 60
    // May be empty or hold "ISENTO"; the pending list then names the label by its pallet.
    std::string numeroCaixa;                                     // 61
    std::string codigoSif;                                       // 62
    double numeroLote = 0;                                       // 63
    double idParametroLote = 0;                                  // 64
    db::Value idLocalProducao;                                   // 65
    db::Value tipoEmbalagem;                                     // 66
    db::Value idOrdemVenda;                                      // 67
    // Stored along with idItemTabelaPcp, each with its type and its null kept.
    db::Value idTabelaPcp;                                       // 68
    db::Value idItemTabelaPcp;                                   // 69
    db::Value idLoteAnteriorRep;                                 // 70
    std::string cracha;                                          // 71
    db::Value idCarcacaPesagem;                                  // 72
    // The box the label belongs to. An id passed to RegistraEtiquetaPendente takes precedence over
    // this one and replaces it in the stored copy.
    db::Value idLoteEntrada;                                     // 73
    std::int32_t banda = 0;                                      // 74
    long double idLinhaProducao = 0;                             // 75
    db::Value codigoEmpresa;                                     // 76
    bool validaIdiomaProduto = false;                            // 77
    db::Value idIdioma;                                          // 78
    // Also fills the row's ID_LAYOUT_EXP column, which is what the operator's list shows.
    double idLayoutImpressao = 0;                                // 79
    double idLayoutImpressaoSecundaria = 0;                      // 80
    bool imprimeCodigoFabricaCodBar = false;                     // 81
    std::string codigoFabricaCodBar;                             // 82
    std::string sqlFixaImpressao;                                // 83
    db::Value codigoCliente;                                     // 84
    db::Value codigoProdutoSimilar;                              // 85
    db::Value sequencialProdutoSimilar;                          // 86
    // Has a column in the outbox row too, but the pending list does not select it and reads the
    // pallet from the rebuilt request.
    db::Value idPallet;                                          // 87
    db::Value idGancheira;                                       // 88
    std::int16_t atualizaLoteAbate = 0;                          // 89
    // Kept in the JSON only. The station that a pending row belongs to comes from
    // RetornaNomeEstacao and not from this field.
    std::string nomeTerminal;                                    // 90
    // Not stored, so the list is empty in a rebuilt request.
    std::vector<TLoteAbate> listaLoteAbate;                      // 91 (moved into the job's copy)
    double pesoPadraoReal = 0;                                   // 92
    bool utilizaProcessoProducao = false;                        // 93
    double idProcesso = 0;                                       // 94
    std::string agruparProcesso;                                 // 95
    // This panel and the timer below are the caller's, under the same rules as the controls at the
    // top of the struct.
    ConfirmationPanel* pnlConfirmaPesagem = nullptr;             // 96
    QTimer* TimerConfirmaPesagem = nullptr;                      // 97
    double qtdeVara = 0;                                         // 98
    double idRecipienteIndustrial = 0;                           // 99
    double taraTotalVara = 0;                                    // 100
    double pesoRecipiente = 0;                                   // 101
    db::Query* Q_EtiquetaInterna = nullptr;                      // 102
    // Stored as text, whereas the dataset Q_Rastreabilidade is not, so this text is what a reprint
    // has.
    std::string rastreabilidade;                                 // 103
    db::Query* Q_ParametrosAdicionais = nullptr;                 // 104
    bool etiquetaInterna = false;                                // 105
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;  // 106
    std::string dataBaseName;                                    // 107
    bool setaImpressaoClassificacaoFinalRastreabilidade = false; // 108
    std::string codigoBarrasEtiquetaInterna;                     // 109
    db::Value idRecepcaoOrigem;                                  // 110
    db::Value idRastreioOrigem;                                  // 111
    bool etiquetaRetornoMateriaPrima = false;                    // 112
    double pesoRetornoMateriaPrima = 0;                          // 113
    double qtdeEtiquetaRetorno = 0;                              // 114

    // The window that owns the controls and datasets above; when it is gone they are left alone.
    QObject* janela = nullptr;
};

} // namespace kovra::devices
