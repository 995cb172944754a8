/*
 * Runs the report windows' two main actions and the exports they share. A click on either button
 * goes through CliqueGuardado, which first finishes the field being edited and then calls the
 * stored handler; by default that handler leads to the virtual B_VisualizaClick or B_ImprimeClick
 * of the derived window. The export methods take the query or report and the target path from
 * their caller and tell the user the result. exportar_relatorio hands the choice of format and
 * path to a dialog, which calls back into exportar_pdf or exportar_excel2 on a print window of its
 * own.
 */
#include "forms/C_Print_Form5.h"

#include "forms/C_Preview.h"
#include "forms/C_RelatorioExportar.h"
#include "forms/spreadsheet.h"
#include "platform/db/errors.h"
#include "platform/report/render.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPrinter>
#include <QUrl>

namespace kovra::forms {

namespace {

constexpr const char* kSucesso = "Relatório exportado com sucesso";

// True means the caller may write. A path where nothing exists yet returns true without a
// question, and any answer other than Yes returns false.
bool perguntaSobrescreve(const std::string& caminho)
{
    if (!QFileInfo::exists(QString::fromStdString(caminho)))
        return true;
    return ui::ask("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?", {ui::mrYes, ui::mrNo},
                   ui::MsgType::Warning) == ui::mrYes;
}

} // namespace

// Returns a reference to one static function, so assigning to it changes how files are opened for
// all report windows in the process, not just for one.
std::function<bool(const QString&)>& TF_Print_Form5::AbreArquivo()
{
    static std::function<bool(const QString&)> abre = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return abre;
}

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    B_Visualiza = AddButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                            QString::fromUtf8("Exibir o relatório em vídeo"));
    B_Imprime =
        AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QString::fromUtf8("Imprimir o relatório"));
    B_Exportar = AddButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"));
    // B_Exportar and B_Envia start hidden and get no click handler here, so a window that shows
    // one of them has to connect it as well.
    B_Exportar->hide();
    B_Envia = AddButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Envia->hide();
    B_Sair = AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    AddSeparator(QStringLiteral("Divisor1"));
    ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this,
                       [this](bool) { CliqueGuardado(EventoVisualizaFilho, B_Visualiza); });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this,
                       [this](bool) { CliqueGuardado(EventoImprimeFilho, B_Imprime); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
    FormCreate();
}

TF_Print_Form5::~TF_Print_Form5() = default;

// Runs at the end of the constructor and fills only handlers that are still empty. The lambdas
// make their virtual call at click time, when the derived object is complete, so its overrides are
// reached although the lambdas are created in the base constructor.
void TF_Print_Form5::FormCreate()
{
    if (!EventoVisualizaFilho)
        EventoVisualizaFilho = [this](QObject*) { B_VisualizaClick(); };
    if (!EventoImprimeFilho)
        EventoImprimeFilho = [this](QObject*) { B_ImprimeClick(); };
    BotaoClicado_ = false;
}

void TF_Print_Form5::B_ConfiguraClick()
{
    QPrinter printer;
    QPrintDialog dialogo(&printer, this);
    ui::execModal(dialogo);
}

void TF_Print_Form5::CliqueGuardado(const std::function<void(QObject*)>& evento, QObject* sender)
{
    // Comes before the guard flag is set: if the field refuses its text, the exception leaves
    // here, no report runs on the old value and the buttons still work for the next click.
    ExecutaOnExit(this, false);
    if (BotaoClicado_)
        return;
    BotaoClicado_ = true;
    // The destructor clears the flag on return and also when the handler throws. Without it, one
    // failed report would leave both buttons ignoring clicks until the window is created again.
    struct Limpa {
        bool& flag;
        ~Limpa() { flag = false; }
    } limpa{BotaoClicado_};
    if (evento)
        evento(sender);
}

void TF_Print_Form5::Preview(QObject* /*sender*/, report::Report& Report)
{
    TF_Preview preview;
    preview.Execute(Report);
}

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const std::string& destino)
{
    // A failure in building or writing the spreadsheet is shown here and ends the method, so the
    // caller gets no exception and the offer to open the file appears only after a successful
    // write.
    try {
        Planilha planilha;
        planilha.AbaDados = "Relatório";
        planilha.AbaVazia = true;
        planilha.Tipada = true;
        GravaPlanilha(Q_Registro, planilha, destino);
    } catch (const std::exception& e) {
        ui::showInformation(
            std::string("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office "
                        "ou OpenOffice.\n") +
            e.what());
        return;
    }
    if (ui::ask("Exportação concluída! \r\nDeseja visualizar a planilha?", {ui::mrYes, ui::mrNo},
                ui::MsgType::Confirmation, ".:: Processo Concluído ::.") == ui::mrYes) {
        // The first test covers an opener that was set to empty, since calling an empty
        // std::function would throw. That case and an opener returning false lead to the same
        // warning.
        if (!AbreArquivo() || !AbreArquivo()(QString::fromStdString(destino)))
            ui::showWarning("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
                            "softwares estão instalado!",
                            ".:: Advertência ::.");
    }
}

void TF_Print_Form5::exportar_pdf(report::Report& relatorio, const std::string& destino)
{
    if (!perguntaSobrescreve(destino))
        return;
    // writePdf reports failure by its result and fills erro. Turning that into an exception
    // carries the path and cause to the caller and skips the success message.
    QString erro;
    if (!report::writePdf(relatorio.layout(), QString::fromStdString(destino), relatorio.title, &erro))
        throw OperatorError("Não foi possível gravar o arquivo " + destino + "\n" + erro.toStdString());
    ui::showInformation(kSucesso);
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const std::string& destino, int NumeroTotalColunas)
{
    if (!perguntaSobrescreve(destino))
        return;
    // Created after the overwrite question, so the wait cursor is not yet active while the user
    // answers.
    ui::WaitCursor espera;
    Planilha planilha;
    planilha.Colunas = NumeroTotalColunas;
    planilha.LarguraPeloTexto = true;
    GravaPlanilha(Q_Registro, planilha, destino);
    ui::showInformation(kSucesso);
}

void TF_Print_Form5::exportar_relatorio(db::Query& Q_Registro, report::Report& relatorio, int NumeroTotalColunas)
{
    // The dialog receives plain pointers to the caller's query and report. They need to stay alive
    // only until execModal returns, because the dialog is destroyed at the end of this method.
    TF_RelatorioExportar janela;
    janela.Q_Registro = &Q_Registro;
    janela.ppRelatorio = &relatorio;
    janela.NumeroTotalColunas = NumeroTotalColunas;
    ui::execModal(janela);
}

} // namespace kovra::forms
