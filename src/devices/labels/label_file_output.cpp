/*
 * Sends a label work file to a port or to a print queue, reporting failures through the message
 * sink and the return value. The port function reads the whole file through leArquivo, flattens it
 * with juntaLinhas and then takes one of three routes chosen by the port name: two of them carry
 * UTF-8, while a port opened from the station map gets the file's own Windows-1252 bytes. The
 * spool function shares none of those steps and queues the bytes exactly as stored. Both
 * converters rely on kAltos, and nothing is remembered between calls.
 */
#include "devices/labels/label_file_output.h"

#include "common/RotinasPeriferico.h"
#include "devices/labels/U_EtiquetaZPL.h"
#include "platform/devices/current_printer.h"
#include "platform/devices/port_writer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>

namespace kovra::devices {

namespace {

// Code points of the bytes 0x80 to 0x9F, indexed by byte minus 0x80. An entry equal to its own
// byte, such as 0x81, stands for a byte with no character of its own, and Utf8ParaCp1252 refuses
// to match it.
constexpr char16_t kAltos[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Lines of a text file joined with no separator (CR LF, LF or a lone CR end a line).
std::string juntaLinhas(const QByteArray& dados)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(dados.size()));
    for (char c : dados)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

enum class Leitura { Ok, Acesso, Leitura };

// On any result but Ok the caller must ignore dados, which may hold part of the file.
Leitura leArquivo(const std::string& arquivo, QByteArray& dados)
{
    const QFileInfo info(QString::fromStdString(arquivo));
    // A folder passes the existence test in ImprimeArquivoPorta but stops here.
    if (!info.isFile())
        return Leitura::Acesso;
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return Leitura::Leitura;
    dados = f.readAll();
    // readAll returns whatever it managed to read, so the length is compared with the file size as
    // well as the error state; half a label must not be printed.
    if (f.error() != QFileDevice::NoError || dados.size() != f.size())
        return Leitura::Leitura;
    return Leitura::Ok;
}

std::string codigo(int c) { return std::to_string(c); }

} // namespace

std::string Cp1252ParaUtf8(const std::string& bytes)
{
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()));
    // The byte is taken as unsigned so that 0x80 and above stay positive in the range test and in
    // the table index. Bytes outside 0x80 to 0x9F equal their code point.
    for (unsigned char c : bytes)
        s.append(c >= 0x80 && c < 0xA0 ? QChar(kAltos[c - 0x80]) : QChar(c));
    return s.toStdString();
}

std::string Utf8ParaCp1252(const std::string& texto)
{
    std::string out;
    // Whole code points are walked, so a character beyond the 16-bit range becomes one "?" and not
    // two.
    for (char32_t cp : QString::fromStdString(texto).toUcs4()) {
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char c = '?';
        // U+0192 sits at index 3 and becomes byte 0x83. U+0081 equals entry 1 but fails the second
        // test, so it ends as "?".
        for (int k = 0; k < 32; ++k)
            if (kAltos[k] == cp && (kAltos[k] < 0x80 || kAltos[k] > 0x9F)) {
                c = static_cast<char>(0x80 + k);
                break;
            }
        out.push_back(c);
    }
    return out;
}

bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const TMensagemEtiqueta& mensagem)
{
    if (!QFileInfo::exists(QString::fromStdString(arquivo)))
        return true;

    QByteArray dados;
    switch (leArquivo(arquivo, dados)) {
    case Leitura::Ok:
        break;
    case Leitura::Acesso:
        mensagem("Problemas ao acessar o arquivo de impressão \"" + arquivo + "\"!", 20);
        return true;
    case Leitura::Leitura:
        mensagem("Problemas ao ler o arquivo de impressão \"" + arquivo + "\"!", 20);
        return true;
    }
    const std::string texto = juntaLinhas(dados);
    // An empty file, or one made only of line breaks, sends nothing and counts as success.
    if (texto.empty())
        return false;

    // This name is matched in any letter case, unlike TSPRN and PRN below, and its text goes out
    // without a closing CR LF.
    if (equalsIgnoreCase(porta, "GENERIC")) {
        try {
            EnviaTextoSpoolRaw(porta, Cp1252ParaUtf8(texto));
        } catch (const std::exception& e) {
            mensagem(e.what(), 20);
            return true;
        }
        return false;
    }

    bool erro = false;
    try {
        const StationPorts mapa = MapaPortasEstacao();
        if (porta == "TSPRN" || porta == "PRN") {
            const auto spooler = stationSpooler(mapa);
            const std::string impressora = CurrentPrinter::name(*spooler);
            std::unique_ptr<SpoolJob> job;
            try {
                // Creating the job and starting its document share one message, since to the
                // operator both mean the printer could not be opened.
                job = spooler->createJob(impressora, kNomeDocumentoSpool);
                job->startDocument(kNomeDocumentoSpool, kFormatoTexto);
            } catch (const SpoolError&) {
                mensagem("Problemas ao abrir a porta " + porta + " da impressora !", 20);
                return true;
            }
            try {
                job->write(QByteArray::fromStdString(Cp1252ParaUtf8(texto) + "\r\n"));
            } catch (const SpoolError&) {
                mensagem("Problemas ao enviar dados para a impressora !", 20);
                return true; // the unfinished job is cancelled
            }
            try {
                job->finish();
            } catch (const SpoolError&) {
                mensagem("Problemas ao fechar a conexão com a impressora !", 20);
                return true;
            }
            return false;
        }

        // The lambda lets a failed open show its own message while saida still lives on for the
        // write and the close.
        PortFile saida = [&] {
            try {
                return PortFile::open(mapa, porta);
            } catch (const PortError&) {
                mensagem("Problemas ao abrir a porta " + porta + " da impressora !", 20);
                // Rethrowing skips the write and reaches the outer PortError handler, which
                // returns without a second message.
                throw;
            }
        }();
        try {
            saida.write(QByteArray::fromStdString(texto + "\r\n"));
        } catch (const PortError&) {
            mensagem("Problemas ao enviar dados para a impressora !", 20);
            erro = true;
        }
        // The close is tried even after a failed write, so one call can show both messages; erro
        // keeps either failure.
        try {
            saida.close();
        } catch (const PortError&) {
            mensagem("Problemas ao fechar a conexão com a impressora !", 20);
            erro = true;
        }
    } catch (const PortError&) {
        return true; // the open message was shown
    } catch (const std::exception&) {
        mensagem("Problemas ao abrir conexão com a porta " + porta + " da impressora !", 20);
        return true;
    }
    return erro;
}

int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const TMensagemEtiqueta& mensagem)
{
    // Zero means success to the caller, so a failure whose code is 0 is returned as -1.
    const auto falha = [](int c) { return c != 0 ? c : -1; };
    std::unique_ptr<Spooler> spooler;
    std::string nome;
    try {
        spooler = stationSpooler(MapaPortasEstacao());
        nome = impressora.empty() ? CurrentPrinter::name(*spooler) : impressora;
        spooler->checkPrinter(nome);
    } catch (const std::exception& e) {
        mensagem("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use impressão "
                 "diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!",
                 9);
        // Only SpoolError carries a code; another exception from the printer lookup is reported as
        // ENOENT.
        const auto* s = dynamic_cast<const SpoolError*>(&e);
        return falha(s ? s->code() : ENOENT);
    }

    std::unique_ptr<SpoolJob> job;
    try {
        job = spooler->createJob(nome, kNomeDocumentoSpool);
    } catch (const SpoolError& e) {
        mensagem("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => " +
                     codigo(e.code()),
                 9);
        return falha(e.code());
    }

    try {
        QByteArray dados;
        QFile f(QString::fromStdString(arquivo));
        // File errors are thrown as SpoolError so that they share the transfer message and code
        // path below.
        if (!f.open(QIODevice::ReadOnly))
            throw SpoolError(SpoolError::Stage::Write, ENOENT, f.errorString().toStdString());
        dados = f.readAll();
        if (f.error() != QFileDevice::NoError || dados.size() != f.size())
            throw SpoolError(SpoolError::Stage::Write, EIO, f.errorString().toStdString());
        // The document starts only after the file was read whole, so an unreadable file never
        // begins one.
        job->startDocument(kNomeDocumentoSpool, kFormatoRaw);
        job->write(dados);
    } catch (const SpoolError& e) {
        mensagem("Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico do Erro => " +
                     codigo(e.code()),
                 9);
        return falha(e.code());
    }

    try {
        job->finish();
    } catch (const SpoolError& e) {
        mensagem("Problemas ao escalonar impressão na fila de Impressão!\r\rCódigo Técnico do Erro => " +
                     codigo(e.code()),
                 9);
        return falha(e.code());
    }
    return 0;
}

} // namespace kovra::devices
