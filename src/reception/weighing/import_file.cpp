/*
 * Reads the size limit for imported files from the environment and words the operator's message
 * for a file that the bounded reader refused. The too-large message takes the limit back from the
 * reader, so it states the limit that was applied.
 */
#include "reception/weighing/import_file.h"

#include "platform/db/errors.h"

#include <QString>

#include <cstdlib>

namespace kovra::reception {

LimiteImportacao LimiteImportacao::fromEnvironment()
{
    LimiteImportacao l;
    if (const char* v = std::getenv(kTamanhoMaximo); v && *v) {
        bool ok = false;
        // The whole trimmed text must be a number: " 32 " gives 32, while "32MB" clears ok and is
        // refused rather than replaced by the default.
        const int mb = QString::fromUtf8(v).trimmed().toInt(&ok);
        if (!ok || mb < 1 || mb > 4096)
            throw OperatorError(std::string("O tamanho máximo de arquivo de importação (") + kTamanhoMaximo +
                                ") deve ser um número de MiB entre 1 e 4096.");
        // The value is widened before multiplying, because 4096 MiB is 4294967296 bytes, more than
        // 32 bits hold.
        l.bytes = std::uint64_t(mb) * 1024 * 1024;
    }
    return l;
}

std::string MensagemArquivoRecusado(const sys::BoundedTextFile& arquivo, const std::string& caminho, int tamanhoLinha)
{
    switch (arquivo.refusal()) {
    case sys::FileRefusal::None:
        return {};
    case sys::FileRefusal::Missing:
        return "Arquivo Inexistente !";
    case sys::FileRefusal::NotRegular:
        return "O arquivo " + caminho +
               " não é um arquivo comum (é uma pasta, um dispositivo ou um FIFO) e não pode ser importado.";
    case sys::FileRefusal::Unreadable:
        return "O arquivo " + caminho + " não pôde ser lido: " + arquivo.errorText() + ".";
    case sys::FileRefusal::TooLarge:
        return "O arquivo " + caminho + " é grande demais para ser importado: o limite é de " +
               std::to_string(arquivo.limits().maxBytes / (std::uint64_t{1024} * 1024)) + " MiB (" +
               LimiteImportacao::kTamanhoMaximo + "). Nada foi importado.";
    case sys::FileRefusal::LineTooLong:
        return "ATENÇÃO! A Linha " + std::to_string(arquivo.lineNumber()) + " não possui " +
               std::to_string(tamanhoLinha) + " caracteres.";
    }
    return {};
}

} // namespace kovra::reception
