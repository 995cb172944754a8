#pragma once
// The label request and the label job. A window fills one TEtiqueta and hands it to
// TGeraEtiquetaTesteira::CriarEtq, which copies it at once and queues the job for when the
// caller's transaction commits. The job runs on the label runner's thread with a session of its
// own: for each label it numbers the box, validates it against its production order, registers
// the stock box, renders the layout (fixed width or ZPL) and sends it to the printer, then
// refreshes the caller's controls on the caller's thread.
#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QObject;
class QProgressBar;
class QStatusBar;
class QWidget;
class QTimer;
class QTemporaryFile;

namespace kovra::db {
class Query;
class Session;
} // namespace kovra::db

namespace kovra::devices {

// Pieces of one slaughter lot in a box.
struct TLoteAbate {
    db::Value idLoteAbate;
    db::Value quantidadePeca;
};

// The label request, passed by value. Controls and datasets are the caller's and are touched
// only on the caller's thread, and only while the window named by `janela` still exists.
struct TEtiqueta {
    QProgressBar* BarraProgressao = nullptr;                     // 1
    QStatusBar* BarraStatus = nullptr;                           // 2
    db::Query* Q_Rastreabilidade = nullptr;                      // 3
    db::Query* Q_Resumo = nullptr;                               // 4
    db::Query* Q_BuscaPallet = nullptr;                          // 5
    db::Query* Q_SaldoProducao = nullptr;                        // 6
    std::int32_t iteracaoEtiquetas = 0;                          // 7
    bool geraLoteEntrada = false;                                // 8
    bool geraProducaoAutomatica = false;                         // 9
    bool validaTesteira = false;                                 // 10
    bool seta2ViaImpressa = false;                               // 11
    db::Value idMotivoSegundaVia;                                // 12
    bool validaPcPrdRastreabilidade = false;                     // 13
    bool atualizaPrateleira = false;                             // 14
    bool usaSpoolImpressora = false;                             // 15
    bool imprimeTesteira = false;                                // 16
    bool utilizaRendimento = false;                              // 17
    bool OrdemProducaoGenerica = false;                          // 18
    bool retornoValidacaoTesteira = false;                       // 19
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
    db::Value idLoteEntradaGerado;                               // 32
    std::string origemProcessoLinha;                             // 33
    std::string operacaoProcessoTela;                            // 34
    double sequencialProduto = 0;                                // 35
    std::string codigoProduto;                                   // 36
    std::string unidadeMedidaProduto;                            // 37
    std::string tipoPrateleira;                                  // 38
    std::string portaImpressora;                                 // 39
    std::int32_t qtdPC = 0;                                      // 40
    bool validaTara = false;                                     // 41
    long double tara = 0;                                        // 42
    long double taraEmbalagem = 0;                               // 43
    long double taraCaixa = 0;                                   // 44
    bool validaPeso = false;                                     // 45
    long double pesoLiquido = 0;                                 // 46
    long double pesoBruto = 0;                                   // 47
    db::DateTime dataProducao;                                   // 48
    db::DateTime dataImpressa;                                   // 49
    bool validarDataValidade = false;                            // 50
    db::DateTime dataValidade;                                   // 51
    db::Value dataAbate;                                         // 52
    db::Value dataCongelamento;                                  // 53
    db::Value sexo;                                              // 54
    std::int32_t producao = 0;                                   // 55
    std::int32_t reimpressao = 0;                                // 56
    std::int32_t reprocessamento = 0;                            // 57
    std::int32_t reclassificacao = 0;                            // 58
    double tipoMovimento = 0;                                    // 59
    std::string especieMovimento;                                // 60
    std::string numeroCaixa;                                     // 61
    std::string codigoSif;                                       // 62
    double numeroLote = 0;                                       // 63
    double idParametroLote = 0;                                  // 64
    db::Value idLocalProducao;                                   // 65
    db::Value tipoEmbalagem;                                     // 66
    db::Value idOrdemVenda;                                      // 67
    db::Value idTabelaPcp;                                       // 68
    db::Value idItemTabelaPcp;                                   // 69
    db::Value idLoteAnteriorRep;                                 // 70
    std::string cracha;                                          // 71
    db::Value idCarcacaPesagem;                                  // 72
    db::Value idLoteEntrada;                                     // 73
    std::int32_t banda = 0;                                      // 74
    long double idLinhaProducao = 0;                             // 75
    db::Value codigoEmpresa;                                     // 76
    bool validaIdiomaProduto = false;                            // 77
    db::Value idIdioma;                                          // 78
    double idLayoutImpressao = 0;                                // 79
    double idLayoutImpressaoSecundaria = 0;                      // 80
    bool imprimeCodigoFabricaCodBar = false;                     // 81
    std::string codigoFabricaCodBar;                             // 82
    std::string sqlFixaImpressao;                                // 83
    db::Value codigoCliente;                                     // 84
    db::Value codigoProdutoSimilar;                              // 85
    db::Value sequencialProdutoSimilar;                          // 86
    db::Value idPallet;                                          // 87
    db::Value idGancheira;                                       // 88
    std::int16_t atualizaLoteAbate = 0;                          // 89
    std::string nomeTerminal;                                    // 90
    std::vector<TLoteAbate> listaLoteAbate;                      // 91 (moved into the job's copy)
    double pesoPadraoReal = 0;                                   // 92
    bool utilizaProcessoProducao = false;                        // 93
    double idProcesso = 0;                                       // 94
    std::string agruparProcesso;                                 // 95
    QWidget* pnlConfirmaPesagem = nullptr;                       // 96
    QTimer* TimerConfirmaPesagem = nullptr;                      // 97
    double qtdeVara = 0;                                         // 98
    double idRecipienteIndustrial = 0;                           // 99
    double taraTotalVara = 0;                                    // 100
    double pesoRecipiente = 0;                                   // 101
    db::Query* Q_EtiquetaInterna = nullptr;                      // 102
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

class LabelRunner;
class TParametrosEtiquetaList;

// One label request on its way: the copy of the request, what CriarEtq took from the caller's
// datasets, and the state of the label being produced.
class TGeraEtiquetaTesteira {
public:
    // Copies the request and queues the job on the label runner for when the caller's session
    // (dataBaseName, "data_base" when blank) commits its outermost transaction; with none open,
    // at once. A rollback drops it. Returns nothing to keep: the job belongs to the runner.
    // Refuses (OperatorError) slaughter lots of a request that registers no box.
    static void CriarEtq(TEtiqueta etq, bool etqInterna);
    // The same on a given runner (tests, the host's label command).
    static void CriarEtq(LabelRunner& runner, TEtiqueta etq, bool etqInterna);
    // A label of the outbox printed again for its box (label_outbox.h); the job marks the row
    // idPendente printed when the label left.
    static void ReimprimePendente(LabelRunner& runner, TEtiqueta etq, const db::Value& idPendente);

    explicit TGeraEtiquetaTesteira(TEtiqueta etq, bool etqInterna);
    ~TGeraEtiquetaTesteira();
    TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
    TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

    // The job's body, on the runner's thread.
    void Execute(LabelRunner& runner);

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    std::string mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    std::string dataBaseNameThread;
    bool FprocessoTerminado = false;

    // Rows of the caller's datasets, taken when the request was created.
    std::vector<db::Value> idsEtiquetaInterna;                             // Q_EtiquetaInterna's ID
    std::vector<std::pair<std::string, std::string>> parametrosAdicionais; // parametro, valor

    // Steps of one label, public for the tests that drive them one by one.
    std::string GeraNumeroCaixa();
    void InsereLoteEntrada();
    void DesfazEtiqueta(const std::string& motivo);
    bool OcupaPrateleira();
    void GravaLotesAbate();
    bool ImprimeEtiquetaLayout(bool secundaria);
    void ValidaEtiqueta();
    void MarcaRegistroAbate(const TEtiqueta& etq);
    void MarcaSegundaVia(bool impressa);

    // The shelf slot the current label took (null when none); the undo frees this one only.
    db::Value idItemPrateleira;

    // The reason the current label was undone with (empty when it was not).
    std::string motivoDesfeita;

    // The job's own session (set by Execute; tests may set one).
    std::shared_ptr<db::Session> sessao;
    LabelRunner* runner = nullptr;

    // Shows a message of the job (synchronized on the caller's thread; blocks until closed).
    void Mensagem(const std::string& texto, int fonte);

    // Ends the whole request (the loop stops after the step that threw it).
    struct FimRequisicao {};

private:
    // Registration, slaughter lots and shelf slot of the current label in one transaction; true
    // when the shelf step's undo deleted the box the label registered. Throws FimRequisicao when
    // the request ends (its messages shown after the transaction ended).
    bool GravaEtiqueta();
    void AbreSessao();
    db::ResultSet Executa(const std::string& sql, const db::Params& params = {});
    static db::Value Primeiro(const db::ResultSet& rs);
    double ProximoValor(const std::string& sequencia);
    void ReprocessaCaixaAnterior();
    void NaInterface(const std::function<void()>& work);
    void AtualizaTela(bool inicio);
    void PainelConfirmacao(bool visivel);
    double RetornaAgora();
    bool ImprimeFixo(double idLayout, const db::ResultSet& layout);
    db::Value ValorParametro(const std::string& nome, bool zpl, bool internaEmpresa);
    db::Params ParametrosFixos(const std::string& sql);
    void ParametrosZPL(const std::string& sqlLayout, TParametrosEtiquetaList& lista);
    std::unique_ptr<QTemporaryFile> NovoArquivoTrabalho() const;
    std::string MontaColunaLayout(const std::vector<db::Value>& campo, const std::vector<std::string>& nomes,
                                  const db::ResultSet& dados, bool& unicode) const;

    std::shared_ptr<db::Session> chamador_;
    QPointer<QObject> janela_; // read only on the window's thread
    bool temJanela_ = false;
    db::Value empresaSessao_;
    std::string chaveSessao_; // the caller's user and company, which a kept session must match
    int qtdInformada_ = 0;
    bool desfeita_ = false;
    db::Value caixaPrateleira_; // the box put on idItemPrateleira
    bool sessaoPropria_ = false;
    // The outbox rows of this job: the request's (a box the caller committed, or a reprint) and
    // the current label's (a box the job registered).
    db::Value pendenteRequisicao_;
    db::Value pendenteEtiqueta_;
    void MarcaPendenteImpressa(db::Value& id);
    // The job was stopped between the commit and the printer (the runner's fault seam).
    struct Interrompida {};
    bool adiaMensagens_ = false;                                // while the label's transaction is open
    std::vector<std::pair<std::string, int>> mensagensAdiadas_; // text, font size
};

} // namespace kovra::devices
