// kovra-host reception DB --user U --open ID --reader-frames FILE --screenshot PNG [--unattended]
//                      [--station NAME] [--labels FILE] [--print-labels LANG] [--choose-scale ITEM] [--close]
//                      [--entry-form F] [--product C] [--auto-weigh] [--scale-sim WEIGHTS] [--pace MS]
//                      [--timings FILE] [--deadline SECONDS]
// kovra-host reception DB --user U --open ID --close [--unattended] [--station NAME] [--deadline SECONDS]
// The host's side of a reception at a station: maps the station's barcode reader port and its label
// printer port to pseudo-terminals, opens the reception list through the library's export (not
// modal), opens reception ID in its detail window as the operator would (its company and type
// selected in the list, its row chosen, Change clicked), writes each line of FILE to the reader
// followed by CR LF, one every --pace MS milliseconds (400 by default), saves the detail window's picture and closes it; what the printer receives
// goes to --labels FILE as it arrives. With --print-labels LANG the operator checks "Imprimir Etiqueta" and types
// the label language LANG before the first frame. Unattended, every message box is printed and answered with its default
// button. With --close the reception is then closed, reopened and closed again from the list's
// "Encerrar" button (the frames and the picture may be left out). The user's password comes from
// KOVRA_DB_PASSWORD. The windows are acted on only once their own modal loop runs, so that what a
// window asks as it opens is answered first. A run ends by --deadline SECONDS (300 when not
// given): past it the windows still open are rejected and the run fails.
#include "cmd_stock_return.h" // stock return
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "extension_library.h"
#include "plant_target.h"
#include "port_capture.h"

#include "devsim/scale_sim.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "common/U_KOVRA.h"
#include "plantdb/plantdb.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/devices/station_ports.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--user", "U", "the plant's user (password in KOVRA_DB_PASSWORD)", true},
    {"--open", "ID", "the reception, chosen in the list and opened", true},
    {"--reader-frames", "FILE",
     "send FILE's lines on the station's reader (each followed by CR LF), with --screenshot"},
    {"--screenshot", "PNG", "save the detail window's picture to PNG"},
    {"--unattended", "", "print every message and answer it with its default button; type the password asked"},
    {"--station", "NAME", "the station's name (ClientName)"},
    {"--labels", "FILE", "write what the label printer's port receives to FILE as it arrives"},
    {"--print-labels", "LANG", "tick \"Imprimir Etiqueta\" with label language LANG"},
    {"--choose-scale", "ITEM", "press \"Balança\" and pick the station's scale item ITEM first"},
    {"--close", "", "close the reception, reopen it and close it again from the list"},
    {"--entry-form", "F", "the weighing panel's entry form (L: reader, B: box typed)"},
    {"--product", "C", "the product typed into the weighing panel"},
    {"--auto-weigh", "", "weigh each settled weight by itself"},
    {"--scale-sim", "WEIGHTS", "serve the station's scale sending WEIGHTS (12,345x4,0,500x3)"},
    {"--pace", "MS", "milliseconds between two reader frames (400 when not given)"},
    {"--timings", "FILE", "write when each frame left and when bytes reached the printer (monotonic clock)"},
    {"--deadline", "SECONDS",
     "bound the whole run (default 300): past it the windows still open are rejected and the run fails"},
    {"--palletize", "", "stock return (type N): tick \"Paletizar\""},
    {"--box", "N", "stock return: type box N into the weighing group and weigh it (--entry-form B, --scale-sim)"},
    {"--hook", "N", "stock return: weigh the box as a hook of N"},
};

// The reader side of the station: a pseudo-terminal whose other end the station's reader port is
// mapped to, in the private work folder of the run. Frames are written by a thread of their own:
// the window reads the other end on this thread, so a frame longer than the terminal's buffer
// written here would wait for a reader that never runs.
class ReaderLine {
public:
    explicit ReaderLine(const std::string& port)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("cannot create a pseudo-terminal");
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); // kept open: nothing written is lost
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        if (::pipe2(parar_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("cannot create a pipe");
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        devices::StationPorts ports = MapaPortasEstacao();
        ports.map(port, name);
        ports.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        escritor_ = std::thread([this] { escreve(); });
    }
    ~ReaderLine()
    {
        {
            std::lock_guard trava(mutex_);
            fim_ = true;
        }
        aviso_.notify_all();
        const char c = 0;
        [[maybe_unused]] const auto n = ::write(parar_[1], &c, 1); // wakes a writer waiting for room
        escritor_.join();
        for (int fd : {parar_[0], parar_[1], slave_, master_})
            if (fd >= 0)
                ::close(fd);
    }
    ReaderLine(const ReaderLine&) = delete;
    ReaderLine& operator=(const ReaderLine&) = delete;

    // Called on the writer thread once a frame's last byte is on the line.
    std::function<void(const std::string& frame)> aposEscrever;

    // Queues the frame and its CR LF; the writer thread sends it as the terminal takes it.
    void write(const std::string& frame)
    {
        {
            std::lock_guard trava(mutex_);
            if (!erro_.empty())
                throw std::runtime_error(erro_);
            fila_.push_back(frame + "\r\n");
        }
        aviso_.notify_all();
    }

private:
    void escreve()
    {
        for (;;) {
            std::string bytes;
            {
                std::unique_lock trava(mutex_);
                aviso_.wait(trava, [&] { return fim_ || !fila_.empty(); });
                if (fim_)
                    return; // what is still queued goes with the run
                bytes = std::move(fila_.front());
                fila_.pop_front();
            }
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
                if (n > 0) {
                    done += static_cast<std::size_t>(n);
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    std::lock_guard trava(mutex_);
                    erro_ = "cannot write to the reader line";
                    return;
                }
                // The terminal is full until the window reads: wait for room or for the end.
                pollfd fds[2] = {{master_, POLLOUT, 0}, {parar_[0], POLLIN, 0}};
                ::poll(fds, 2, -1);
                if (fds[1].revents)
                    return;
            }
            if (aposEscrever)
                aposEscrever(bytes.substr(0, bytes.size() - 2));
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int parar_[2] = {-1, -1};
    std::thread escritor_;
    std::mutex mutex_;
    std::condition_variable aviso_;
    std::deque<std::string> fila_;
    bool fim_ = false;
    std::string erro_;
};

void espera(int ms) { processEventsFor(ms); }

// --timings FILE: when each frame's last byte went to the reader ("quadro <ns> <frame>") and
// when bytes reached the printer side ("impressora <ns> <bytes received in all>"), on the
// machine's monotonic clock, one line each, for a load test to pair each box's frame with the
// end of its label.
class Tempos {
public:
    explicit Tempos(const std::string& arquivo) : out_(arquivo, std::ios::trunc)
    {
        if (!out_)
            throw std::runtime_error("cannot write " + arquivo);
    }
    void anota(const char* oQue, const std::string& dado)
    {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::lock_guard trava(mutex_);
        out_ << oQue << ' ' << ns << ' ' << dado << '\n';
        out_.flush();
    }

private:
    std::mutex mutex_;
    std::ofstream out_;
};

bool ehJanelaDetalhe(const QWidget* w) { return w->inherits("kovra::forms::TF_DetailGrid5"); }

// The detail window whose own modal loop runs (it is the active modal window), or null. A window
// still in its show (a message or the password asked from there) is not one yet.
QWidget* detalheEmExecucao()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && ehJanelaDetalhe(w) && w->isVisible() ? w : nullptr;
}

// Runs acao once the dialog's own modal loop runs. A dialog answered from a loop inside its show
// (a message it shows as it opens) would be closed before its own loop began, and that loop would
// then wait for ever. Nothing is done for a dialog that closed first.
void quandoEmExecucao(QDialog* dialog, std::function<void()> acao)
{
    auto* relogio = new QTimer(dialog);
    relogio->setInterval(50);
    QObject::connect(relogio, &QTimer::timeout, dialog, [relogio, dialog, acao = std::move(acao)] {
        if (dialog->isVisible() && QApplication::activeModalWidget() != dialog)
            return;
        relogio->stop();
        relogio->deleteLater();
        if (dialog->isVisible())
            acao();
    });
    relogio->start();
}

std::string texto(QString t) { return t.replace('\r', ' ').replace('\n', " / ").simplified().toStdString(); }

// A line of the run's account, written out at once: a run that is stopped keeps what it printed.
void conta(const std::string& linha) { std::cout << linha << std::endl; }

// Unattended: every message box (and the library's other message dialogs) is printed and answered
// with its default button once its own loop runs.
class Respondedor : public QObject {
public:
    // The error messages shown while a detail window opened (from its show, before its own loop
    // ran): the window did not open as the reception asks.
    std::vector<std::string> recusasNaAbertura;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(static_cast<QWidget*>(watched));
        if (!dialog || !dialog->isModal() || dialog->objectName() == "F_Recepcao_Produto" || ehJanelaDetalhe(dialog) ||
            dialog->objectName() == "F_SelecionarBalanca")
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(dialog); box && box->icon() == QMessageBox::Critical) {
            bool abrindo = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                abrindo = abrindo || (ehJanelaDetalhe(w) && w->isVisible());
            if (abrindo && !detalheEmExecucao())
                recusasNaAbertura.push_back(texto(box->text()));
        }
        quandoEmExecucao(dialog, [dialog] { responde(dialog); });
        return false;
    }

private:
    static void responde(QDialog* dialog)
    {
        // The password confirmation (an open stock return, "Manual"): the operator types the
        // password of the run's user, never shown.
        if (dialog->objectName() == "F_Login") {
            auto* senha = dialog->findChild<QLineEdit*>("Edit2");
            auto* ok = dialog->findChild<QToolButton*>("SpeedButton2");
            const char* digitada = std::getenv("KOVRA_DB_PASSWORD");
            conta("login: " + texto(dialog->windowTitle()) + ": senha do usuário digitada");
            if (senha && ok && digitada) {
                senha->setText(QString::fromUtf8(digitada));
                ok->click();
                if (dialog->isVisible()) // refused: the operator gives up
                    dialog->reject();
            } else {
                dialog->reject();
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            conta("mensagem: " + texto(box->windowTitle()) + ": " + texto(box->text()));
            QAbstractButton* b = box->defaultButton();
            if (!b && !box->buttons().isEmpty())
                b = box->buttons().front();
            if (b)
                b->click();
            else
                box->accept();
            return;
        }
        QStringList textos;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().trimmed().isEmpty())
                textos << l->text();
        for (QPlainTextEdit* m : dialog->findChildren<QPlainTextEdit*>()) // the error window's text
            if (m->isVisible() && !m->toPlainText().trimmed().isEmpty())
                textos << m->toPlainText();
        conta("mensagem: " + texto(dialog->windowTitle()) + ": " + texto(textos.join(" / ")));
        QPushButton* padrao = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && (b->isDefault() || !padrao))
                padrao = b;
        if (padrao)
            padrao->click();
        else
            dialog->accept();
    }
};

// Closes the detail window as the operator would (its questions and messages answered meanwhile).
// A window that stays open (its save refused: the message was shown, and printed when unattended)
// is closed without its save, and the run fails: nothing waits for an operator who is not there.
void fechaDetalhe(QDialog* detalhe, int& rc)
{
    detalhe->close();
    if (detalhe->isVisible()) {
        std::cerr << "kovra-host reception: the detail window refused to close (its save was refused); "
                     "closed without saving\n";
        detalhe->reject();
        rc = 1;
    }
}

template <class T>
T* filho(QWidget* janela, const char* nome)
{
    auto* w = janela->findChild<T*>(nome);
    if (!w)
        throw std::runtime_error(std::string("the reception list has no control ") + nome);
    return w;
}

// Chooses the reception's company and type in the list, every state ticked, and its row.
void escolheRecepcao(QWidget* lista, double empresa, const std::string& tipo, int id)
{
    auto* combo = filho<QComboBox>(lista, "DBLookupComboBox1");
    const int i = combo->findData(empresa);
    if (i < 0)
        throw std::runtime_error("the user may not work on company " + std::to_string(static_cast<long long>(empresa)));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    for (const char* estado : {"cbAbertos", "cbEncerrados", "CheckBox2"})
        if (auto* c = filho<QCheckBox>(lista, estado); !c->isChecked())
            c->click();
    auto* radio = lista->findChild<QRadioButton*>(QString::fromStdString("rgTipoRecepcao_" + tipo));
    if (!radio)
        throw std::runtime_error("the reception list offers no type " + tipo);
    radio->click();
    auto* grade = filho<QAbstractItemView>(lista, "DBGrid1");
    QAbstractItemModel* m = grade->model();
    int coluna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Recepção"))
            coluna = c;
    if (coluna < 0)
        throw std::runtime_error("the reception list shows no reception ids");
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->data(m->index(r, coluna)).toString().remove('.').toInt() == id) {
            grade->setCurrentIndex(m->index(r, coluna));
            return;
        }
    }
    throw std::runtime_error("reception " + std::to_string(id) + " is not in the list");
}

// --choose-scale N: the detail window's "Balança" picks the station's scale item N; the window closes
// so that its next showing loads the new default.
class EscolhaBalanca : public QObject {
public:
    explicit EscolhaBalanca(std::string descricao) : descricao_(std::move(descricao)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) &&
            watched->objectName() == "F_SelecionarBalanca") {
            auto* dialog = static_cast<QDialog*>(watched);
            quandoEmExecucao(dialog, [this, dialog] {
                auto* combo = filho<QComboBox>(dialog, "cmbBalanca");
                combo->setCurrentIndex(combo->findText(QString::fromStdString(descricao_)));
                conta("balança escolhida: " + combo->currentText().toStdString());
                filho<QToolButton>(dialog, "spSelecionar")->click();
            });
        }
        return false;
    }

private:
    std::string descricao_;
};

// Opens the reception's detail window once and presses "Balança" in it; true when the window closed.
bool escolheBalanca(QToolButton* altera)
{
    bool fechou = false;
    QTimer vigia;
    QElapsedTimer relogio;
    relogio.start();
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (QWidget* w = detalheEmExecucao()) {
            vigia.stop();
            espera(300);
            filho<QToolButton>(w, "SpeedButton2")->click(); // returns once the window closed
            fechou = !w->isVisible();
            return;
        }
        if (relogio.elapsed() > 20000)
            vigia.stop();
    });
    vigia.start(50);
    altera->click();
    vigia.stop();
    return fechou;
}

// ---- weighing: entry form, product, automatic weighing and a simulated scale ----------------
// --entry-form F chooses the entry form (L, B, M, P, A), --product C types the product (its exit
// runs), --auto-weigh ticks "Pesagem Automática", --scale-sim WEIGHTS plays the weights
// ("0x3,20,650x5": weight, times) as the station's scale would, one frame every 150 ms, with the
// weight field focused (labels: --print-labels). The scale is the one the window weighs on: the
// station's default, or the item --choose-scale makes the default. A serial scale's port is mapped
// to a pseudo-terminal; a network scale is served on its own loopback address and port.
class PesagemSimulada {
public:
    static std::unique_ptr<PesagemSimulada> de(const Options& o, std::shared_ptr<db::Connection> conexao,
                                               double empresa, const std::string& estacao)
    {
        if (!o.has("--entry-form") && !o.has("--product") && !o.has("--auto-weigh") && !o.has("--scale-sim"))
            return nullptr;
        auto p = std::make_unique<PesagemSimulada>();
        p->forma_ = o.value("--entry-form", "");
        if (!p->forma_.empty() && std::string("LBMPA").find(p->forma_) == std::string::npos)
            throw std::invalid_argument("--entry-form takes L, B, M, P or A");
        p->produto_ = o.has("--product") ? o.integer("--product", 0, 1, 999999999) : 0;
        p->automatica_ = o.has("--auto-weigh");
        if (o.has("--scale-sim")) {
            TParametrizacaoPeriferico parametros;
            auto sessao = db::Session::create(db::kDataBase, std::move(conexao));
            const int item = o.has("--choose-scale") ? o.integer("--choose-scale", 0, 1, 999999999) : 0;
            if (item > 0)
                CarregaParametrizacaoPeriferico(static_cast<int>(empresa), estacao, item, parametros);
            else
                CarregaParametrizacaoPeriferico(static_cast<int>(empresa), estacao, parametros);
            sessao->close();
            sessao->unregister();
            const std::string qual = item > 0 ? "scale item " + std::to_string(item) : "the default scale";
            if (!parametros.Parametrizado)
                throw std::runtime_error("station " + estacao + " has no " + qual);
            if (parametros.balancaComunicacao == "I") {
                const QHostAddress endereco(QString::fromStdString(parametros.balancaIP));
                if (!endereco.isLoopback() || parametros.balancaIpPorta == 0)
                    throw std::runtime_error("--scale-sim: " + qual + " of station " + estacao + " is at " +
                                             parametros.balancaIP + ":" + std::to_string(parametros.balancaIpPorta) +
                                             ", not a loopback address and port this run can serve");
                p->rede_ = true;
                p->porta_ = std::to_string(parametros.balancaIpPorta);
            } else if (parametros.balancaComunicacao == "S" && !parametros.PortaComunicacao.empty()) {
                p->porta_ = parametros.PortaComunicacao;
            } else {
                throw std::runtime_error("--scale-sim: " + qual + " of station " + estacao +
                                         " has neither a serial port nor a network address");
            }
            const devsim::ScaleSim sim(parametros, p->rede_ ? devsim::Transport::Tcp : devsim::Transport::Serial);
            for (const QByteArray& q : sim.frames(devsim::parseWeights(o.value("--scale-sim"))))
                p->quadros_.push_back(q);
            p->descricao_ = qual + " (" + (p->rede_ ? "127.0.0.1:" : "") + p->porta_ + ")";
        }
        return p;
    }
    // Maps the serial scale's port (after the run's work folder exists) or listens where the
    // network scale is, before the detail window connects to it.
    void ligaBalanca()
    {
        if (porta_.empty())
            return;
        if (!rede_) {
            linha_ = std::make_unique<ReaderLine>(porta_);
            return;
        }
        servidor_ = std::make_unique<QTcpServer>();
        const auto numero = static_cast<quint16>(std::stoi(porta_));
        if (!servidor_->listen(QHostAddress::LocalHost, numero))
            throw std::runtime_error("--scale-sim: cannot serve " + descricao_ + ": port " + porta_ + " is busy (" +
                                     servidor_->errorString().toStdString() + ")");
        QObject::connect(servidor_.get(), &QTcpServer::newConnection, servidor_.get(), [this] {
            while (QTcpSocket* s = servidor_->nextPendingConnection())
                cliente_ = s; // the window's latest connection is the scale's line
        });
        std::cout << "balança simulada em 127.0.0.1:" << porta_ << "\n";
    }
    // Once the detail window is up: entry form, automatic weighing, product, then the scale.
    bool pesa(QWidget* detalhe)
    {
        if (!forma_.empty()) {
            const auto indice = std::string("LBMPA").find(forma_);
            if (auto* r = detalhe->findChild<QRadioButton*>(QString("rgFormaEntrada%1").arg(indice)))
                r->click();
            espera(200);
        }
        if (automatica_)
            if (auto* c = detalhe->findChild<QCheckBox*>("cbPesoAutomatico"); c && !c->isChecked())
                c->click();
        // The library's own edit classes are not the host's: the edits are reached as line edits and
        // the product's exit by its signal's name.
        auto* produto = detalhe->findChild<QLineEdit*>("edProduto");
        auto* peso = detalhe->findChild<QLineEdit*>("edPeso");
        if (produto_ > 0 && produto) {
            produto->setText(QString::number(produto_, 'f', 0));
            QMetaObject::invokeMethod(produto, "exited");
            std::cout << "produto " << produto_ << ": "
                      << detalhe->findChild<QLabel*>("L_Produto")->text().toStdString() << "\n";
            // The pieces the operator types with the product (one box of one piece).
            if (auto* pecas = detalhe->findChild<QLineEdit*>("edPecas");
                pecas && pecas->isVisibleTo(detalhe) && pecas->isEnabled() && pecas->text().toDouble() == 0) {
                pecas->setText("1");
                std::cout << "peças 1\n";
            }
        }
        if (rede_ && !quadros_.empty()) {
            QElapsedTimer relogio;
            relogio.start();
            while ((!cliente_ || cliente_->state() != QAbstractSocket::ConnectedState) && relogio.elapsed() < 5000)
                espera(50);
            if (!cliente_ || cliente_->state() != QAbstractSocket::ConnectedState) {
                std::cerr << "kovra-host reception: the detail window did not connect to " << descricao_ << "\n";
                return false;
            }
        }
        for (const QByteArray& q : quadros_) {
            QApplication::setActiveWindow(detalhe);
            if (peso && peso->isEnabled())
                peso->setFocus(Qt::OtherFocusReason);
            if (rede_) {
                cliente_->write(q);
                cliente_->flush();
            } else {
                linha_->write(q.toStdString());
            }
            espera(150);
        }
        return true;
    }

private:
    std::string forma_;
    double produto_ = 0;
    bool automatica_ = false;
    bool rede_ = false;
    std::string porta_; // serial port name, or the network scale's TCP port
    std::string descricao_;
    std::vector<QByteArray> quadros_;
    std::unique_ptr<ReaderLine> linha_;
    std::unique_ptr<QTcpServer> servidor_;
    QPointer<QTcpSocket> cliente_;
};

int run(std::vector<std::string> args)
{
    // The stock return's options are its own: taken out before the reception's.
    auto retorno = RetornoEstoqueNaEstacao::separa(args);
    const Options o = parseOptions(args, kOptions);
    const bool fecha = o.has("--close");
    const bool leitura = o.has("--reader-frames") || o.has("--screenshot");
    if (o.positional.size() != 1 || !o.has("--user") || !o.has("--open") ||
        (leitura && (!o.has("--reader-frames") || !o.has("--screenshot"))) || (!leitura && !fecha))
        throw UsageError("give the database DB, --user, --open and either --reader-frames FILE with --screenshot PNG "
                         "or --open ID --close");
    const std::string banco = o.positional[0];
    const std::string usuario = o.value("--user");
    const int id = o.integer("--open", 0, 1, 999999999);
    const int segundosPrazo = deadlineSeconds(o);
    // Milliseconds between two of the reader's frames, as a station's operator reads them.
    const int ritmo = o.integer("--pace", 400, 10, 600000);
    std::vector<std::string> quadros;
    if (leitura) {
        std::ifstream in(o.value("--reader-frames"));
        if (!in)
            throw std::runtime_error("cannot read " + o.value("--reader-frames"));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (!l.empty())
                quadros.push_back(l);
        }
    }
    if (!isServerTarget(banco) && !std::filesystem::exists(banco))
        throw std::runtime_error("no database at " + banco);
    if (o.has("--station"))
        ::setenv("ClientName", o.value("--station").c_str(), 1); // the station the library sees

    CommandRun execucao;
    RunDeadline prazo("reception", segundosPrazo);

    auto connection = openPlant(banco);
    const char* senha = std::getenv("KOVRA_DB_PASSWORD");
    if (!senha || !*senha)
        throw std::runtime_error("no password for user " + usuario + ": set KOVRA_DB_PASSWORD");
    if (!plantdb::authenticate(*connection, usuario, senha))
        throw std::runtime_error("user " + usuario + ": wrong password or inactive user");
    setPlantUser(*connection, usuario);
    auto sessao = execucao.hold(db::Session::create("KovraHost", connection));

    // The reception decides the company and the list's type.
    auto rec = sessao->execute("SELECT CODIGO_EMPRESA, TIPO_RECEPCAO FROM KOVRA_VEN.RECEPCAO_PRODUTO "
                               "WHERE ID_RECEPCAO_PRODUTO = :ID",
                               {{"ID", id}});
    if (rec.rows.empty())
        throw std::runtime_error("no reception " + std::to_string(id));
    const double empresa = rec.rows[0][0].number().value_or(0);
    const std::string tipo = db::valueToString(rec.rows[0][1]);
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});
    const std::string estacao = o.has("--station") ? o.value("--station") : U_KOVRA::RetornaNomeEstacao();
    auto porta = sessao->execute("SELECT PORTA_LEITOR, PORTA_IMPRESSORA_1 FROM KOVRA_PCP.PARAMETRO_BALANCA "
                                 "WHERE CODIGO_EMPRESA = :E AND ESTACAO = :S",
                                 {{"E", empresa}, {"S", estacao}});
    const std::string portaLeitor = porta.rows.empty() ? std::string() : db::valueToString(porta.rows[0][0]);
    const std::string portaImpressora = porta.rows.empty() ? std::string() : db::valueToString(porta.rows[0][1]);
    if (leitura && portaLeitor.empty())
        throw std::runtime_error("station " + estacao + " has no reader port for company " +
                                 std::to_string(static_cast<long long>(empresa)));
    {
        db::Query q(sessao);
        q.setSql({"insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)"});
        int ordem = 1;
        for (const auto& [nome, valor] : std::vector<std::pair<std::string, std::string>>{
                 {"SERVER NAME", banco},
                 {"USER NAME", usuario},
                 {"DEFAULT COMPANY", std::to_string(static_cast<long long>(empresa))},
                 {"LANGUAGE", "1"}}) {
            q.paramByName("name").setAsString("*BDE*" + nome);
            q.paramByName("c_value").setAsString(valor);
            q.paramByName("n_value").setAsInteger(ordem++);
            q.execSql();
        }
    }

    // Made before the ports, whose threads write to it, so that it outlives them.
    std::unique_ptr<Tempos> tempos;
    if (o.has("--timings"))
        tempos = std::make_unique<Tempos>(o.value("--timings"));
    // A private work folder for the run's port mapping, the label printer's port captured.
    PortCapture trabalho(portaImpressora, "");
    if (!portaImpressora.empty() && o.has("--labels"))
        trabalho.writeAsReceived(o.value("--labels")); // what the printer got, also if the run ends badly
    std::optional<ReaderLine> leitor;
    if (leitura)
        leitor.emplace(portaLeitor);
    if (tempos) {
        if (leitor)
            leitor->aposEscrever = [t = tempos.get()](const std::string& q) { t->anota("quadro", q); };
        if (!portaImpressora.empty())
            trabalho.observe([t = tempos.get()](std::size_t total) { t->anota("impressora", std::to_string(total)); });
    }
    auto pesagem = PesagemSimulada::de(o, connection, empresa, estacao); // weighing
    if (pesagem)
        pesagem->ligaBalanca();
    if (retorno) // stock return
        retorno->prepara(banco, tipo, empresa, estacao);
    Respondedor respondedor;
    if (o.has("--unattended"))
        execucao.app().installEventFilter(&respondedor);

    int rc = 0;
    ExtensionLibrary library(ExtensionLibrary::defaultPath());
    library.dbSync(*sessao);
    library.symbol<void (*)(void*, bool)>("Ex_F_Recepcao_Produto")(nullptr, false);
    QWidget* lista = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_Recepcao_Produto" && w->isVisible())
            lista = w;
    if (!lista)
        throw std::runtime_error("the library showed no reception list");
    escolheRecepcao(lista, empresa, tipo, id);
    auto* altera = filho<QToolButton>(lista, "B_Altera");
    // --choose-scale: the window's "Balança" picks the scale.
    std::unique_ptr<EscolhaBalanca> escolha;
    if (o.has("--choose-scale") && altera->isEnabled()) {
        const int item = o.integer("--choose-scale", 0, 1, 999999999);
        auto d = sessao->execute(
            "SELECT I.DESCRICAO_BALANCA FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM I, KOVRA_PCP.PARAMETRO_BALANCA P "
            "WHERE P.ID_PARAMETRO_BALANCA = I.ID_PARAMETRO_BALANCA AND P.ESTACAO = :S "
            "AND P.CODIGO_EMPRESA = :E AND I.ID_PARAMETRO_BALANCA_ITEM = :I",
            {{"S", estacao}, {"E", empresa}, {"I", item}});
        if (d.rows.empty())
            throw std::runtime_error("station " + estacao + " has no scale item " + std::to_string(item));
        escolha = std::make_unique<EscolhaBalanca>(db::valueToString(d.rows[0][0]));
        execucao.app().installEventFilter(escolha.get());
        if (!escolheBalanca(altera)) {
            std::cerr << "kovra-host reception: the scale choice did not close the detail window\n";
            rc = 1;
        }
        execucao.app().removeEventFilter(escolha.get());
    }
    if (!leitura) {
        // Only the closing.
    } else if (!altera->isEnabled()) {
        std::cerr << "kovra-host reception: reception " << id << " of type " << tipo
                  << " cannot be opened: the list offers no window for its type\n";
        rc = 1;
    } else {
        // Once the detail window is up: the frames, the picture, and the window closed.
        bool viu = false;
        QTimer vigia;
        QElapsedTimer relogio;
        relogio.start();
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            // Only once the window's own loop runs: what its show asks is answered first.
            QWidget* detalhe = detalheEmExecucao();
            if (!detalhe) {
                if (relogio.elapsed() > 20000) {
                    vigia.stop();
                    std::cerr << "kovra-host reception: the detail window did not open\n";
                    rc = 1;
                }
                return;
            }
            vigia.stop();
            viu = true;
            espera(500); // the window prepares its ports
            if (o.has("--print-labels")) {
                auto* imprime = detalhe->findChild<QCheckBox*>("cbImprimeEtq");
                if (imprime && !imprime->isChecked() && imprime->isEnabled()) {
                    imprime->click();
                    espera(100);
                } else if (!imprime || !imprime->isChecked()) {
                    std::cerr
                        << "kovra-host reception: the window offers no \"Imprimir Etiqueta\" for this reception\n";
                }
                if (auto* idioma = detalhe->findChild<QLineEdit*>("edtIdioma")) {
                    idioma->setFocus();
                    idioma->setText(QString::fromStdString(o.value("--print-labels")));
                    idioma->clearFocus(); // its exit check runs
                    espera(100);
                }
            }
            if (pesagem && !pesagem->pesa(detalhe)) // weighing
                rc = 1;
            if (retorno && !retorno->conduz(detalhe)) // stock return
                rc = 1;
            for (const auto& q : quadros) {
                if (prazo.expired())
                    break;
                conta("> " + q);
                leitor->write(q);
                espera(ritmo);
            }
            espera(300);
            if (!detalhe->grab().save(QString::fromStdString(o.value("--screenshot")), "PNG")) {
                std::cerr << "kovra-host reception: cannot write " << o.value("--screenshot") << "\n";
                rc = 1;
            }
            fechaDetalhe(static_cast<QDialog*>(detalhe), rc);
        });
        vigia.start(50);
        altera->click(); // returns when the detail window closes
        vigia.stop();
        if (!viu && rc == 0)
            rc = 1;
        for (const std::string& recusa : respondedor.recusasNaAbertura) {
            std::cerr << "kovra-host reception: the detail window of reception " << id
                      << " opened with a refusal: " << recusa << "\n";
            rc = 1;
        }
    }
    if (prazo.expired())
        rc = 1;
    if (fecha && rc == 0) {
        // Closed, reopened and closed again, as the operator would from the list.
        auto* encerra = filho<QToolButton>(lista, "B_Encerra");
        for (int vez = 0; vez < 3 && rc == 0; ++vez) {
            escolheRecepcao(lista, empresa, tipo, id);
            if (!encerra->isEnabled()) {
                std::cerr << "kovra-host reception: reception " << id << " cannot be closed or reopened here\n";
                rc = 1;
                break;
            }
            conta("> " + encerra->text().remove('&').toStdString());
            encerra->click(); // returns when the closing or reopening ended
            auto estado = sessao->execute("SELECT DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO "
                                          "WHERE ID_RECEPCAO_PRODUTO = :ID",
                                          {{"ID", id}});
            const bool encerrada = !estado.rows.empty() && !estado.rows[0][0].isNull();
            conta("recepção " + std::to_string(id) + ": " + (encerrada ? "encerrada" : "aberta"));
            if (encerrada != (vez != 1) || prazo.expired())
                rc = 1;
        }
    }
    auto itens = sessao->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                                 {{"ID", id}});
    std::cout << "itens da recepção " << id << ": " << db::valueToString(itens.rows.at(0).at(0)) << "\n";
    library.exit(); // label jobs end first
    if (!portaImpressora.empty()) {
        const std::string etiquetas = trabalho.received();
        std::cout << "impressora " << portaImpressora << ": " << etiquetas.size() << " bytes\n";
    }
    execucao.app().removeEventFilter(&respondedor);
    return prazo.expired() ? 1 : rc;
}

const Command command{"reception", "DB",
                      "open a reception at a station through the library, feed the reader's frames and save the "
                      "detail window, or close it from the list",
                      kOptions, &run};

} // namespace
} // namespace kovra::host
