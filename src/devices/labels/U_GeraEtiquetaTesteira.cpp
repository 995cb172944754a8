#include "devices/labels/U_GeraEtiquetaTesteira.h"

#include "devices/labels/label_blocks.h"
#include "devices/labels/label_outbox.h"
#include "devices/labels/label_runner.h"
#include "devices/labels/label_screen.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/text/text.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

namespace kovra::devices {

using db::Value;

namespace {
std::atomic<int> g_sessoes{0};

} // namespace

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(TEtiqueta etq, bool etqInterna) : etiqueta(std::move(etq))
{
    if (etqInterna) {
        etiqueta.etiquetaInterna = true;
        quantidadeEtiquetasInternas = etiqueta.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
    dataBaseNameThread = text::trim(etiqueta.dataBaseName);
    if (dataBaseNameThread.empty())
        dataBaseNameThread = "data_base";
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira()
{
    MarcaEtiquetaEmAndamento(pendenteRequisicao_, false);
    MarcaEtiquetaEmAndamento(pendenteEtiqueta_, false);
    if (sessao && sessaoPropria_) {
        sessao->close();
        sessao->unregister();
    }
}

void TGeraEtiquetaTesteira::CriarEtq(TEtiqueta etq, bool etqInterna)
{
    LabelRunner* runner = LabelRunner::atual();
    if (!runner)
        throw OperatorError("A impressão de etiquetas não foi iniciada (DBSync).");
    CriarEtq(*runner, std::move(etq), etqInterna);
}

void TGeraEtiquetaTesteira::CriarEtq(LabelRunner& runner, TEtiqueta etq, bool etqInterna)
{
    // Slaughter lots belong to the box a label registers: without registration they would land
    // on no box, or on an earlier label's. Refused whole before anything is numbered.
    if (etq.atualizaLoteAbate == 1 && !etq.listaLoteAbate.empty() && !etq.geraLoteEntrada)
        throw OperatorError("Requisição de etiqueta recusada: os lotes de abate (atualizaLoteAbate) exigem o registro "
                            "da caixa (geraLoteEntrada).");

    auto job = std::make_shared<TGeraEtiquetaTesteira>(std::move(etq), etqInterna);
    auto chamador = db::Session::byAlias(job->dataBaseNameThread);
    job->chamador_ = chamador;
    // The window is watched from now on, on the caller's thread, where it lives.
    job->janela_ = job->etiqueta.janela;
    job->temJanela_ = job->etiqueta.janela != nullptr;

    // The caller's datasets are read now, on the caller's thread: the job never touches them.
    if (db::Query* q = job->etiqueta.Q_EtiquetaInterna; q && q->active()) {
        for (q->first(); !q->eof(); q->next())
            job->idsEtiquetaInterna.push_back(q->fieldByName("ID").value());
        q->first();
    }
    if (db::Query* q = job->etiqueta.Q_ParametrosAdicionais; q && q->active()) {
        for (q->first(); !q->eof(); q->next())
            job->parametrosAdicionais.emplace_back(q->fieldByName("parametro").asString(),
                                                   q->fieldByName("valor").asString());
        q->first();
    }
    job->LeSessaoChamador(*chamador);

    // A label of a box the caller is committing is recorded in the same transaction: should the
    // station stop before the label leaves, the label is still known.
    if (job->etiqueta.imprimeTesteira && !job->etiqueta.geraLoteEntrada && chamador->inTransaction()) {
        job->pendenteRequisicao_ = RegistraEtiquetaPendente(*chamador, job->etiqueta, Value());
        MarcaEtiquetaEmAndamento(job->pendenteRequisicao_, true);
    }

    auto fila = runner.handle();
    chamador->afterCommit([fila, job] { fila.enfileira(job); });
}

// The caller's current company, which the job's own session takes, and the key of the caller's
// user and company: a session kept from an earlier job serves only the same user and company.
void TGeraEtiquetaTesteira::LeSessaoChamador(db::Session& chamador)
{
    try {
        auto rs = chamador.execute("SELECT KOVRA.PKG_KOVRA.GET_EMPRESA EMPRESA FROM DUAL");
        if (!rs.rows.empty())
            empresaSessao_ = rs.rows[0][0];
    } catch (const DatabaseError&) {
        // A database without the company package: the job runs with no current company.
    }
    std::string usuario;
    try {
        usuario = db::valueToString(Primeiro(chamador.execute("SELECT USER FROM DUAL")));
    } catch (const DatabaseError&) {
    }
    chaveSessao_ = usuario + "\n" + (empresaSessao_.isNull() ? "-" : "=" + db::valueToString(empresaSessao_));
}

void TGeraEtiquetaTesteira::ReimprimePendente(LabelRunner& runner, TEtiqueta etq, const db::Value& idPendente)
{
    // The box exists: nothing is numbered, validated or registered again.
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.atualizaPrateleira = false;
    etq.atualizaLoteAbate = 0;
    etq.listaLoteAbate.clear();
    etq.geraProducaoAutomatica = false;
    etq.seta2ViaImpressa = false;
    etq.reprocessamento = 0;
    etq.imprimeTesteira = true;
    if (etq.numeroCaixa.empty())
        etq.numeroCaixa = "ISENTO";
    MarcaEtiquetaEmAndamento(idPendente, true);
    auto job = std::make_shared<TGeraEtiquetaTesteira>(std::move(etq), false);
    job->pendenteRequisicao_ = idPendente;
    auto chamador = db::Session::byAlias(job->dataBaseNameThread);
    job->chamador_ = chamador;
    job->LeSessaoChamador(*chamador);
    auto fila = runner.handle();
    chamador->afterCommit([fila, job] { fila.enfileira(job); });
}

void TGeraEtiquetaTesteira::MarcaPendenteImpressa(db::Value& id)
{
    if (id.isNull())
        return;
    try {
        MarcaEtiquetaImpressa(*sessao, id);
    } catch (const std::exception& ex) {
        // The label left: the operator learns that the station may list it as pending.
        Mensagem("A etiqueta foi impressa, mas não foi possível registrar a impressão; ela poderá ser listada como "
                 "pendente.\r" +
                     std::string(ex.what()),
                 12);
    }
    MarcaEtiquetaEmAndamento(id, false);
    id = Value();
}

void TGeraEtiquetaTesteira::Mensagem(const std::string& texto, int fonte)
{
    mensagemSincronizada = texto;
    tamanhoFonteMsg = fonte;
    disparaSomErro = true;
    // While the label's transaction holds the write lock, the operator's dialog waits for its end:
    // every other station would wait for the operator too.
    if (adiaMensagens_) {
        mensagensAdiadas_.emplace_back(texto, fonte);
        return;
    }
    if (runner)
        runner->mensagem(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

db::ResultSet TGeraEtiquetaTesteira::Executa(const std::string& sql, const db::Params& params)
{
    return sessao->execute(sql, params);
}

void TGeraEtiquetaTesteira::AbreSessao()
{
    if (sessao)
        return;
    if (!chamador_)
        chamador_ = db::Session::byAlias(dataBaseNameThread);
    // The job's own session: it sees only committed rows, and its commits are its own. One an
    // earlier job of the runner gave back is taken when there is one.
    if (runner)
        sessao = runner->sessaoLivre(chamador_, chaveSessao_);
    // A kept session was given back under the same user and company: its company is set already.
    const bool guardada = sessao != nullptr;
    if (!sessao)
        sessao = chamador_->openSecond("KOVRA_ETIQUETA_" + std::to_string(++g_sessoes));
    sessaoPropria_ = true;
    dataBaseNameThread = sessao->alias();
    if (!guardada && !empresaSessao_.isNull())
        sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:EMPRESA); END;", {{"EMPRESA", empresaSessao_}});
}

class TGeraEtiquetaTesteira::SaidaDoJob : public LabelOutput {
public:
    explicit SaidaDoJob(LabelOutput& saida) : saida_(saida) {}
    // A send that failed may have let part of its bytes out: every try counts.
    void EnviaTextoImpressora(const std::string& texto, const std::string& porta) override
    {
        ++enviados;
        saida_.EnviaTextoImpressora(texto, porta);
    }
    bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink) override
    {
        ++enviados;
        return saida_.ImprimeArquivoPorta(arquivo, porta, sink);
    }
    int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink) override
    {
        ++enviados;
        return saida_.ImprimeArquivoSpool(arquivo, impressora, sink);
    }
    int enviados = 0;

private:
    LabelOutput& saida_;
};

LabelOutput& TGeraEtiquetaTesteira::saida()
{
    if (!saida_)
        saida_ = std::make_shared<SaidaDoJob>(runner->saida());
    return *saida_;
}

int TGeraEtiquetaTesteira::enviados() const { return saida_ ? saida_->enviados : 0; }

bool TGeraEtiquetaTesteira::SemServidor(const std::exception& e)
{
    const auto* d = dynamic_cast<const DatabaseError*>(&e);
    return d && (d->code() == kConnectionLost || d->code() == kNotConnected || d->code() == kCannotConnect);
}

void TGeraEtiquetaTesteira::ComServidor(const std::function<void()>& passo)
{
    const auto ate = std::chrono::steady_clock::now() + kEsperaServidor;
    for (;;) {
        const int antes = enviados();
        try {
            passo();
            return;
        } catch (const DatabaseError& e) {
            if (!SemServidor(e) || enviados() != antes || std::chrono::steady_clock::now() > ate ||
                (runner && runner->encerrando()))
                throw;
        }
        // What the step left open on the job's session went with the connection.
        try {
            if (sessao && sessao->inTransaction())
                sessao->rollback();
        } catch (const DatabaseError&) {
            // Still away: the next try says so.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

void TGeraEtiquetaTesteira::NaInterface(const std::function<void()>& work)
{
    if (!runner)
        return;
    runner->naInterface([&] {
        // Controls and datasets belong to the window: once it is closed they are left alone.
        if (temJanela_ && !janela_)
            return;
        work();
    });
}

void TGeraEtiquetaTesteira::AtualizaTela(bool inicio)
{
    TEtiqueta& e = etiqueta;
    // A request without controls or datasets runs without touching the window.
    if (!e.BarraProgressao && !e.BarraStatus && !e.Q_Rastreabilidade && !e.Q_Resumo && !e.Q_BuscaPallet &&
        !e.Q_SaldoProducao)
        return;
    const int qtdInformada = qtdInformada_;
    const int iteracao = e.iteracaoEtiquetas;
    const int qtd = e.qtdEtiquetas;
    NaInterface([&] {
        if (inicio) {
            if (e.BarraStatus)
                e.BarraStatus->mostra(QString("Etiquetas : 1 de %1").arg(qtdInformada));
            if (e.BarraProgressao)
                e.BarraProgressao->inicia(qtd);
            return;
        }
        if (e.BarraProgressao)
            e.BarraProgressao->avanca();
        if (e.BarraStatus)
            e.BarraStatus->mostra(QString("Etiquetas Impressas: %1 de %2").arg(iteracao).arg(qtd));
        for (db::Query* q : {e.Q_Rastreabilidade, e.Q_Resumo}) {
            if (!q)
                continue;
            try {
                q->close();
                q->open();
            } catch (const std::exception&) {
                // A refresh that fails leaves the dataset as it is.
            }
        }
        if (e.Q_BuscaPallet) {
            try {
                e.Q_BuscaPallet->close();
            } catch (const std::exception&) {
            }
            try {
                e.Q_BuscaPallet->open();
            } catch (const std::exception&) {
                if (runner)
                    runner->mensagemDireta("Problemas com a impressão da Etiqueta Pallet!", 20, true);
            }
        }
        if (db::Query* q = e.Q_SaldoProducao) {
            try {
                const std::string codigo =
                    q->active() && !q->eof() ? q->fieldByName("CODIGO_PRODUTO").asString() : std::string();
                q->close();
                q->open();
                if (!codigo.empty())
                    q->locate("CODIGO_PRODUTO", codigo);
                if (q->recordCount() == 0)
                    q->close();
            } catch (const std::exception&) {
            }
        }
    });
}

void TGeraEtiquetaTesteira::PainelConfirmacao(bool visivel)
{
    ConfirmationPanel* painel = etiqueta.pnlConfirmaPesagem;
    NaInterface([&] { painel->mostra(visivel); });
}

void TGeraEtiquetaTesteira::Execute(LabelRunner& r)
{
    runner = &r;
    struct Fim {
        bool& f;
        ~Fim() { f = true; }
    } fim{FprocessoTerminado};
    FprocessoTerminado = false;
    try {
        ComServidor([this] { AbreSessao(); });
    } catch (const std::exception& e) {
        Mensagem(std::string("Problemas ao gerar Etiqueta Testeira! \r") + e.what(), 12);
        return;
    }

    TEtiqueta& e = etiqueta;
    e.iteracaoEtiquetas = 0;
    qtdInformada_ = e.qtdEtiquetas;
    if (e.qtdEtiquetas <= 0)
        e.qtdEtiquetas = 1;
    AtualizaTela(true);

    const int n = e.qtdEtiquetas;
    bool todasImpressas = e.imprimeTesteira;
    try {
        for (int i = 0; i < n; ++i) {
            if (r.encerrando())
                break;
            ++e.iteracaoEtiquetas;
            desfeita_ = false;
            motivoDesfeita.clear();
            idItemPrateleira = Value();
            validouEtq = true;
            e.retornoValidacaoTesteira = true;

            bool numeroFalhou = false;
            if (db::foldName(e.numeroCaixa) != "ISENTO" && (e.numeroCaixa.empty() || i > 0)) {
                e.numeroCaixa = GeraNumeroCaixa();
                // A label without a box number is never registered nor printed.
                if (e.numeroCaixa.empty()) {
                    numeroFalhou = true;
                    validouEtq = false;
                    Mensagem("Não foi possível gerar o número da caixa (linha de produção " +
                                 db::formatFloat(static_cast<double>(e.idLinhaProducao)) + ").",
                             20);
                }
            }

            if (!numeroFalhou && e.validaTesteira) {
                ValidaEtiqueta();
                if (e.etiquetaRetornoMateriaPrima) {
                    e.pesoRetornoMateriaPrima -= static_cast<double>(e.pesoLiquido);
                    e.qtdeEtiquetaRetorno -= 1;
                    if (!validouEtq)
                        break;
                }
            }
            bool caixaDesfeita = false;
            if (validouEtq && GravaEtiqueta()) {
                // The undo deleted the box this label registered: there is nothing left to label.
                caixaDesfeita = true;
                validouEtq = false;
            }
            if (e.imprimeTesteira && r.paraAntesDaSaida())
                throw Interrompida{};
            if (validouEtq && e.imprimeTesteira) {
                if (e.seta2ViaImpressa)
                    MarcaSegundaVia(true);
                bool ok = false;
                ComServidor([&] {
                    ok = ImprimeEtiquetaLayout(false);
                    if (ok)
                        ok = ImprimeEtiquetaLayout(true);
                });
                if (!ok && e.seta2ViaImpressa)
                    MarcaSegundaVia(false);
                if (ok)
                    MarcaPendenteImpressa(pendenteEtiqueta_);
                else
                    todasImpressas = false;
            } else {
                todasImpressas = false;
            }
            // A label that did not leave keeps its row pending (its box undone: discarded).
            MarcaEtiquetaEmAndamento(pendenteEtiqueta_, false);
            pendenteEtiqueta_ = Value();
            e.retornoValidacaoTesteira = validouEtq;
            AtualizaTela(false);
            if (validouEtq) {
                if (etiquetaImpressa || !e.imprimeTesteira) {
                    // The confirmation panel shows for a moment; with no panel there is no wait.
                    if (e.pnlConfirmaPesagem) {
                        PainelConfirmacao(true);
                        r.pausa(std::chrono::milliseconds(800));
                        PainelConfirmacao(false);
                    }
                } else {
                    e.retornoValidacaoTesteira = etiquetaImpressa;
                }
            } else {
                e.retornoValidacaoTesteira = caixaDesfeita ? false : etiquetaImpressa;
            }
        }
        if (todasImpressas && !r.encerrando())
            MarcaPendenteImpressa(pendenteRequisicao_);
    } catch (const Interrompida&) {
        // Stopped as a station that dies there: nothing more is done, the outbox keeps the label.
        return;
    } catch (const FimRequisicao&) {
        // The step that ended the request has shown its message and undone its label.
    } catch (const std::exception& ex) {
        // Any error that a step does not handle ends the request; the operator sees it.
        Mensagem(ex.what(), 12);
    }
    // The session serves the runner's next job (a session left in a transaction is closed with
    // the job instead).
    if (sessao && sessaoPropria_ && !sessao->inTransaction()) {
        r.guardaSessao(chamador_, chaveSessao_, std::move(sessao));
        sessao = nullptr;
        sessaoPropria_ = false;
    }
}

bool TGeraEtiquetaTesteira::GravaEtiqueta()
{
    TEtiqueta& e = etiqueta;
    // A label that writes none of them takes no write lock.
    if (!e.geraLoteEntrada && !e.atualizaPrateleira && (e.atualizaLoteAbate != 1 || e.listaLoteAbate.empty()))
        return false;
    // The label's rows (box, slaughter lots, shelf slot) are written in one transaction, the
    // label's only commit, before anything is printed. Its write lock is taken at the start, so
    // the slot is chosen under it. A step that fails undoes its label inside the transaction and
    // the undo commits with it: the box a failed shelf or lot step deletes still tells the
    // database why.
    const auto mensagemFalha = [](const std::exception& ex) {
        return std::string("Problemas ao gerar Etiqueta Testeira! \r") + ex.what();
    };
    std::optional<db::Transaction> transacao;
    try {
        transacao.emplace(sessao->startTransaction());
    } catch (const std::exception& ex) {
        // No write lock within the wait: nothing was written.
        Mensagem(mensagemFalha(ex), 12);
        throw FimRequisicao{};
    }
    db::Transaction& t = *transacao;
    adiaMensagens_ = true;
    bool caixaDesfeita = false;
    bool fim = false;
    auto falhou = [&](const std::exception& ex) {
        // Nothing of the label stays: there is nothing to undo nor to print.
        MarcaEtiquetaEmAndamento(pendenteEtiqueta_, false);
        pendenteEtiqueta_ = Value();
        t.rollback();
        if (!t.isSavepoint() && sessao->inTransaction())
            sessao->rollback();
        idItemPrateleira = Value();
        Mensagem(mensagemFalha(ex), 12);
        fim = true;
    };
    try {
        if (e.geraLoteEntrada) {
            e.producao = 1;
            InsereLoteEntrada();
            // The box's label is recorded with the box: it is printed, discarded, or listed.
            if (e.imprimeTesteira && !e.idLoteEntradaGerado.isNull()) {
                pendenteEtiqueta_ = RegistraEtiquetaPendente(*sessao, e, e.idLoteEntradaGerado);
                MarcaEtiquetaEmAndamento(pendenteEtiqueta_, true);
            }
        }
        if (e.atualizaLoteAbate == 1)
            GravaLotesAbate();
        caixaDesfeita = e.atualizaPrateleira && !OcupaPrateleira() && e.geraLoteEntrada;
    } catch (const FimRequisicao&) {
        fim = true; // the step showed its message and undid its label
    } catch (const std::exception& ex) {
        falhou(ex);
    }
    if (t.active()) {
        try {
            t.commit();
        } catch (const std::exception& ex) {
            falhou(ex);
        }
    }
    adiaMensagens_ = false;
    for (auto& [texto, fonte] : std::exchange(mensagensAdiadas_, {}))
        Mensagem(texto, fonte);
    if (fim)
        throw FimRequisicao{};
    return caixaDesfeita;
}

// ---------------------------------------------------------------------------------------------
// Box numbering and stock-box registration

std::string TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    TEtiqueta& e = etiqueta;
    const Value linha(static_cast<double>(e.idLinhaProducao));
    try {
        auto rs = Executa("SELECT codigo_fabrica FROM KOVRA_PCP.LINHA_PRODUCAO WHERE id_linha_producao = :LINHA",
                          {{"LINHA", linha}});
        if (!rs.rows.empty())
            e.codigoFabricaCodBar = db::valueToString(rs.rows[0][0]);
    } catch (const std::exception&) {
        // The factory code keeps its value.
    }
    try {
        const Value empresa =
            Primeiro(Executa("SELECT CODIGO_EMPRESA FROM KOVRA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :LINHA",
                             {{"LINHA", linha}}));
        auto config = Executa("SELECT p.formato_numero_caixa, p.imprime_empresa, e.sif "
                              "FROM KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA p, KOVRA_FIS.EMPRESA e "
                              "WHERE p.codigo_empresa = e.codigo_empresa AND p.codigo_empresa = :EMPRESA",
                              {{"EMPRESA", empresa}});
        const double v = ProximoValor("KOVRA_PCP.SQ_NUMERO_CAIXA");
        if (config.rows.empty())
            return db::formatFloatMask(v, "00000000");
        std::string mascara = db::valueToString(config.rows[0][0]);
        if (mascara.empty())
            mascara = "00000000";
        std::string numero = db::formatFloatMask(v, mascara);
        if (config.rows[0][1].number().value_or(0) == 1) {
            const auto fabrica = db::parseFloat(e.codigoFabricaCodBar);
            if (!fabrica)
                return {};
            numero += db::formatFloatMask(*fabrica, "000");
        }
        return numero;
    } catch (const std::exception&) {
        return {};
    }
}

namespace {
Value nuloSeZero(double v) { return v == 0 ? Value() : Value(v); }
Value nuloSeZeroOuNulo(const Value& v)
{
    if (v.isNull())
        return {};
    if (auto n = v.number(); n && *n == 0)
        return {};
    if (v.isText() && v == Value(std::string("0")))
        return {};
    return v;
}
Value comoNumero(const Value& v)
{
    if (v.isNull())
        return Value(0);
    if (auto n = v.number())
        return Value(*n);
    if (v.isText()) {
        if (std::get<std::string>(v.storage()).empty())
            return Value(0);
        if (auto n = db::parseFloat(std::get<std::string>(v.storage())))
            return Value(*n);
    }
    throw OperatorError("Valor numérico inválido: " + db::valueToString(v));
}
Value comoData(const Value& v)
{
    if (v.isNull() || v.isDateTime())
        return v;
    if (v.isText()) {
        const auto& t = std::get<std::string>(v.storage());
        if (t.empty())
            return {};
        if (auto d = db::parseDateTime(t))
            return Value(*d);
        throw OperatorError("Data inválida: " + t);
    }
    if (auto n = v.number())
        return Value(db::DateTime{*n});
    return {};
}
} // namespace

void TGeraEtiquetaTesteira::InsereLoteEntrada()
{
    if (!validouEtq)
        return;
    TEtiqueta& e = etiqueta;
    try {
        // The box and its side records are written together, or not at all.
        auto t = sessao->startTransaction();
        const double id = ProximoValor("kovra_pcp.sq_lote_entrada");
        e.idLoteEntradaGerado = Value(id);
        Executa(
            "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "
            "tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total, "
            "reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, "
            "id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo, codigo_sif, "
            "id_local_producao, id_linha_producao, id_ordem_venda, id_pallet, nome_terminal, peso_padrao_real, "
            "ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, "
            "TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM, CODIGO_EMPRESA, NUMERO_LOTE, "
            "ID_GANCHEIRA) VALUES (:ID, :NUMERO_CAIXA, "
            "TRUNC(:DATA_PRODUCAO), :SEQUENCIAL_PRODUTO, :PESO, :TIPO_MOVIMENTO, :ESPECIE_MOVIMENTO, :ID_PARAMETRO_LOTE, "
            "TRUNC(:DATA_VALIDADE), :QUANTIDADE, :TIPO_EMBALAGEM, :TARA_TOTAL, :REIMPRESSAO, :PRODUCAO, :REPROCESSAMENTO, "
            ":TARA_EMBALAGEM, :TARA_CAIXA, :ID_TABELA_PCP, :ID_IDIOMA, :ID_ITEM_TABELA_PCP, TRUNC(:DATA_IMPRESSA), "
            ":DATA_ABATE, :ID_LOTE_ANTERIOR, :DATA_CONGELAMENTO, :SEXO, :CODIGO_SIF, :ID_LOCAL_PRODUCAO, "
            ":ID_LINHA_PRODUCAO, :ID_ORDEM_VENDA, :ID_PALLET, :NOME_TERMINAL, :PESO_PADRAO_REAL, :ID_PROCESSO, "
            ":AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA, :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, "
            ":PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM, :CODIGO_EMPRESA, :NUMERO_LOTE, :ID_GANCHEIRA)",
            {{"ID", id},
             {"NUMERO_CAIXA", e.numeroCaixa},
             {"DATA_PRODUCAO", e.dataProducao},
             {"SEQUENCIAL_PRODUTO", e.sequencialProduto},
             {"PESO", static_cast<double>(e.pesoLiquido)},
             {"TIPO_MOVIMENTO", e.tipoMovimento},
             {"ESPECIE_MOVIMENTO", e.especieMovimento},
             {"ID_PARAMETRO_LOTE", e.idParametroLote},
             {"DATA_VALIDADE", e.dataValidade},
             {"QUANTIDADE", e.qtdPC},
             {"TIPO_EMBALAGEM", comoNumero(e.tipoEmbalagem)},
             {"TARA_TOTAL", static_cast<double>(e.tara)},
             {"REIMPRESSAO", e.reimpressao},
             {"PRODUCAO", e.producao},
             {"REPROCESSAMENTO", e.reprocessamento},
             {"TARA_EMBALAGEM", static_cast<double>(e.taraEmbalagem)},
             {"TARA_CAIXA", static_cast<double>(e.taraCaixa)},
             {"ID_TABELA_PCP", e.idTabelaPcp},
             {"ID_IDIOMA", e.idIdioma},
             {"ID_ITEM_TABELA_PCP", e.idItemTabelaPcp},
             {"DATA_IMPRESSA", e.dataImpressa},
             {"DATA_ABATE", comoData(e.dataAbate)},
             {"ID_LOTE_ANTERIOR", e.idLoteAnteriorRep},
             {"DATA_CONGELAMENTO", comoData(e.dataCongelamento)},
             {"SEXO", e.sexo.isNull() ? Value() : Value(db::valueToString(e.sexo))},
             {"CODIGO_SIF", e.codigoSif},
             {"ID_LOCAL_PRODUCAO", e.idLocalProducao},
             {"ID_LINHA_PRODUCAO", static_cast<double>(e.idLinhaProducao)},
             {"ID_ORDEM_VENDA", e.idOrdemVenda},
             {"ID_PALLET", e.idPallet},
             {"NOME_TERMINAL", e.nomeTerminal},
             {"PESO_PADRAO_REAL", nuloSeZero(e.pesoPadraoReal)},
             {"ID_PROCESSO", nuloSeZero(e.idProcesso)},
             {"AGRUPARPROCESSO", e.agruparProcesso},
             {"UTILIZA_PROCESSO_PRODUCAO", e.utilizaProcessoProducao ? 1 : 0},
             {"QTDE_VARA", e.qtdeVara},
             {"ID_RECIPIENTE_INDUSTRIAL", nuloSeZero(e.idRecipienteIndustrial)},
             {"TARA_TOTAL_VARA", e.taraTotalVara},
             {"PESO_RECIPIENTE", e.pesoRecipiente},
             {"ID_RECEPCAO_ORIGEM", nuloSeZeroOuNulo(e.idRecepcaoOrigem)},
             {"ID_RASTREIO_ORIGEM", nuloSeZeroOuNulo(e.idRastreioOrigem)},
             // The box belongs to the request's company (the session's when the request names none):
             // the layouts find the company, its SIF and its settings through it.
             {"CODIGO_EMPRESA", nuloSeZeroOuNulo(e.codigoEmpresa).isNull() ? empresaSessao_ : e.codigoEmpresa},
             {"NUMERO_LOTE", e.numeroLote == 0 ? Value() : Value(db::formatFloat(e.numeroLote))},
             {"ID_GANCHEIRA", nuloSeZeroOuNulo(e.idGancheira)}});

        if (e.reprocessamento == 1)
            ReprocessaCaixaAnterior();

        for (const Value& idEtiqueta : idsEtiquetaInterna)
            Executa("UPDATE KOVRA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :LOTE WHERE ID_ETIQUETA_INTERNA = :ID",
                    {{"LOTE", e.idLoteEntradaGerado}, {"ID", idEtiqueta}});

        if (e.geraProducaoAutomatica) {
            const Value idProducao =
                Primeiro(Executa("SELECT kovra_pcp.sq_producao_automatica.nextval id_producao_automatica FROM dual"));
            const std::string stringPlc = e.PreEtiquetasLeitura + "%" +
                                          db::formatFloatMask(e.PreEtiquetaQtdePecas, "00") + "%" +
                                          db::formatFloat(static_cast<double>(e.pesoLiquido) * 1000) + "g";
            Executa(
                "INSERT INTO kovra_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, "
                "id_lote_entrada, data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, "
                "id_tabela_pcp, origem_automatica) VALUES (:ID, :LINHA, :PRE, :LOTE, :DATA_PRODUCAO, SYSDATE, USER, "
                ":STRING_PLC, 'Gerado Lote Entrada (Saída de Produção)', :ID_TABELA_PCP, 0)",
                {{"ID", idProducao},
                 {"LINHA", static_cast<double>(e.idLinhaProducao)},
                 {"PRE", e.PreEtiquetaID},
                 {"LOTE", e.idLoteEntradaGerado},
                 {"DATA_PRODUCAO", e.dataProducao},
                 {"STRING_PLC", stringPlc},
                 {"ID_TABELA_PCP", e.idTabelaPcp}});
        }
        t.commit();
    } catch (const std::exception& ex) {
        const std::string msg = std::string("Problemas ao gerar Etiqueta Testeira! \r") + ex.what();
        Mensagem(msg, 12);
        DesfazEtiqueta("05-" + msg);
        throw FimRequisicao{};
    }
    // The internal-label dataset shows the link it got.
    if (!idsEtiquetaInterna.empty() && etiqueta.Q_EtiquetaInterna) {
        db::Query* q = etiqueta.Q_EtiquetaInterna;
        NaInterface([&] {
            try {
                q->close();
                q->open();
            } catch (const std::exception&) {
            }
        });
    }
}

void TGeraEtiquetaTesteira::ReprocessaCaixaAnterior()
{
    const Value anterior = etiqueta.idLoteAnteriorRep;
    auto rs = Executa(
        "SELECT le.id_lote_entrada, le.sequencial_produto, "
        "NVL(le.codigo_almoxarifado, (SELECT m.codigo_almoxarifado FROM kovra_ven.produto p, kovra_mat.material m "
        "WHERE p.sequencial_produto = le.sequencial_produto AND m.codigo_material = p.codigo_material)) almoxarifado, "
        "le.numero_caixa, le.data_producao, le.peso, le.tipo_movimento, le.especie_movimento "
        "FROM KOVRA_PCP.LOTE_ENTRADA le WHERE le.id_lote_entrada = :ANTERIOR",
        {{"ANTERIOR", anterior}});
    if (rs.rows.empty())
        return;
    const auto& r = rs.rows[0];
    Executa("UPDATE KOVRA_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 1, CANCELADO = 1 WHERE ID_LOTE_ENTRADA = :ID",
            {{"ID", r[0]}});
    Executa(
        "BEGIN kovra_pcp.pkg_conta_corrente_lote.incluir(:ID, NULL, NULL, NULL, NULL, NULL, :PRODUTO, :ALMOXARIFADO, "
        ":CAIXA, :DATA_PRODUCAO, :PESO, :ID2, :TIPO, :ESPECIE, NULL, 'S', 0); END;",
        {{"ID", r[0]},
         {"PRODUTO", r[1]},
         {"ALMOXARIFADO", r[2]},
         {"CAIXA", r[3]},
         {"DATA_PRODUCAO", r[4]},
         {"PESO", r[5]},
         {"ID2", r[0]},
         {"TIPO", r[6]},
         {"ESPECIE", r[7]}});
}

void TGeraEtiquetaTesteira::DesfazEtiqueta(const std::string& motivo)
{
    // A label is undone once, with the reason of its first failure.
    if (desfeita_)
        return;
    desfeita_ = true;
    motivoDesfeita = motivo;
    TEtiqueta& e = etiqueta;
    bool algum = false;
    auto t = sessao->startTransaction();
    if (e.atualizaPrateleira && !idItemPrateleira.isNull()) {
        // Only the slot this label took: the box id may be an earlier label's.
        algum = true;
        Executa("UPDATE kovra_pcp.item_prateleira SET id_lote_entrada = NULL "
                "WHERE id_item_prateleira = :ITEM AND id_lote_entrada = :LOTE",
                {{"ITEM", idItemPrateleira}, {"LOTE", caixaPrateleira_}});
        idItemPrateleira = Value();
    }
    if (e.geraLoteEntrada && !e.idLoteEntradaGerado.isNull()) {
        algum = true;
        Executa(BlocoDesfazLoteEntrada(), {{"MOTIVO", motivo}, {"ID", e.idLoteEntradaGerado}});
        // The box is gone: its label will not be asked for.
        if (!pendenteEtiqueta_.isNull())
            Executa("UPDATE KOVRA_PCP.ETIQUETA_PENDENTE SET SITUACAO = 'D', DATA_SITUACAO = SYSDATE "
                    "WHERE ID_ETIQUETA_PENDENTE = :ID",
                    {{"ID", pendenteEtiqueta_}});
    }
    if (e.reprocessamento == 1) {
        algum = true;
        Executa("UPDATE KOVRA_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0 WHERE ID_LOTE_ENTRADA = :ID",
                {{"ID", e.idLoteAnteriorRep}});
        Executa("DELETE FROM kovra_pcp.conta_corrente_lote WHERE id_conta_corrente_lote = "
                "(SELECT MAX(id_conta_corrente_lote) FROM kovra_pcp.conta_corrente_lote WHERE id_lote_entrada = :ID "
                "AND data_criacao BETWEEN TRUNC(SYSDATE) AND TRUNC(SYSDATE) + 0.99999)",
                {{"ID", e.idLoteAnteriorRep}});
    }
    if (algum)
        t.commit();
}

bool TGeraEtiquetaTesteira::OcupaPrateleira()
{
    TEtiqueta& e = etiqueta;
    // The box this label registered, else the one box of the label's number.
    const Value lote = e.geraLoteEntrada ? e.idLoteEntradaGerado : Value();
    try {
        // The write lock is taken before the slot is chosen (by the label's transaction, else by
        // this one), so two stations never choose the same slot.
        auto t = sessao->startTransaction();
        auto rs = Executa(BlocoOcupaPrateleira(), {{"TIPO_PRATELEIRA", e.tipoPrateleira},
                                                   {"SEQUENCIAL_PRODUTO", e.sequencialProduto},
                                                   {"NUMERO_CAIXA", e.numeroCaixa},
                                                   {"ID_LOTE_ENTRADA", lote},
                                                   {"ID_ITEM_PRATELEIRA", Value()}});
        const Value item = Primeiro(rs);
        t.commit();
        if (!item.isNull()) {
            idItemPrateleira = item;
            caixaPrateleira_ = lote.isNull() ? Primeiro(Executa("SELECT id_lote_entrada FROM kovra_pcp.item_prateleira "
                                                                "WHERE id_item_prateleira = :ITEM",
                                                                {{"ITEM", item}}))
                                             : lote;
        }
        return true;
    } catch (const std::runtime_error& ex) {
        DesfazEtiqueta(std::string("01-") + ex.what());
        if (e.geraLoteEntrada)
            Mensagem("Problemas ao ocupar a prateleira da caixa " + e.numeroCaixa + "! \r" + ex.what(), 12);
        return false;
    }
}

void TGeraEtiquetaTesteira::GravaLotesAbate()
{
    TEtiqueta& e = etiqueta;
    if (!validouEtq || e.listaLoteAbate.empty())
        return;
    // Consumed by this label whatever happens: later labels of the request add nothing.
    const std::vector<TLoteAbate> lista = std::move(e.listaLoteAbate);
    e.listaLoteAbate.clear();
    try {
        // All the lots or none: a failure leaves no row pointing at the box the undo deletes.
        auto t = sessao->startTransaction();
        for (const TLoteAbate& lote : lista) {
            const double id = ProximoValor("KOVRA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE");
            Executa(BlocoGravaLoteAbate(), {{"QUANTIDADE_PECA", lote.quantidadePeca},
                                            {"ID", id},
                                            {"ID_LOTE_ENTRADA", e.idLoteEntradaGerado},
                                            {"ID_LOTE_ABATE", lote.idLoteAbate}});
        }
        t.commit();
    } catch (const std::exception& ex) {
        const std::string msg = std::string("Problemas ao gerar Etiqueta Testeira! \r") + ex.what();
        Mensagem(msg, 12);
        DesfazEtiqueta("06-" + msg);
        throw FimRequisicao{};
    }
}

void TGeraEtiquetaTesteira::MarcaSegundaVia(bool impressa)
{
    TEtiqueta& e = etiqueta;
    auto t = sessao->startTransaction();
    Executa("UPDATE KOVRA_PCP.LOTE_ENTRADA SET segunda_via = :SV WHERE numero_caixa = :CAIXA",
            {{"SV", impressa ? 1 : 0}, {"CAIXA", e.numeroCaixa}});
    if (impressa)
        Executa(
            "INSERT INTO KOVRA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) VALUES (:LOTE, :MOTIVO, :ESTACAO)",
            {{"LOTE", e.idLoteEntrada}, {"MOTIVO", e.idMotivoSegundaVia}, {"ESTACAO", e.nomeTerminal}});
    t.commit();
}

void TGeraEtiquetaTesteira::MarcaRegistroAbate(const TEtiqueta& etq)
{
    const db::Params chave{
        {"CRACHA", etq.cracha.substr(0, 4)}, {"DATA", comoData(etq.dataAbate)}, {"EMPRESA", etq.codigoEmpresa}};
    const std::string onde =
        " WHERE SUBSTR(CRACHA, 1, 4) = :CRACHA AND DATA_ABATE = TRUNC(:DATA) AND CODIGO_EMPRESA = :EMPRESA";
    auto t = sessao->startTransaction();
    bool marcar = true;
    if (etq.seta2ViaImpressa) {
        auto rs = Executa("UPDATE KOVRA_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER)" +
                              onde + " AND NVL(IMPRIMIU, 0) = 1",
                          chave);
        marcar = rs.rowsAffected == 0;
    }
    if (marcar)
        Executa("UPDATE KOVRA_PEC.REGISTRO_ABATE SET IMPRIMIU = 1" + onde, chave);
    t.commit();
}

Value TGeraEtiquetaTesteira::Primeiro(const db::ResultSet& rs)
{
    if (rs.rows.empty() || rs.rows[0].empty())
        return {};
    return rs.rows[0][0];
}

double TGeraEtiquetaTesteira::ProximoValor(const std::string& sequencia)
{
    // Sequence names are fixed program text (never data).
    auto v = Primeiro(Executa("SELECT " + sequencia + ".NEXTVAL FROM DUAL")).number();
    if (!v)
        throw OperatorError("Sequence " + sequencia + " não existe!");
    return *v;
}

void ReimprimeEtiquetaPendente(LabelRunner& runner, const EtiquetaPendente& pendente)
{
    TGeraEtiquetaTesteira::ReimprimePendente(runner, pendente.requisicao, pendente.id);
}

int ListaEtiquetasPendentes(db::Session& sessao, LabelRunner* runner)
{
    Reimpressao reimprime;
    if (runner)
        reimprime = [runner](const EtiquetaPendente& p) { ReimprimeEtiquetaPendente(*runner, p); };
    return ListaEtiquetasPendentes(sessao, reimprime);
}

int ListaEtiquetasPendentes()
{
    const auto sessao = db::Session::findAlias(db::kDataBase);
    if (!sessao)
        return 0; // no library session: nothing to look at
    return ListaEtiquetasPendentes(*sessao, LabelRunner::atual());
}

} // namespace kovra::devices
