/*
 * Runs label jobs off the caller's thread: port jobs one after another on a single worker, spool
 * jobs each on a thread of its own. All of them share one State, held by shared_ptr and guarded by
 * its mutex and condition variable, so a thread can finish after the runner object is gone. A job
 * gets a light handle on that State, through which it sends work to the screen's thread, shows
 * messages, and borrows and returns database sessions. Shutdown sets parando, which refuses new
 * jobs, drops waiting ones and releases jobs whose screen work has not begun.
 */
#include "devices/labels/label_runner.h"

#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovra::devices {

namespace {
// A label session between jobs, with the caller connection and key it was opened for.
struct SessaoGuardada {
    // Weak, so a stored session does not keep the caller's connection alive; once it expires,
    // guardaSessao closes the session.
    std::weak_ptr<db::Connection> origem;
    std::string chave;
    std::shared_ptr<db::Session> sessao;
};

// Unregisters even when close throws, so the session does not stay registered after a broken
// connection.
void fecha(const std::shared_ptr<db::Session>& sessao)
{
    try {
        sessao->close();
    } catch (...) {
        // A connection that fails to close is dropped all the same.
    }
    sessao->unregister();
}

constexpr std::size_t kSessoesGuardadas = 4; // one per spool thread running at once is plenty
} // namespace

struct LabelRunner::State {
    // Runs when the last holder lets go, be it the runner, a queue handle or a job thread, and
    // closes the sessions still kept.
    ~State()
    {
        for (auto& g : sessoes)
            fecha(g.sessao);
    }

    Services services;
    // Turns null when the object is destroyed. Whether one was configured at all is told by the
    // pointer in services.
    QPointer<QObject> interface;
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<LabelJob>> fila; // port jobs waiting, in order
    // Raised once in enfileira and lowered once for each job, by trabalha or in bulk when the
    // queue is dropped. Waiting for idle means waiting for 0.
    int pendentes = 0;                          // jobs queued or running
    int esperando = 0;                          // jobs waiting for screen work
    bool parando = false;
    std::thread trabalhador;
    std::vector<SessaoGuardada> sessoes; // free label sessions
};

namespace {
std::atomic<LabelRunner*> g_atual{nullptr};

// The object whose thread does screen work: the configured one, else the application object.
QObject* contextoInterface(const QPointer<QObject>& configurado, bool temConfigurado)
{
    // A configured object that has been destroyed gives null here and does not fall back to the
    // application object.
    if (temConfigurado)
        return configurado.data();
    return QCoreApplication::instance();
}
} // namespace

LabelRunner::LabelRunner(Services services) : s_(std::make_shared<State>())
{
    if (!services.mensagem) {
        // The dialog service's large message: the shop floor's window once the forms installed it,
        // else the text on standard error.
        services.mensagem = [](const std::string& texto, int fonte, bool somErro) {
            ui::showLargeMessage(texto, fonte, somErro);
        };
    }
    if (!services.pausa)
        services.pausa = [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); };
    // Must be read before services is moved on the next line.
    s_->interface = services.interface;
    s_->services = std::move(services);
    // The thread captures the State and not this, so it can outlive the runner.
    auto s = s_;
    s_->trabalhador = std::thread([s] {
        for (;;) {
            std::shared_ptr<LabelJob> job;
            {
                std::unique_lock l(s->m);
                s->cv.wait(l, [&] { return s->parando || !s->fila.empty(); });
                // Checked before the queue, so waiting jobs are dropped at shutdown. With 5
                // pending, 3 of them in the queue, the count falls to 2: the spool jobs still
                // running.
                if (s->parando) {
                    s->pendentes -= static_cast<int>(s->fila.size());
                    s->fila.clear();
                    s->cv.notify_all();
                    return;
                }
                job = std::move(s->fila.front());
                s->fila.pop_front();
            }
            trabalha(s, job);
        }
    });
}

// Builds the handle given to a job. With dono_ false its destructor returns at once, so the end of
// one job does not shut down the runner.
LabelRunner::LabelRunner(std::shared_ptr<State> state) : s_(std::move(state)), dono_(false) {}

LabelRunner::~LabelRunner()
{
    if (!dono_)
        return;
    encerra();
    if (g_atual.load() == this)
        g_atual.store(nullptr);
}

LabelRunner* LabelRunner::atual() { return g_atual.load(); }
void LabelRunner::defineAtual(LabelRunner* runner) { g_atual.store(runner); }

void LabelRunner::trabalha(const std::shared_ptr<State>& s, const std::shared_ptr<LabelJob>& job)
{
    LabelRunner handle(s);
    try {
        job->Execute(handle);
    } catch (const std::exception& e) {
        // Execute reports what the operator must see; this is a fault of the runner's own.
        std::fprintf(stderr, "label job failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "label job failed\n");
    }
    // Reached after a failed job too, since both catches above swallow the error; otherwise the
    // count would never return to 0.
    std::lock_guard l(s->m);
    --s->pendentes;
    s->cv.notify_all();
}

void LabelRunner::enfileira(std::shared_ptr<LabelJob> job) { handle().enfileira(std::move(job)); }

// The result shares the State, so it may be kept after the runner is destroyed; enfileira then
// throws because parando is set.
LabelRunner::Fila LabelRunner::handle() const
{
    Fila f;
    f.s_ = s_;
    return f;
}

void LabelRunner::Fila::enfileira(std::shared_ptr<LabelJob> job) const
{
    std::lock_guard l(s_->m);
    if (s_->parando)
        throw OperatorError("A impressão de etiquetas está sendo encerrada.");
    // Counted under the lock before the job can start, so aguardaOcioso cannot see 0 between
    // queueing and running.
    ++s_->pendentes;
    if (job->viaSpool()) {
        auto s = s_;
        std::thread([s, job] { trabalha(s, job); }).detach();
    } else {
        s_->fila.push_back(std::move(job));
        s_->cv.notify_all();
    }
}

// Runs work on the screen's thread and blocks until it ends. Returns false if the configured
// window is gone or shutdown came before the work began.
bool LabelRunner::naInterface(const std::function<void()>& work)
{
    QObject* ctx = contextoInterface(s_->interface, s_->services.interface != nullptr);
    if (s_->services.interface && !ctx)
        return false; // the window that was to show it is gone
    // On the screen's own thread the work is run directly: a queued call would wait for the very
    // thread that is blocked here.
    if (!ctx || QThread::currentThread() == ctx->thread()) {
        work();
        return true;
    }
    struct Call {
        bool comecou = false, terminou = false, abandonada = false;
    };
    auto call = std::make_shared<Call>();
    auto s = s_;
    QMetaObject::invokeMethod(
        ctx,
        [s, call, work] {
            {
                std::lock_guard l(s->m);
                // Decided under the same lock as the wait below, so a call is either started or
                // given up, not both.
                if (call->abandonada || s->parando)
                    return;
                call->comecou = true;
            }
            try {
                work();
            } catch (...) {
                // Screen work reports nothing back: a refresh that fails is left as it is.
            }
            std::lock_guard l(s->m);
            call->terminou = true;
            s->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock l(s_->m);
    ++s_->esperando;
    // Once the work has begun, shutdown does not end this wait, because work may refer to locals
    // of the blocked caller, as the lambda in mensagem does.
    s_->cv.wait(l, [&] { return call->terminou || (s_->parando && !call->comecou); });
    --s_->esperando;
    if (!call->terminou) {
        call->abandonada = true;
        return false;
    }
    return true;
}

void LabelRunner::mensagem(const std::string& texto, int fonte, bool somErro)
{
    auto& show = s_->services.mensagem;
    naInterface([&] { show(texto, fonte, somErro); });
}

// Shows the message on the calling thread, without the passage through naInterface.
void LabelRunner::mensagemDireta(const std::string& texto, int fonte, bool somErro)
{
    s_->services.mensagem(texto, fonte, somErro);
}

void LabelRunner::pausa(std::chrono::milliseconds tempo) { s_->services.pausa(tempo); }

bool LabelRunner::paraAntesDaSaida() { return s_->services.paradaAntesDaSaida && s_->services.paradaAntesDaSaida(); }

LabelOutput& LabelRunner::saida()
{
    if (!s_->services.output)
        throw OperatorError("Nenhuma saída de impressão configurada para as etiquetas.");
    return *s_->services.output;
}

int LabelRunner::esperandoInterface() const
{
    std::lock_guard l(s_->m);
    return s_->esperando;
}

std::shared_ptr<db::Session> LabelRunner::sessaoLivre(const std::shared_ptr<db::Session>& chamador,
                                                      const std::string& chave)
{
    if (!chamador || !chamador->connected())
        return nullptr;
    const auto origem = chamador->connection();
    std::lock_guard l(s_->m);
    auto& v = s_->sessoes;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->origem.lock() == origem && it->chave == chave) {
            // Taken out of the list under the lock, so two jobs cannot get the same free session.
            auto sessao = std::move(it->sessao);
            v.erase(it);
            return sessao;
        }
    }
    return nullptr;
}

void LabelRunner::guardaSessao(const std::shared_ptr<db::Session>& chamador, const std::string& chave,
                               std::shared_ptr<db::Session> sessao)
{
    if (!sessao)
        return;
    std::shared_ptr<db::Connection> origem;
    // Only a connected session with no open transaction, from a caller still connected, may be
    // kept. Otherwise origem stays null and the session is closed.
    if (chamador && chamador->connected() && sessao->connected() && !sessao->inTransaction())
        origem = chamador->connection();
    // The session starts out in the list to close and is removed from it only if it is stored
    // below.
    std::vector<std::shared_ptr<db::Session>> fechar{sessao};
    {
        std::lock_guard l(s_->m);
        auto& v = s_->sessoes;
        // Sessions of callers that are gone go too.
        for (auto it = v.begin(); it != v.end();) {
            if (it->origem.expired()) {
                fechar.push_back(std::move(it->sessao));
                it = v.erase(it);
            } else {
                ++it;
            }
        }
        if (origem && !s_->parando && v.size() < kSessoesGuardadas) {
            v.push_back({origem, chave, std::move(sessao)});
            fechar.erase(fechar.begin());
        }
    }
    // Closed after the lock is released, so a slow close does not hold up other jobs.
    for (auto& f : fechar)
        fecha(f);
}

bool LabelRunner::encerrando() const
{
    std::lock_guard l(s_->m);
    return s_->parando;
}

namespace {
// Waits for cond under the state's lock, processing the screen's events between short waits
// when called on the screen's thread, for at most limite.
template <class Cond>
bool aguarda(LabelRunner::State& s, std::chrono::milliseconds limite, Cond cond)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    // The screen's thread must keep handling events while it waits, since a job may itself be
    // waiting in naInterface for that thread. It wakes every 5 ms to do so; other threads wait for
    // the whole limit.
    const bool bombeia =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    for (;;) {
        {
            std::unique_lock l(s.m);
            const auto passo = bombeia ? std::chrono::milliseconds(5) : limite;
            if (s.cv.wait_until(l, std::min(fim, std::chrono::steady_clock::now() + passo), [&] { return cond(); }))
                return true;
        }
        if (std::chrono::steady_clock::now() >= fim)
            return false;
        if (bombeia)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
} // namespace

bool LabelRunner::aguardaOcioso(std::chrono::milliseconds limite)
{
    return aguarda(*s_, limite, [&] { return s_->pendentes == 0; });
}

bool LabelRunner::encerra(std::chrono::milliseconds limite)
{
    {
        // Wakes the idle worker and the jobs blocked in naInterface. The flag is not cleared
        // again, so calling this a second time does no harm.
        std::lock_guard l(s_->m);
        s_->parando = true;
        s_->cv.notify_all();
    }
    const bool terminou = aguarda(*s_, limite, [&] { return s_->pendentes == 0; });
    std::vector<SessaoGuardada> sessoes;
    {
        std::lock_guard l(s_->m);
        // Swapped out under the lock and closed outside it. With parando set, guardaSessao stores
        // no more sessions.
        sessoes.swap(s_->sessoes);
    }
    for (auto& g : sessoes)
        fecha(g.sessao);
    if (s_->trabalhador.joinable()) {
        // Joined only when no job is left, so the join is short; after a timeout it could block
        // for as long as the running job takes.
        if (terminou)
            s_->trabalhador.join();
        else
            s_->trabalhador.detach(); // it holds the state it needs; it ends after its job
    }
    return terminou;
}

} // namespace kovra::devices
