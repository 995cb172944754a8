// Routines of the certificate windows that every print procedure shares.
#include "printing/certificate_window.h"

#include "printing/print_routines.h"

namespace kovra::printing {

namespace {

std::string retiraQuebraLinha(const std::string& texto)
{
    // Only the first n characters are examined, n being the length of the trimmed text; every
    // caller passes a trimmed text, so in practice every break becomes a blank.
    auto u = textprint::toU32(texto);
    const std::size_t n = std::min(Comprimento(Apara(texto)), u.size());
    for (std::size_t i = 0; i < n; ++i)
        if (u[i] == U'\r' || u[i] == U'\n')
            u[i] = U' ';
    return textprint::toUtf8(u);
}

} // namespace

void TF_CertificadoInspecao::VerificaDiversos()
{
    const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
    const db::Field& consignatario = Q_Relatorio.fieldByName("CONSIGNATARIO");
    const db::Field& destino = Q_Relatorio.fieldByName("DESTINO");
    VerificaDiversos(metodo, consignatario, destino);
}

void TF_CertificadoInspecao::VerificaDiversos(const db::Value& metodo, const db::Field& consignatario,
                                              const db::Field& destino)
{
    if (metodo.isText() && std::get<std::string>(metodo.storage()) == "METODO_C") {
        vConsignatarioReferencia = vPrimeiroConsignatario;
        vDestinoReferencia = vPrimeiroDestino;
    }
    vConsignatarioAtual = consignatario.asString();
    vDestinoAtual = destino.asString();
    if (vDiversosVerificado)
        return;
    vDiversos = vConsignatarioReferencia != vConsignatarioAtual && vDestinoReferencia != vDestinoAtual &&
                vQuantidadeRegistros > 1;
    vDiversosVerificado = true;
}

std::string TF_CertificadoInspecao::RetiraQuebraLinha(const std::string& texto) const
{
    return retiraQuebraLinha(texto);
}

std::string TF_CertificadoInspecaoAvulsa::RetiraQuebraLinha(const std::string& texto) const
{
    return retiraQuebraLinha(texto);
}

} // namespace kovra::printing
