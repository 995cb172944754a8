#pragma once
// The host's side of certificate and guide printing: its statements for the certificate window's
// datasets, the preparation of the window for one document, and the database side of the
// shipped-lot marking block that the print procedures send.
#include "printing/certificate_window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::sqlite {
class RoutineRegistry;
}

namespace kovra::host {

// The report query: one row per order and product of the invoices of the orders listed under
// key 0 of KOVRA.CLAUSULA_IN, with the document-level columns repeated on every row.
std::vector<std::string> relatorioSql();

struct DocumentoCertificado {
    std::vector<std::int64_t> pedidos; // orders to print
    std::int32_t numeroDocumento = 0;
    bool guia = false; // transit guide (document kind "G") or certificate
    int relatorio = 1; // the report the procedure writes: 1 RDprint1, 2 RDprint2
};

// How the host prints through one print export: the window the export takes, the report the
// procedure writes and the page the host opens it with, and the document kind.
struct PerfilImpressao {
    const char* exportacao;
    bool avulsa;   // TF_CertificadoInspecaoAvulsa instead of TF_CertificadoInspecao
    int relatorio; // 1 RDprint1, 2 RDprint2
    int linhas, colunas;
    textprint::Lpp lpp;
    textprint::Fonte fonte;
    bool guia; // transit guide (kind "G") or certificate ("C")
};

// One row per print export of the library's interface, in its order.
const std::vector<PerfilImpressao>& perfisImpressao();
// The row of an export (exact name); nullptr when the host has none.
const PerfilImpressao* perfilImpressao(const std::string& exportacao);
// Before each document: the report the profile names gets the profile's page, the other one its
// design, so that a format a procedure set for the previous document never reaches this one.
void aplicaPerfil(TF_CertificadoInspecao& f, const PerfilImpressao& perfil);

// One "NAME=VALUE" setting of a window member, checked: the returned function sets it on a
// window. OperatorError naming the member (or the value) when either is not one the host knows.
std::function<void(TF_CertificadoInspecao&)> leAjusteJanela(const std::string& nomeValor);
// The members leAjusteJanela accepts, for the command's help.
std::vector<std::string> membrosAjustaveis();

// The host's certificate window: the window with the host's own control settings (Memo1 wraps
// at 72 characters, as the window shows it).
void configuraJanelaHost(TF_CertificadoInspecao& f);

// Fills key 0 with the orders, opens the window's datasets on them, sets the reference consignee
// and destination, the record count and the document number, and opens the report on RDprint1.
// The host's statements and datasets run on the host's own session, not on the library's alias,
// so they still open after the library's LibExit. The caller holds the transaction.
// OperatorError when the orders are missing or of several companies.
void preparaJanela(TF_CertificadoInspecao& f, const DocumentoCertificado& doc,
                   const std::shared_ptr<db::Session>& session);

// What the host fills in the window's edits from a shipment, for an operator to see and change
// before printing: the invoices' series and the seal time ("hh:mm:ss", the shipping list's
// departure; empty when it has none). Reads in a transaction of its own that it undoes.
struct EdicoesDoEmbarque {
    std::string serie;
    std::string horaLacre;
};
EdicoesDoEmbarque edicoesDoEmbarque(const std::vector<std::int64_t>& pedidos,
                                    const std::shared_ptr<db::Session>& session);

// The stand-alone window for the orders, standing in for what its operator types: the items
// (KOVRA_VEN.TEMP_CERTIFICADO_AVULSA, this session's own table) from the orders' invoice lines,
// the company's city, and the edits from the shipment over the window's defaults; opens the
// report on RDprint1. The caller holds the transaction.
void preparaJanelaAvulsa(TF_CertificadoInspecaoAvulsa& f, const DocumentoCertificado& doc,
                         const std::shared_ptr<db::Session>& session);
// The profile's page on the stand-alone window's RDprint1.
void aplicaPerfil(TF_CertificadoInspecaoAvulsa& f, const PerfilImpressao& perfil);
// One "NAME=VALUE" setting of a stand-alone window member (Edit2 .. Edit15, Memo1), checked.
std::function<void(TF_CertificadoInspecaoAvulsa&)> leAjusteJanelaAvulsa(const std::string& nomeValor);

// Registers the database side of the lot-marking blocks (per order and product, and for the
// whole order list), unless the registry already has them.
void registraBlocosMarcacaoLotes(sqlite::RoutineRegistry& registry);
// The same for the plant a connection opens: the embedded plant's registry, or the server session
// (the blocks run there as the plant's functions KOVRA_PCP.BLOCO_MARCA_LOTES_*).
void registraBlocosMarcacaoLotes(db::Connection& connection);

} // namespace kovra::host
