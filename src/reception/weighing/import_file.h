#pragma once
// The files an operator imports into a reception (the storage warehouse's return file): how large
// one may be, and what each refusal of the file says. A file is refused before anything is received.
#include "platform/system/bounded_file.h"

#include <cstdint>
#include <string>

namespace kovra::reception {

struct LimiteImportacao {
    // Above any real return file (a line per box); a larger one is refused unread.
    std::uint64_t bytes = 16ull * 1024 * 1024;

    // The deployment setting KOVRA_IMPORT_MAX_MB (MiB, 1..4096; 16 when absent). An unreadable
    // value raises OperatorError naming the setting.
    static constexpr const char* kTamanhoMaximo = "KOVRA_IMPORT_MAX_MB";
    static LimiteImportacao fromEnvironment();
};

// The operator's message for a refused file (empty for FileRefusal::None); a line that is too long
// is a line of the wrong length, said as the file's line check says it.
std::string MensagemArquivoRecusado(const sys::BoundedTextFile& arquivo, const std::string& caminho, int tamanhoLinha);

} // namespace kovra::reception
