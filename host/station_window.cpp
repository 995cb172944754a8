/*
 * Builds the station's Qt windows and turns what is typed in them into a certificate or guide
 * print. The login passes user and password to a check given by its caller and keeps an accepted
 * password until it is taken. The main window holds the library and the database session and lends
 * both to the certificates dialog, which lists shipments, gathers its fields into a
 * PedidoImpressao and hands that to imprimeCertificado. The printed text comes back and is shown
 * in a read-only window. The working slots run inside ui::guarded, which is where an OperatorError
 * thrown while reading the form ends up.
 */
#include "station_window.h"

#include "extension_library.h"

#include "common/RotinasPeriferico.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/devices/spooler.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QVBoxLayout>

#include <sstream>

namespace kovra::host {

namespace {

// The parent owns the button, so callers keep a plain pointer. Qt makes buttons in a dialog
// auto-default; that is turned off so that Enter goes to the one button on which the caller calls
// setDefault.
QPushButton* botao(const char* nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// Splits on commas, so "12, 15" gives 12 and 15 in the order typed, duplicates kept. A trailing
// comma is accepted, because getline finds nothing after it, while "12,,15" throws on its empty
// middle part. It throws rather than return an empty list, so callers can count on at least one
// order.
std::vector<std::int64_t> pedidosDe(const std::string& texto)
{
    std::vector<std::int64_t> out;
    std::stringstream ss(texto);
    std::string parte;
    while (std::getline(ss, parte, ',')) {
        parte = text::trim(parte);
        // Twelve digits at most stay far inside 64 bits, so stoll below cannot overflow, and the
        // digits-only test also shuts out signs.
        if (parte.empty() || parte.size() > 12 || parte.find_first_not_of("0123456789") != std::string::npos)
            throw OperatorError("Pedidos: números separados por vírgula (" + texto + ")");
        out.push_back(std::stoll(parte));
    }
    // Reached when the text is empty; blanks alone make one empty part and have already thrown
    // above.
    if (out.empty())
        throw OperatorError("Informe os pedidos do embarque.");
    return out;
}

} // namespace

// --- login

StationLogin::StationLogin(const std::string& user, Check check, QWidget* parent)
    : QDialog(parent), check_(std::move(check))
{
    setObjectName("F_Login_Estacao");
    setWindowTitle("Kovra - Entrar");
    auto* form = new QFormLayout;
    edUsuario = new QLineEdit(QString::fromStdString(user), this);
    edUsuario->setObjectName("edUsuario");
    edSenha = new QLineEdit(this);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    form->addRow("&Usuário", edUsuario);
    form->addRow("&Senha", edSenha);
    btEntrar = botao("btEntrar", "&Entrar", this);
    // Enter in either field presses this button.
    btEntrar->setDefault(true);
    btCancelar = botao("btCancelar", "&Cancelar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btEntrar);
    botoes->addWidget(btCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);
    connect(btEntrar, &QPushButton::clicked, this, [this] { ui::guarded([this] { entra(); }); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The user is given: the password is what the operator types first.
    (user.empty() ? edUsuario : edSenha)->setFocus();
    resize(360, sizeHint().height());
}

std::string StationLogin::user() const { return text::trim(edUsuario->text().toStdString()); }

// Leaves an empty string behind, so a second call returns "", as does a call before a login was
// accepted.
std::string StationLogin::takePassword() { return std::exchange(password_, std::string()); }

// Runs one attempt. The dialog ends either accepted, with the password kept for takePassword, or
// rejected at the third refusal. An empty user or password counts as a refusal without calling
// check_; if check_ throws, the count stays as it was.
void StationLogin::entra()
{
    // Copied out before the field is cleared, so the field is blank again whatever the outcome.
    std::string senha = edSenha->text().toStdString();
    edSenha->clear();
    if (!user().empty() && !senha.empty() && check_(user(), senha)) {
        password_ = std::move(senha);
        accept();
        return;
    }
    // Counts before comparing: the first and second refusals go back to the password field, the
    // third rejects the dialog.
    if (++refusals_ >= 3) {
        ui::showError("Usuário ou senha inválidos. Acesso negado.");
        reject();
        return;
    }
    ui::showError("Usuário ou senha inválidos.");
    edSenha->setFocus();
}

// --- certificate window

StationCertificateView::StationCertificateView(const std::string& title, const std::string& text,
                                               const std::string& where, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("F_CertificadoInspecao");
    setWindowTitle(QString::fromStdString(title));
    mmPaginas = new QPlainTextEdit(this);
    mmPaginas->setObjectName("mmPaginas");
    mmPaginas->setReadOnly(true);
    // No wrapping and a fixed-width font keep the form's columns lined up.
    mmPaginas->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmPaginas->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QString t = QString::fromStdString(text);
    // Form feeds part the pages in the text. A line of 40 dashes takes the place of each, so
    // "A\fB" shows A, the dashes, then B.
    t.replace(u'\f', QString("\n") + QString(40, u'-') + "\n");
    mmPaginas->setPlainText(t);
    auto* onde = new QLabel(QString::fromStdString(where), this);
    onde->setObjectName("lblDestino");
    auto* fechar = botao("btFechar", "&Fechar", this);
    fechar->setDefault(true);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(mmPaginas);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(onde, 1);
    baixo->addWidget(fechar);
    l->addLayout(baixo);
    resize(900, 640);
}

// --- certificates and guides

StationCertificates::StationCertificates(ExtensionLibrary& library, std::shared_ptr<db::Session> session,
                                         QWidget* parent)
    : QDialog(parent), library_(library), session_(std::move(session))
{
    setObjectName("F_Certificados");
    setWindowTitle("Certificados e Guias");
    cbEmbarque = new QComboBox(this);
    cbEmbarque->setObjectName("cbEmbarque");
    // The empty data marks this entry as no shipment: choosing it leaves the typed orders alone.
    cbEmbarque->addItem("(pedidos informados)", QString());
    // Runs while the dialog is being built, so an error thrown here leaves the constructor and no
    // window opens. The grouping below depends on the ORDER BY, which puts the orders of one
    // shipment on neighbouring rows.
    const auto embarques =
        session_->execute("SELECT R.NUMERO_ROMANEIO, P.SEQUENCIAL_PEDIDO FROM KOVRA_VEN.PEDIDO P"
                          "  JOIN KOVRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
                          " WHERE P.EXPEDIDO = 1 ORDER BY R.NUMERO_ROMANEIO, P.SEQUENCIAL_PEDIDO");
    std::vector<std::pair<std::string, std::string>> lista; // shipment, its orders
    // Opens a new entry when the shipment number differs from the last entry's, otherwise appends
    // the order to that entry. Rows (7, 101), (7, 102), (8, 103) become "7" with "101,102" and "8"
    // with "103".
    for (const auto& row : embarques.rows) {
        const std::string e = db::valueToString(row[0]);
        if (lista.empty() || lista.back().first != e)
            lista.emplace_back(e, std::string());
        lista.back().second += (lista.back().second.empty() ? "" : ",") + db::valueToString(row[1]);
    }
    // The orders go in twice: in the visible text, and as item data in the comma form that
    // pedidosDe reads.
    for (const auto& [e, pedidos] : lista)
        cbEmbarque->addItem(QString::fromStdString("Romaneio " + e + ": pedidos " + pedidos),
                            QString::fromStdString(pedidos));
    edPedidos = new QLineEdit(this);
    edPedidos->setObjectName("edPedidos");
    // Limits the characters, not the form: ",," passes here and is refused by pedidosDe. QLineEdit
    // emits editingFinished for acceptable text, and any mix of these characters is acceptable.
    edPedidos->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9, ]*"), edPedidos));
    edDocumento = new QLineEdit(this);
    edDocumento->setObjectName("edDocumento");
    // Nine digits stay below the int limit of 2147483647, so toInt in imprime cannot overflow.
    edDocumento->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{1,9}"), edDocumento));
    cbExportacao = new QComboBox(this);
    cbExportacao->setObjectName("cbExportacao");
    // The item text is also the lookup key: imprime passes it to perfilImpressao.
    for (const auto& p : perfisImpressao())
        cbExportacao->addItem(QString::fromUtf8(p.exportacao));
    // The second argument is the starting text. The "0" and "3" given below for degrees and copies
    // go out with the print unless the operator clears them; fields that start empty are skipped
    // by imprime until filled.
    auto campo = [this](const char* nome, const char* texto) {
        auto* e = new QLineEdit(QString::fromUtf8(texto), this);
        e->setObjectName(nome);
        return e;
    };
    edSerie = campo("edSerie", "");
    edHoraLacre = campo("edHoraLacre", "");
    edHoraLacre->setValidator(
        new QRegularExpressionValidator(QRegularExpression("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"), edHoraLacre));
    edGraus = campo("edGraus", "0");
    edVias = campo("edVias", "3");
    edVias->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{1,2}"), edVias));
    edObservacoes = campo("edObservacoes", "");
    edNotas = campo("edNotas", "");
    edConsignatario = campo("edConsignatario", "");
    edDestinoDocumento = campo("edDestinoDocumento", "");
    cbDestino = new QComboBox(this);
    cbDestino->setObjectName("cbDestino");
    // Has to stay the first entry: imprime and the slot on this box both take index 0 for the file
    // and the other indexes for a printer.
    cbDestino->addItem("Arquivo PDF");
    try {
        for (const auto& impressora : devices::stationSpooler(MapaPortasEstacao())->printers())
            cbDestino->addItem(QString::fromStdString(impressora));
    } catch (const std::exception&) {
        // No spooler at this station: the pages go to files only.
    }
    edArquivo = new QLineEdit(this);
    edArquivo->setObjectName("edArquivo");
    auto* form = new QFormLayout;
    form->addRow("&Embarque", cbEmbarque);
    form->addRow("&Pedidos", edPedidos);
    form->addRow("&Documento", edDocumento);
    form->addRow("E&xportação", cbExportacao);
    form->addRow("&Série", edSerie);
    form->addRow("&Hora Lacre", edHoraLacre);
    form->addRow("&Graus", edGraus);
    form->addRow("&Vias", edVias);
    form->addRow("Observações &Corpo", edObservacoes);
    form->addRow("&Notas", edNotas);
    form->addRow("C&onsignatário", edConsignatario);
    form->addRow("Cidade de desti&no", edDestinoDocumento);
    form->addRow("Des&tino", cbDestino);
    form->addRow("&Arquivo PDF", edArquivo);
    btImprimir = botao("btImprimir", "&Imprimir", this);
    btImprimir->setDefault(true);
    btFechar = botao("btFechar", "&Fechar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);
    // activated fires on the operator's choice, not when code changes the index. setText does not
    // emit editingFinished, so the series and seal time are filled by a direct call.
    connect(cbEmbarque, &QComboBox::activated, this, [this](int i) {
        if (const QString p = cbEmbarque->itemData(i).toString(); !p.isEmpty()) {
            edPedidos->setText(p);
            ui::guarded([this] { preencheDoEmbarque(); });
        }
    });
    connect(edPedidos, &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { preencheDoEmbarque(); }); });
    // The box already stands at index 0 here, so the file field starts enabled without this slot
    // having run.
    connect(cbDestino, &QComboBox::currentIndexChanged, this, [this](int i) { edArquivo->setEnabled(i == 0); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { ui::guarded([this] { imprime(); }); });
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Qt places the second widget right after the first, so the calls must follow the order of the
    // form's rows for Tab to walk down them and end on the print button.
    setTabOrder(cbEmbarque, edPedidos);
    setTabOrder(edPedidos, edDocumento);
    setTabOrder(edDocumento, cbExportacao);
    setTabOrder(cbExportacao, edSerie);
    setTabOrder(edSerie, edHoraLacre);
    setTabOrder(edHoraLacre, edGraus);
    setTabOrder(edGraus, edVias);
    setTabOrder(edVias, edObservacoes);
    setTabOrder(edObservacoes, edNotas);
    setTabOrder(edNotas, edConsignatario);
    setTabOrder(edConsignatario, edDestinoDocumento);
    setTabOrder(edDestinoDocumento, cbDestino);
    setTabOrder(cbDestino, edArquivo);
    setTabOrder(edArquivo, btImprimir);
    edPedidos->setFocus();
    resize(620, sizeHint().height());
}

// Replaces whatever stands in the series and seal time fields with the values edicoesDoEmbarque
// gives for the typed orders. It runs when a shipment is chosen and when editing of the orders
// ends, so the operator's own corrections to those two fields belong after the orders.
void StationCertificates::preencheDoEmbarque()
{
    std::vector<std::int64_t> pedidos;
    try {
        pedidos = pedidosDe(edPedidos->text().toStdString());
    } catch (const OperatorError&) {
        return; // not orders yet: the print says why
    }
    const EdicoesDoEmbarque e = edicoesDoEmbarque(pedidos, session_);
    edSerie->setText(QString::fromStdString(e.serie));
    edHoraLacre->setText(QString::fromStdString(e.horaLacre));
}

// Checks the profile, the orders, the document number and the PDF path before the print starts; a
// failed check throws with nothing sent and the dialog still open. Then it prints, shows the
// refusals and opens the result window.
void StationCertificates::imprime()
{
    PedidoImpressao pedido;
    pedido.perfil = perfilImpressao(cbExportacao->currentText().toStdString());
    // Tested first because the field names, the title and the PDF export below all read the
    // profile.
    if (!pedido.perfil)
        throw OperatorError("Escolha o documento a imprimir.");
    pedido.documento.pedidos = pedidosDe(edPedidos->text().toStdString());
    if (edDocumento->text().isEmpty())
        throw OperatorError("Informe o número do documento.");
    pedido.documento.numeroDocumento = edDocumento->text().toInt();
    // The fields as the operator left them, over what the host fills; an empty one keeps it.
    const std::pair<const char*, const char*> membros[] = {{"edSerie", "Edit9"},
                                                           {"AdrockDateTimeEdit3", "Edit5"},
                                                           {"edGrau1", "Edit10"},
                                                           {"edVias", "Edit7"},
                                                           {"Memo1", "Memo1"},
                                                           {"edit_notas", "Edit8"},
                                                           {"edit_consignatario", "Edit2"},
                                                           {"edit_destino", "Edit4"}};
    // Runs parallel to membros: the same index means the same field, so an addition to one array
    // needs its partner at the same place in the other.
    const QLineEdit* campos[] = {edSerie,       edHoraLacre, edGraus,         edVias,
                                 edObservacoes, edNotas,     edConsignatario, edDestinoDocumento};
    for (std::size_t i = 0; i < std::size(campos); ++i) {
        std::string valor = campos[i]->text().toStdString();
        if (valor.empty())
            continue;
        if (campos[i] == edVias && valor.size() == 1)
            valor.insert(0, "0"); // the copies as the forms print them, "00"
        // The profile decides both the list and the member name. Copies typed as "3" go out as
        // "Edit7=03" for an avulsa profile and as "edVias=03" otherwise, and the other list stays
        // empty.
        if (pedido.perfil->avulsa)
            pedido.ajustesAvulsa.push_back(leAjusteJanelaAvulsa(std::string(membros[i].second) + "=" + valor));
        else
            pedido.ajustes.push_back(leAjusteJanela(std::string(membros[i].first) + "=" + valor));
    }
    const bool pdf = cbDestino->currentIndex() == 0;
    const std::string arquivo = text::trim(edArquivo->text().toStdString());
    const std::string impressora = cbDestino->currentText().toStdString();
    // Checked before the print begins, since the path is first used in the callback, when the
    // pages are already made.
    if (pdf && arquivo.empty())
        throw OperatorError("Informe o arquivo PDF.");
    // Document 1234 under a guide profile gives "Guia de trânsito 1234", which names both the
    // spool job and the result window.
    const std::string titulo = std::string(pedido.perfil->guia ? "Guia de trânsito " : "Certificado ") +
                               std::to_string(pedido.documento.numeroDocumento);
    // The callback receives the report and decides where its pages go. It captures locals by
    // reference, so it is valid only while imprime runs.
    const auto r = imprimeCertificado(library_, session_, pedido, [&](const textprint::TextReport& relatorio) {
        if (pdf) {
            relatorio.writePdf(arquivo, pedido.perfil->exportacao);
        } else {
            // A form printer takes the pages as text in its own characters, form feeds between them.
            const std::string texto = relatorio.toText(textprint::TextReport::Encoding::Windows1252);
            devices::spoolDocument(*devices::stationSpooler(MapaPortasEstacao()), impressora, titulo,
                                   devices::kFormatoRaw, QByteArray::fromStdString(texto));
        }
    });
    if (!r.impresso)
        return; // cancelled: the library told the operator
    // Refusals do not undo the print: the pages count as printed by now, and the operator reads
    // the warnings one after another.
    for (const auto& m : r.recusas)
        ui::showWarning(m);
    // Gives, for example, "Gravado em guia.pdf (1 página)" or, with three pages, "(3 páginas)".
    const std::string onde = (pdf ? "Gravado em " + arquivo : "Enviado para " + impressora) + " (" +
                             std::to_string(r.paginas) + (r.paginas == 1 ? " página)" : " páginas)");
    // Modal and on the stack: once it is closed, the form is there again with its fields intact
    // for the next print.
    StationCertificateView janela(titulo, r.texto, onde, this);
    janela.exec();
}

// --- main window

StationWindow::StationWindow(ExtensionLibrary& library, std::shared_ptr<db::Session> session, const std::string& title,
                             QWidget* parent)
    : QMainWindow(parent), library_(library), session_(std::move(session))
{
    // The library is held by reference and must outlive this window; the session is shared.
    setObjectName("F_Principal");
    setWindowTitle(QString::fromStdString(title));
    auto* recepcao = menuBar()->addMenu("&Recepção");
    acRecepcao = recepcao->addAction("Recepção de &Produtos");
    acRecepcao->setObjectName("acRecepcao");
    acRecepcao->setShortcut(QKeySequence(Qt::Key_F2));
    auto* impressao = menuBar()->addMenu("&Impressão");
    acCertificados = impressao->addAction("&Certificados e Guias");
    acCertificados->setObjectName("acCertificados");
    acCertificados->setShortcut(QKeySequence(Qt::Key_F3));
    auto* sistema = menuBar()->addMenu("&Sistema");
    acSair = sistema->addAction("&Sair");
    acSair->setObjectName("acSair");
    lblEstado = new QLabel(this);
    statusBar()->addWidget(lblEstado, 1);
    // Repeats the shortcuts set above as plain text, so the two must change together.
    auto* centro = new QLabel("F2  Recepção de Produtos\nF3  Certificados e Guias", this);
    centro->setAlignment(Qt::AlignCenter);
    setCentralWidget(centro);
    connect(acRecepcao, &QAction::triggered, this, [this] { ui::guarded([this] { abreRecepcao(); }); });
    connect(acCertificados, &QAction::triggered, this, [this] { ui::guarded([this] { abreCertificados(); }); });
    connect(acSair, &QAction::triggered, this, &QWidget::close);
    resize(720, 420);
}

// Sair and the window's own close button both arrive here as a close event.
void StationWindow::closeEvent(QCloseEvent* e)
{
    QMainWindow::closeEvent(e);
    // Asked for explicitly, because a non-modal window still open would keep Qt from quitting on
    // the last window closed.
    QCoreApplication::quit();
}

// Looks the entry point up by name and calls it with the signature written here, which the
// compiler cannot check against the library.
void StationWindow::abreRecepcao()
{
    // The library's reception list, not modal: the station's menus stay at hand.
    library_.symbol<void (*)(void*, bool)>("Ex_F_Recepcao_Produto")(nullptr, false);
}

// Builds a new dialog for each opening, so the shipments are read again from the database. exec
// blocks until it closes, so the dialog never outlives the library reference it borrows.
void StationWindow::abreCertificados()
{
    StationCertificates janela(library_, session_, this);
    janela.exec();
}

} // namespace kovra::host
