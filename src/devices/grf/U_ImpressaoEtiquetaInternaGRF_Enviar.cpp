/*
 * Sends the marked GRF files of the package window's list to the station's port and shows the
 * outcome of each. btnConfirmarClick walks the list and calls enviaArquivo for each marked row;
 * that method opens a SaidaGrf, reads the file's bytes from the database, writes them and then
 * logs the upload. The list's query is shared with the parent window, and its current row is the
 * implicit argument of enviaArquivo and marcaStatus, so neither may move the cursor. sPorta has to
 * be filled before the send button is used.
 */
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"

#include "common/RotinasPeriferico.h"
#include "common/U_KOVRA.h"
#include "devices/labels/U_EtiquetaZPL.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/devices/current_printer.h"
#include "platform/devices/port_writer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <memory>

namespace kovra::devices {

namespace {

// The output of one file: a port of the station, or a document on the current printer.
class SaidaGrf {
public:
    // TSPRN and PRN become a text document on the current printer; any other name is opened as a
    // port file. A failure to open throws from here, which lets enviaArquivo tell a refused port
    // from a failed write.
    explicit SaidaGrf(const std::string& porta)
    {
        const StationPorts mapa = MapaPortasEstacao();
        if (porta == "TSPRN" || porta == "PRN") {
            spooler_ = stationSpooler(mapa);
            job_ = spooler_->createJob(CurrentPrinter::name(*spooler_), kNomeDocumentoSpool);
            job_->startDocument(kNomeDocumentoSpool, kFormatoTexto);
        } else {
            porta_ = std::make_unique<PortFile>(PortFile::open(mapa, porta));
        }
    }
    void write(const QByteArray& bytes)
    {
        // The constructor sets either porta_ or job_, never both, so testing porta_ is enough to
        // choose the route.
        if (porta_)
            porta_->write(bytes);
        else
            job_->write(bytes);
    }
    void close()
    {
        // Has to be called after the last write: enviaArquivo reports success only once this
        // returns, so an error raised while finishing still counts as a failed file.
        if (porta_)
            porta_->close();
        else
            job_->finish();
    }

private:
    std::unique_ptr<PortFile> porta_;
    // Declared before job_ so that it is destroyed after it: the job was created by this spooler.
    std::unique_ptr<Spooler> spooler_;
    std::unique_ptr<SpoolJob> job_;
};

// Accepts the file column both as a blob and as text; a value of any other kind gives an empty
// string.
std::string bytesDoValor(const db::Value& v)
{
    if (const auto* b = std::get_if<db::Blob>(&v.storage()))
        return b->bytes;
    if (const auto* s = std::get_if<std::string>(&v.storage()))
        return *s;
    return {};
}

} // namespace

// Q_GrfItem is a reference to the package window's query, not a copy: marks and states set here
// change that list, and the query must outlive this window.
TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(QWidget* parent, db::Query& arquivos)
    : TF_Single_Form5(parent), Q_GrfItem(arquivos), DS_GrfItem(nullptr, &arquivos)
{
    setObjectName("F_ImpressaoEtiquetaInternaGRF_Enviar");
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    btnConfirmar = AddButton("btnConfirmar", "&Enviar", QStringLiteral("Envia .GRF para a Impressora"));
    // Takes the exit button out and adds it again so that it comes after the new send button in
    // the bar.
    if (auto* barra = qobject_cast<QBoxLayout*>(B_Sair->parentWidget()->layout())) {
        barra->removeWidget(B_Sair);
        barra->addWidget(B_Sair);
    }
    gridArquivos = new ui::TDBGrid(ClientArea);
    gridArquivos->setObjectName("gridArquivos");
    gridArquivos->setDataSource(&DS_GrfItem);
    gridArquivos->OnDblClick = [this](ui::TDBGrid&) { ui::guarded([this] { InverteMarcaAtual(); }); };
    ClientLayout->addWidget(gridArquivos, 3);
    Memo1 = new QPlainTextEdit(ClientArea);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    ClientLayout->addWidget(Memo1, 1);
    // The contents are fetched by ID one file at a time, at the moment of sending.
    Q_ArqGRF.setSql({"SELECT ARQUIVO", "  FROM KOVRA_PCP.ARQUIVOS_GRF", " WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF"});
    resize(640, 480);
    ui::connectGuarded(btnConfirmar, &QToolButton::clicked, this, [this](bool) { btnConfirmarClick(); });
}

TF_ImpressaoEtiquetaInternaGRF_Enviar::~TF_ImpressaoEtiquetaInternaGRF_Enviar() = default;

void TF_ImpressaoEtiquetaInternaGRF_Enviar::FormShow()
{
    TF_Single_Form5::FormShow();
    if (!Q_GrfItem.active())
        return;
    Q_GrfItem.fieldByName("NOME_ARQUIVO").displayLabel = "Arquivo GRF";
    Q_GrfItem.fieldByName("ID_ARQUIVOS_GRF").displayLabel = "ID";
    Q_GrfItem.fieldByName("DESCRICAO_PACOTE").displayLabel = "Pacote";
    Q_GrfItem.fieldByName("STATUS").displayLabel = "Status";
}

void InverteMarca(db::Query& lista)
{
    // A closed or empty list has no row to turn, so a double click there does nothing.
    if (!lista.active() || lista.isEmpty())
        return;
    auto& marca = lista.fieldByName("SELECIONADO");
    const int nova = marca.asInteger() == 0 ? 1 : 0;
    lista.edit();
    marca.setAsInteger(nova);
    lista.post();
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::InverteMarcaAtual() { InverteMarca(Q_GrfItem); }

// A negative marca leaves the check mark as it is and changes only the state. Failures pass -1, so
// the file stays marked for another try; a successful send passes 0.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::marcaStatus(int marca, const std::string& status)
{
    Q_GrfItem.edit();
    if (marca >= 0)
        Q_GrfItem.fieldByName("SELECIONADO").setAsInteger(marca);
    Q_GrfItem.fieldByName("STATUS").setAsString(status);
    Q_GrfItem.post();
}

// Runs in two stages with separate handlers: first the send, then the log. Errors of either stage
// become a line in Memo1 and a false result, so one bad file does not stop the loop in
// btnConfirmarClick.
bool TF_ImpressaoEtiquetaInternaGRF_Enviar::enviaArquivo()
{
    const std::string nome = Q_GrfItem.fieldByName("NOME_ARQUIVO").asString();
    const db::Value id = Q_GrfItem.fieldByName("ID_ARQUIVOS_GRF").value();
    const auto linha = [this](const std::string& texto) { Memo1->appendPlainText(QString::fromStdString(texto)); };
    // Returns false so that a handler can report the error, set the state and leave in one
    // statement.
    const auto falhou = [&](const std::string& texto) {
        linha(texto);
        marcaStatus(-1, "Falhou");
        return false;
    };
    try {
        // Refused before any output is opened; the row keeps its mark.
        if (sPorta == "GENERIC") {
            ui::showError("Porta inválida! (" + sPorta + ")");
            marcaStatus(-1, "Falhou");
            return false;
        }
        std::unique_ptr<SaidaGrf> saida;
        // This inner handler covers only the opening of the output. Later errors, from the query,
        // the write or the close, reach the outer handler, which shows their own text.
        try {
            saida = std::make_unique<SaidaGrf>(sPorta);
        } catch (const std::exception&) {
            return falhou("FALHA: Acesso Negado. Arquivo " + nome);
        }
        // The same query serves each file, so it is closed before the new ID is set.
        Q_ArqGRF.close();
        Q_ArqGRF.paramByName("ID_ARQUIVOS_GRF").value = id;
        Q_ArqGRF.open();
        const std::string conteudo =
            Q_ArqGRF.isEmpty() ? std::string() : bytesDoValor(Q_ArqGRF.fieldByName("ARQUIVO").value());
        Q_ArqGRF.close();
        saida->write(QByteArray::fromStdString(conteudo));
        saida->close();
        linha("SUCESSO: Arquivo " + nome + " OK!");
        marcaStatus(0, "Enviado com sucesso!");
    } catch (const std::exception& e) {
        return falhou(std::string("FALHA: ") + e.what() + ". Arquivo " + nome);
    }

    // The upload log commits only itself (a savepoint inside a caller's transaction). The file
    // is on the printer by now: a failed log keeps it sent and unmarked, and says so.
    try {
        auto sessao = db::Session::byAlias(U_KOVRA::kDataBase);
        auto transacao = sessao->startTransaction();
        db::Query q(sessao);
        q.setSql({"INSERT INTO kovra_pcp.arquivos_grf_impressao",
                  "  (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo, data_impressao,",
                  "   usuario_impressao, estacao_trabalho, porta_impressao)",
                  "VALUES (kovra_pcp.sq_arquivos_grf_impressao.NEXTVAL, :id_arquivos_grf, :descricao_pacote,",
                  "   :nome_arquivo, sysdate, trim(user), :estacao_trabalho, :porta_impressao)"});
        q.paramByName("id_arquivos_grf").value = id;
        q.paramByName("descricao_pacote").setAsString(Q_GrfItem.fieldByName("DESCRICAO_PACOTE").asString());
        q.paramByName("nome_arquivo").setAsString(nome);
        q.paramByName("estacao_trabalho").setAsString(U_KOVRA::RetornaNomeEstacao());
        q.paramByName("porta_impressao").setAsString(sPorta);
        q.execSql();
        transacao.commit();
    } catch (const std::exception& e) {
        linha(std::string("FALHA: ") + e.what() + ". Arquivo " + nome);
        // Counts as a failure in the final message although the row already shows as sent; being
        // unmarked, it is not sent again by the next click.
        return false;
    }
    return true;
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick()
{
    Memo1->clear();
    bool algumMarcado = false;
    if (Q_GrfItem.active()) {
        Q_GrfItem.first();
        // Stops at the first marked row. A closed list skips the search and ends in the same
        // warning as a list without marks.
        while (!Q_GrfItem.eof() && !algumMarcado) {
            algumMarcado = Q_GrfItem.fieldByName("SELECIONADO").asInteger() == 1;
            Q_GrfItem.next();
        }
    }
    if (!algumMarcado) {
        ui::showWarning("É Necessário selecionar ao menos um arquivo!");
        // Leaves the click after the warning, before anything is sent.
        throw SilentAbort();
    }
    int falhas = 0;
    // The search above moved the cursor, so the sending pass has to start again from the first
    // row.
    Q_GrfItem.first();
    while (!Q_GrfItem.eof()) {
        // The mark is tested first, so unmarked rows are never sent. With three marked files of
        // which the second fails to send, falhas ends at 1, the first and third are unmarked, and
        // the next click sends only the second.
        if (Q_GrfItem.fieldByName("SELECIONADO").asInteger() == 1 && !enviaArquivo())
            ++falhas;
        Q_GrfItem.next();
    }
    Q_GrfItem.first();
    if (falhas > 0)
        ui::showWarning("Procedimento de Envio concluído com falhas, verifique e tente novamente!");
    else
        ui::showInformation("Procedimento de Envio concluído!");
}

} // namespace kovra::devices
