/*
 * Keeps the chosen printer port in a small station file and offers the window that edits it.
 * FormShow fills the box from LePortaImpressao, and b_OKClick hands the typed or chosen text to
 * GravaPortaImpressao before closing. Reader and writer share one line layout, so a change to the
 * prefix in one must be matched in the other.
 */
#include "devices/grf/U_PortaImpressao.h"

#include "common/Rotinas.h"
#include "devices/labels/label_file_output.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QFile>
#include <QFormLayout>
#include <QSaveFile>

namespace kovra::devices {

namespace {

// Cuts spaces and control characters from both ends. The cast to unsigned matters: where char is
// signed, the bytes of accented letters would be negative and would be cut as blanks.
std::string apara(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

} // namespace

// The two parts are joined as they are, so the folder text has to bring its own final separator.
std::string ArquivoPortaImpressao() { return RetornaPastaEstacao() + kArquivoPortaImpressao; }

std::optional<std::string> LePortaImpressao()
{
    QFile f(QString::fromStdString(ArquivoPortaImpressao()));
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw OperatorError("Não foi possível ler o arquivo \"" + f.fileName().toStdString() +
                            "\": " + f.errorString().toStdString());
    std::string linha = f.readLine().toStdString();
    if (const auto fim = linha.find_first_of("\r\n"); fim != std::string::npos)
        linha.resize(fim);
    // Converted before the prefix is skipped, so that the 7 below counts characters of properly
    // decoded text.
    linha = Cp1252ParaUtf8(linha);
    const QString texto = QString::fromStdString(linha);
    // "[PORTA] LPT1" loses its first 7 characters, leaving " LPT1", and trimming gives "LPT1". The
    // prefix itself is not checked. A line of 7 characters or fewer gives an empty port, which
    // differs from the missing result of an absent file.
    return apara(texto.size() > 7 ? texto.mid(7).toStdString() : std::string());
}

void GravaPortaImpressao(const std::string& porta)
{
    const QString caminho = QString::fromStdString(ArquivoPortaImpressao());
    QFile::remove(caminho);
    QSaveFile f(caminho);
    const std::string linha = Utf8ParaCp1252("[PORTA] " + porta);
    // A short write counts as a failure like a failed open; QSaveFile puts the content under its
    // final name only at commit.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(linha.data(), static_cast<qint64>(linha.size())) != static_cast<qint64>(linha.size()) || !f.commit())
        throw OperatorError("Não foi possível gravar o arquivo \"" + caminho.toStdString() +
                            "\": " + f.errorString().toStdString());
}

TF_PortaImpressao::TF_PortaImpressao(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName("F_PortaImpressao");
    setWindowTitle(QStringLiteral("Porta Impressão"));
    b_OK = AddButton("b_OK", "&OK", QStringLiteral("Confirma a Porta de Impressão"));
    ComboBox1 = new QComboBox(ClientArea);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    for (const char* p : {"PRN", "TSPRN", "GENERIC", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"})
        ComboBox1->addItem(QString::fromLatin1(p));
    // Adding items to an empty combo box selects the first one. Clearing the index and the text
    // makes the window start blank, so OK cannot store PRN without a choice.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText({});
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta"), ComboBox1);
    ClientLayout->addLayout(form);
    ui::connectGuarded(b_OK, &QToolButton::clicked, this, [this](bool) { b_OKClick(); });
}

void TF_PortaImpressao::FormShow()
{
    TF_Single_Form5::FormShow();
    if (const auto porta = LePortaImpressao())
        ComboBox1->setEditText(QString::fromStdString(*porta));
}

void TF_PortaImpressao::b_OKClick()
{
    const std::string porta = ComboBox1->currentText().toStdString();
    if (porta.empty()) {
        ui::showError("A porta de impressão não foi selecionada!");
        throw SilentAbort();
    }
    // Throws when the file cannot be written, and then the window stays open with the text still
    // in the box.
    GravaPortaImpressao(porta);
    close();
}

} // namespace kovra::devices
