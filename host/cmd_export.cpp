// kovra-host export DB --sql SELECT (--xlsx F | --pdf F): the rows of any SELECT, run read-only,
// exported as a print window exports them: a spreadsheet, or the listing as a PDF file. The
// questions on the way are answered "No" (no overwriting, no opening of the spreadsheet): a file
// that exists is never written over, whichever the format.
#include "command_options.h"
#include "commands.h"
#include "listing_support.h"

#include "forms/C_Print_Form5.h"

#include <QApplication>

#include <filesystem>
#include <iostream>

namespace {

// Messages on standard error; a question is answered with its last button ("No"). The export
// window tells a failure in an information box ("Erro ao Gerar Arquivo!") and an existing file in
// a question: both fail the command, since nothing was written.
class Respostas : public kovra::ui::DialogService {
public:
    int message(const kovra::ui::Message& m) override
    {
        std::cerr << (m.caption.empty() ? kovra::ui::standardCaption(m.type) : m.caption) << ": " << m.text << "\n";
        if (m.type == kovra::ui::MsgType::Error || m.text.rfind("Erro ao Gerar Arquivo!", 0) == 0 ||
            m.text.rfind("O Arquivo informado já existe.", 0) == 0)
            failed = true;
        return m.buttons.empty() ? kovra::ui::mrOk : m.buttons.back();
    }
    std::optional<std::string> input(const kovra::ui::InputRequest&) override { return std::nullopt; }
    bool failed = false;
};

const std::vector<kovra::host::OptionSpec> kOptions{
    {"--sql", "SELECT", "the query, run read-only", true},
    {"--xlsx", "F", "write a spreadsheet (sheets \"Relatório\" and \"Sheet2\") to F, or --pdf"},
    {"--pdf", "F", "write the listing as PDF to F"},
};

int run(const std::vector<std::string>& args)
{
    const kovra::host::Options o = kovra::host::parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--sql") || o.has("--xlsx") == o.has("--pdf"))
        throw kovra::host::UsageError("give the database DB, --sql and one of --xlsx, --pdf");
    const auto app = kovra::host::aplicacaoSemTela();
    auto respostas = std::make_unique<Respostas>();
    Respostas* r = respostas.get();
    auto anterior = kovra::ui::setDialogService(std::move(respostas));
    int rc = 0;
    try {
        auto session = kovra::host::openDataBase(o.positional[0]);
        auto grade = kovra::host::abreConsulta(session, o.value("--sql"), {});
        kovra::forms::TF_Print_Form5 janela;
        if (o.has("--xlsx")) {
            // The window's spreadsheet export writes over a file; the command asks first, as the
            // PDF export does, and its answer is No.
            const std::string destino = o.value("--xlsx");
            if (!std::filesystem::exists(std::filesystem::symlink_status(destino)) ||
                kovra::ui::ask("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?",
                               {kovra::ui::mrYes, kovra::ui::mrNo}, kovra::ui::MsgType::Warning) == kovra::ui::mrYes)
                janela.exportar_excel2(*grade.query, destino);
        } else {
            kovra::forms::TF_Listagem5 listagem;
            listagem.CriaRelatorio(*grade.grid);
            listagem.QRLabel1().text = QStringLiteral("Exportação");
            listagem.Report.title = QStringLiteral("Exportação");
            janela.exportar_pdf(listagem.Report, o.value("--pdf"));
        }
        grade = {};
        session->close();
        if (r->failed) {
            std::cerr << "kovra-host export: nothing was written\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "kovra-host export: " << e.what() << "\n";
        rc = 1;
    }
    kovra::ui::setDialogService(std::move(anterior));
    return rc;
}

kovra::host::Command command{"export", "DB", "rows to a spreadsheet or PDF, as the print windows export", kOptions,
                             &run};

} // namespace
