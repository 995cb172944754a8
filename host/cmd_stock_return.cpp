// kovra-host reception DB --user U --open ID ... [--palletize] [--print-labels LANG]
//                      [--entry-form L|B] [--box N [--hook N] --scale-sim WEIGHTS [--auto-weigh]]
// The stock-return window at the station. --palletize ticks "Paletizar" (the window refuses it
// when the station has no first printer port); --print-labels ticks "Imprimir Etiqueta" and types
// the label language; --box types the returned box's number into the weighing group of entry form
// B (its exit fills product and pieces from the outgoing document), --hook ticks "Gancheira" with
// that many boxes, and the station's default serial scale, mapped to a pseudo-terminal, sends the
// weights of --scale-sim ("0x3,10,000x5": weight, times) one frame every 150 ms while the weight
// field has the focus. The operator confirms with the weighing button once it is enabled, unless
// --auto-weigh lets the window confirm by itself.
#include "cmd_stock_return.h"

#include "command_options.h"
#include "command_run.h"
#include "devsim/scale_sim.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "platform/devices/station_ports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <set>
#include <stdexcept>

namespace kovra::host {

// The scale side of the station: a pseudo-terminal whose other end the station's scale port is
// mapped to, in the run's work folder.
struct RetornoEstoqueNaEstacao::Linha {
    explicit Linha(const std::string& porta)
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char nome[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, nome, sizeof nome) != 0)
            throw std::runtime_error("cannot create a pseudo-terminal");
        slave = ::open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC); // held open: the line never hangs up
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        devices::StationPorts portas = MapaPortasEstacao();
        portas.map(porta, nome);
        portas.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
    }
    ~Linha()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    void escreve(const std::string& bytes)
    {
        std::size_t feito = 0;
        while (feito < bytes.size()) {
            const ssize_t n = ::write(master, bytes.data() + feito, bytes.size() - feito);
            if (n <= 0)
                throw std::runtime_error("cannot write to the scale line");
            feito += static_cast<std::size_t>(n);
        }
    }
    int master = -1;
    int slave = -1;
};

namespace {

void espera(int ms) { processEventsFor(ms); }

template <class T>
T* controle(QWidget* janela, const char* nome)
{
    auto* w = janela->findChild<T*>(nome);
    if (!w)
        throw std::runtime_error(std::string("the stock-return window has no control ") + nome);
    return w;
}

std::string texto(const QString& t) { return t.simplified().toStdString(); }

// A key pressed and released in a field (Enter: the operator leaves it).
void tecla(QWidget* w, int chave)
{
    QKeyEvent aperta(QEvent::KeyPress, chave, Qt::NoModifier);
    QApplication::sendEvent(w, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, chave, Qt::NoModifier);
    QApplication::sendEvent(w, &solta);
}

} // namespace

RetornoEstoqueNaEstacao::~RetornoEstoqueNaEstacao() = default;

std::unique_ptr<RetornoEstoqueNaEstacao> RetornoEstoqueNaEstacao::separa(std::vector<std::string>& args)
{
    auto tira = [&](const std::set<std::string>& comValor, const std::set<std::string>& marcas) {
        std::vector<std::string> tirados, resto;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (comValor.count(args[i])) {
                tirados.push_back(args[i]);
                if (i + 1 < args.size())
                    tirados.push_back(args[++i]);
            } else if (marcas.count(args[i])) {
                tirados.push_back(args[i]);
            } else {
                resto.push_back(args[i]);
            }
        }
        args = std::move(resto);
        return tirados;
    };
    const std::set<std::string> proprias = {"--box", "--hook"};
    bool tem = false;
    for (const auto& a : args)
        tem = tem || proprias.count(a) || a == "--palletize";
    if (!tem)
        return nullptr;
    auto o = parseOptions(
        tira({"--box", "--hook", "--entry-form", "--scale-sim", "--print-labels"}, {"--palletize", "--auto-weigh"}),
        {"--box", "--hook", "--entry-form", "--scale-sim", "--print-labels"}, {"--palletize", "--auto-weigh"});
    std::unique_ptr<RetornoEstoqueNaEstacao> r(new RetornoEstoqueNaEstacao);
    r->paletizar_ = o.has("--palletize");
    r->automatica_ = o.has("--auto-weigh");
    r->idioma_ = o.value("--print-labels");
    r->caixa_ = o.value("--box");
    r->gancheira_ = o.integer("--hook", 0, 1, 9999);
    r->forma_ = o.value("--entry-form", r->caixa_.empty() ? "" : "B");
    r->pesos_ = o.value("--scale-sim");
    if (!r->forma_.empty() && r->forma_ != "L" && r->forma_ != "B")
        throw std::invalid_argument("the stock-return window takes --entry-form L or B");
    if (r->caixa_.empty() && (r->gancheira_ || !r->pesos_.empty() || r->automatica_))
        throw std::invalid_argument("--hook, --scale-sim and --auto-weigh weigh the box given by --box");
    if (!r->caixa_.empty() && (r->forma_ != "B" || r->pesos_.empty()))
        throw std::invalid_argument("--box is weighed: it needs --entry-form B and --scale-sim WEIGHTS");
    if (!r->pesos_.empty())
        devsim::parseWeights(r->pesos_); // a mistyped list is refused before anything opens
    return r;
}

void RetornoEstoqueNaEstacao::prepara(const std::string& banco, const std::string& tipo, double empresa,
                                      const std::string& estacao)
{
    if (tipo != "N")
        throw std::invalid_argument("--palletize, --box and --hook work on a stock return (type N), not on type " +
                                    tipo);
    if (pesos_.empty())
        return;
    Options o;
    o.positional = {banco};
    o.values = {{"--station", estacao}, {"--company", std::to_string(static_cast<long long>(empresa))}};
    const TParametrizacaoPeriferico p = stationScale(o);
    if (p.balancaComunicacao != "S" || p.PortaComunicacao.empty())
        throw std::runtime_error("station " + estacao + " has no serial default scale");
    const devsim::ScaleSim sim(p, devsim::Transport::Serial);
    for (const QByteArray& q : sim.frames(devsim::parseWeights(pesos_)))
        quadros_.push_back(q.toStdString());
    balanca_ = std::make_unique<Linha>(p.PortaComunicacao);
}

bool RetornoEstoqueNaEstacao::conduz(QWidget* janela)
{
    try {
        if (paletizar_) {
            auto* paletizar = controle<QCheckBox>(janela, "cbPaletizar");
            if (!paletizar->isChecked())
                paletizar->click(); // refused without the station's printer: its message is printed
            espera(100);
            std::cout << "Paletizar: " << (paletizar->isChecked() ? "marcado" : "recusado") << "\n";
        }
        if (!forma_.empty()) {
            controle<QRadioButton>(janela, forma_ == "B" ? "rgFormaEntrada1" : "rgFormaEntrada0")->click();
            espera(100);
        }
        if (!idioma_.empty()) {
            auto* imprime = controle<QCheckBox>(janela, "ckbImprimeEtiqueta");
            if (!imprime->isChecked())
                imprime->click();
            auto* idioma = controle<QLineEdit>(janela, "edtIdioma");
            idioma->setFocus(Qt::OtherFocusReason);
            idioma->setText(QString::fromStdString(idioma_));
            tecla(idioma, Qt::Key_Return); // its check
            espera(100);
            std::cout << "Imprimir Etiqueta: " << (imprime->isChecked() ? "marcado" : "desmarcado") << ", idioma "
                      << idioma_ << "\n";
        }
        return caixa_.empty() || pesaCaixa(janela);
    } catch (const std::exception& e) {
        std::cerr << "kovra-host reception: " << e.what() << "\n";
        return false;
    }
}

bool RetornoEstoqueNaEstacao::pesaCaixa(QWidget* janela)
{
    auto* numero = controle<QLineEdit>(janela, "edtNumeroCaixa");
    auto* produto = controle<QLineEdit>(janela, "edtProduto");
    auto* peso = controle<QLineEdit>(janela, "edtPesoBruto");
    auto* confirma = controle<QAbstractButton>(janela, "btnPesagem");
    QApplication::setActiveWindow(janela);
    numero->setFocus(Qt::OtherFocusReason);
    numero->setText(QString::fromStdString(caixa_));
    tecla(numero, Qt::Key_Return); // its exit: the document's box gives product and pieces
    espera(100);
    std::cout << "caixa " << caixa_ << ": produto " << texto(produto->text()) << " "
              << texto(controle<QLabel>(janela, "txtProduto")->text()) << ", peças "
              << texto(controle<QLineEdit>(janela, "edtPecas")->text()) << "\n";
    // The weight field takes the focus before the hook is ticked: leaving the product field runs its
    // exit, which sets the hook's count to the product's own.
    if (peso->isEnabled()) {
        peso->setFocus(Qt::OtherFocusReason);
        espera(50);
    }
    if (gancheira_ > 0) {
        auto* gancheira = controle<QCheckBox>(janela, "ckbGancheira");
        if (!gancheira->isChecked())
            gancheira->click();
        controle<QSpinBox>(janela, "SpinGancheira")->setValue(gancheira_);
        std::cout << "Gancheira: " << (gancheira->isChecked() ? "marcada" : "desmarcada") << ", "
                  << controle<QSpinBox>(janela, "SpinGancheira")->value() << " caixas\n";
    }
    if (automatica_)
        if (auto* automatica = controle<QCheckBox>(janela, "ckbPesoAutomatico"); !automatica->isChecked())
            automatica->click();
    const QString antes = numero->text();
    bool confirmou = false;
    for (const std::string& q : quadros_) {
        QApplication::setActiveWindow(janela);
        if (peso->isEnabled())
            peso->setFocus(Qt::OtherFocusReason); // frames count only while the weight field has the focus
        balanca_->escreve(q);
        espera(150);
        confirmou = confirmou || (automatica_ && numero->text().isEmpty() && !antes.isEmpty());
    }
    espera(300);
    const std::string pesado = texto(peso->text());
    if (gancheira_ > 0)
        std::cout << "Gancheira ao pesar: " << controle<QSpinBox>(janela, "SpinGancheira")->value() << " caixas\n";
    if (!automatica_ && confirma->isEnabled()) {
        std::cout << "> OK: " << pesado << " kg\n";
        confirma->click();
        espera(100);
        confirmou = true;
    }
    if (!confirmou) {
        std::cout << "pesagem da caixa " << caixa_ << " não confirmada (peso " << pesado << ")\n";
        return false;
    }
    return true;
}

} // namespace kovra::host
