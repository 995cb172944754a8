#pragma once
// The label job. A window fills one label request (TEtiqueta, label_request.h) and hands it to
// TGeraEtiquetaTesteira::CriarEtq, which copies it at once and queues the job for when the
// caller's transaction commits. The job runs on the label runner's thread with a session of its
// own: for each label it numbers the box, validates it against its production order, registers
// the stock box, renders the layout (fixed width or ZPL) and sends it to the printer, then
// refreshes the caller's controls on the caller's thread.
#include "devices/labels/label_request.h"
#include "devices/labels/label_runner.h"
#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QObject;
class QTemporaryFile;

namespace kovra::db {
class Query;
class Session;
} // namespace kovra::db

namespace kovra::devices {

class TParametrosEtiquetaList;

// How long a label waits for the server to answer again when its connection dropped.
inline constexpr std::chrono::seconds kEsperaServidor{30};

// One label request on its way: the copy of the request, what CriarEtq took from the caller's
// datasets, and the state of the label being produced.
class TGeraEtiquetaTesteira : public LabelJob {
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
    ~TGeraEtiquetaTesteira() override;
    TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
    TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

    // The job's body, on the runner's thread.
    void Execute(LabelRunner& runner) override;
    // A spool job when the request prints through the spooler.
    bool viaSpool() const override { return etiqueta.usaSpoolImpressora; }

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
    void LeSessaoChamador(db::Session& chamador);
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
    // The runner's output as this job sends through it, counting every send it tried.
    class SaidaDoJob;
    std::shared_ptr<SaidaDoJob> saida_;
    LabelOutput& saida();
    int enviados() const;
    // Runs a step of a label that needs the server. When the server's connection dropped under it
    // (a restart, a moment away) and nothing left for the printer meanwhile, the step runs again
    // once the server answers, for up to kEsperaServidor; past that, or when the runner is
    // stopping, its error stands (the label stays pending in the outbox).
    void ComServidor(const std::function<void()>& passo);
    // Whether an error is the server's connection dropping or the server being away.
    static bool SemServidor(const std::exception& e);
    // The job was stopped between the commit and the printer (the runner's fault seam).
    struct Interrompida {};
    bool adiaMensagens_ = false;                                // while the label's transaction is open
    std::vector<std::pair<std::string, int>> mensagensAdiadas_; // text, font size
};

struct EtiquetaPendente;

// Queues a pending label of the outbox (label_outbox.h) again on the runner; the job marks the
// row printed when it prints.
void ReimprimeEtiquetaPendente(LabelRunner& runner, const EtiquetaPendente& pendente);
// The outbox's list of the station's pending labels (ListaEtiquetasPendentes of label_outbox.h),
// printed again on the runner (none: the operator is told the label printing was not started).
int ListaEtiquetasPendentes(db::Session& sessao, LabelRunner* runner);
// The same on the library's session ("Data_Base") and label runner: what a reception window
// calls when it opens.
int ListaEtiquetasPendentes();

} // namespace kovra::devices
