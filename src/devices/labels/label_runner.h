#pragma once
// Runs label jobs off the user-interface thread. Jobs that print through a port or a printer
// keyword run one at a time, in the order they were queued, on one worker thread, so that two
// windows never interleave their labels on a printer; a job that prints through the spooler runs
// on a thread of its own beside them. Whatever a job shows or refreshes on screen runs on the
// user-interface thread while the job waits. The runner lives while the library is in use:
// shutting it down refuses new jobs, stops running ones before their next label, releases jobs
// waiting for the screen and waits (bounded) for them to end.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QObject;

namespace kovra::db {
class Session;
}

namespace kovra::devices {

class LabelRunner;

// A job the runner runs: the label job (TGeraEtiquetaTesteira), or a test's own.
class LabelJob {
public:
    virtual ~LabelJob() = default;
    // Whether the job prints through the spooler (a thread of its own) rather than a port or a
    // printer keyword (the port queue).
    virtual bool viaSpool() const = 0;
    // The job's body, on the runner's thread.
    virtual void Execute(LabelRunner& runner) = 0;
};

// Where rendered labels go (printer ports, keywords and the spooler).
class LabelOutput {
public:
    virtual ~LabelOutput() = default;
    // A message for the operator (text, font size); shown with the error sound.
    using Sink = std::function<void(const std::string& texto, int fonte)>;
    // A label text to a port or keyword; throws OperatorError with the operator's message.
    virtual void EnviaTextoImpressora(const std::string& texto, const std::string& porta) = 0;
    // A work file through a port or keyword; true when something went wrong (messages to sink).
    virtual bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink) = 0;
    // A work file as a job of the current printer; 0 when the job was scheduled.
    virtual int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink) = 0;
};

class LabelRunner {
public:
    struct Services {
        std::shared_ptr<LabelOutput> output;
        // Shows a message (text, font size, error sound) and returns when the operator closed it.
        // Runs on the user-interface thread. Default: the dialog service's large message
        // (ui::showLargeMessage).
        std::function<void(const std::string&, int, bool)> mensagem;
        // Pauses the job's thread (the confirmation panel's time). Default: a real sleep.
        std::function<void(std::chrono::milliseconds)> pausa;
        // Fault seam: asked after a label's rows committed and before the label leaves; true stops
        // the job there as a station that dies at that point would (tests). Default: never.
        std::function<bool()> paradaAntesDaSaida;
        // The object whose thread runs screen work (default: the application object). With no
        // application object at all, screen work runs on the job's thread.
        QObject* interface = nullptr;
    };

    explicit LabelRunner(Services services);
    ~LabelRunner(); // shuts down
    LabelRunner(const LabelRunner&) = delete;
    LabelRunner& operator=(const LabelRunner&) = delete;

    // The runner of the library (between DBSync and LibExit); null when none.
    static LabelRunner* atual();
    static void defineAtual(LabelRunner* runner);

    // Takes a job: a spool job gets its own thread, any other joins the port queue. Refused
    // (OperatorError) once shutdown has begun.
    void enfileira(std::shared_ptr<LabelJob> job);

    struct State;
    // A handle that queues jobs on this runner; it stays valid (and refuses) after the runner is
    // gone, so work waiting for a commit may keep it.
    class Fila {
    public:
        void enfileira(std::shared_ptr<LabelJob> job) const;

    private:
        friend class LabelRunner;
        std::shared_ptr<State> s_;
    };
    Fila handle() const;

    // Runs work on the user-interface thread and waits for it. False when it did not run because
    // the runner is shutting down (the job should then stop).
    bool naInterface(const std::function<void()>& work);

    // Shows a message through the services and waits until it is closed.
    void mensagem(const std::string& texto, int fonte, bool somErro);
    // The same, from screen work already running on the user-interface thread.
    void mensagemDireta(const std::string& texto, int fonte, bool somErro);
    void pausa(std::chrono::milliseconds tempo);
    LabelOutput& saida();
    bool paraAntesDaSaida();

    // Label sessions kept between jobs: a job's session is a connection of its own, and opening
    // one costs more than printing a label. A free session opened for the same caller connection
    // with the same key (the caller's user and company), or null when there is none; it is the
    // taker's until given back.
    std::shared_ptr<db::Session> sessaoLivre(const std::shared_ptr<db::Session>& chamador, const std::string& chave);
    // Gives a job's session back for a later job (outside any transaction); closed instead when
    // the runner is shutting down or already keeps enough of them.
    void guardaSessao(const std::shared_ptr<db::Session>& chamador, const std::string& chave,
                      std::shared_ptr<db::Session> sessao);

    bool encerrando() const;
    // Jobs waiting for the screen to run work of theirs.
    int esperandoInterface() const;
    // Refuses new jobs, lets running ones stop before their next label, releases those waiting
    // for the screen, and waits for them up to `limite` while processing the screen's events.
    // True when every job ended.
    bool encerra(std::chrono::milliseconds limite = std::chrono::seconds(10));
    // Waits until no job is queued or running, processing the screen's events meanwhile; true
    // when that happened within `limite`.
    bool aguardaOcioso(std::chrono::milliseconds limite = std::chrono::seconds(10));

private:
    // A handle on a runner's state that does not own it (given to jobs, which may outlive the
    // runner's owner after a shutdown that timed out).
    explicit LabelRunner(std::shared_ptr<State> state);
    static void trabalha(const std::shared_ptr<State>& s, const std::shared_ptr<LabelJob>& job);
    std::shared_ptr<State> s_;
    bool dono_ = true;
};

} // namespace kovra::devices
