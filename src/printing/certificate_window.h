#pragma once
// The host's certificate windows as the print procedures see them: one declaration shared by the
// host (which creates the window, opens its datasets and its report, and calls a print export
// with it) and the extension library (whose print procedures read the datasets and edits and
// write the form into the report).
//
// Plain C++: the datasets are the data layer's queries, the controls are plain values, the
// reports are text-page components. The host links no code of the library, so everything the
// host touches is inline here; the window routines the procedures share (VerificaDiversos,
// RetiraQuebraLinha, the data blocks ImprimeRodape...) are defined in the library.
#include "platform/db/query.h"
#include "platform/textprint/textreport.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kovra::printing {

// A single-line edit.
struct Edit {
    std::string Text;
};

// A check box.
struct CheckBox {
    bool Checked = false;
};

// A radio group; ItemIndex -1 when nothing is chosen.
struct RadioGroup {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};

// A date edit: the date as a day number since 1899-12-30; 0 or less when empty.
struct DateEdit {
    double Date = 0.0;
};

// A time edit: the time of day as a fraction of a day; 0 when not set.
struct TimeEdit {
    double Time = 0.0;
};

// The numeric edit of the copies field: its text, parsed with the decimal comma.
struct NumEdit {
    std::string Name;
    std::string Text;
    int Decimals = 0;
    // The number the text holds; 0 when the text equals the control's name or holds no number.
    double Value() const
    {
        if (Text == Name)
            return 0.0;
        std::string s;
        for (char c : Text) {
            if (c == '.')
                continue; // thousands separator
            s.push_back(c == ',' ? '.' : c);
        }
        try {
            std::size_t used = 0;
            const double v = std::stod(s, &used);
            return std::isfinite(v) ? v : 0.0;
        } catch (...) {
            return 0.0;
        }
    }
};

// A memo with word wrap: the text as typed (line breaks kept) and the width, in characters, at
// which the control wraps it into lines. A width of 0 means no wrapping.
struct Memo {
    std::string Text;
    int WrapWidth = 0;

    // The lines as the control shows them: the text split at its line breaks ("\r\n", "\n" or
    // "\r"), each paragraph wrapped at WrapWidth characters, breaking after a blank where one
    // lies within the width, otherwise inside the word.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        std::vector<std::string> paragraphs;
        std::string cur;
        for (std::size_t i = 0; i < Text.size(); ++i) {
            const char c = Text[i];
            if (c == '\r' || c == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
                if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                    ++i;
            } else {
                cur.push_back(c);
            }
        }
        if (!cur.empty())
            paragraphs.push_back(cur); // a final line break opens no further line
        for (const auto& p : paragraphs) {
            if (WrapWidth <= 0) {
                out.push_back(p);
                continue;
            }
            // Work on code points so that accented letters count as one character.
            std::u32string rest = textprint::toU32(p);
            if (rest.empty()) {
                out.push_back(std::string());
                continue;
            }
            const std::size_t w = static_cast<std::size_t>(WrapWidth);
            while (rest.size() > w) {
                std::size_t cut = std::u32string::npos;
                for (std::size_t k = w; k > 0; --k)
                    if (rest[k] == U' ') {
                        cut = k;
                        break;
                    }
                if (cut == std::u32string::npos || cut == 0) {
                    out.push_back(textprint::toUtf8(rest.substr(0, w)));
                    rest.erase(0, w);
                } else {
                    out.push_back(textprint::toUtf8(rest.substr(0, cut)));
                    std::size_t next = cut;
                    while (next < rest.size() && rest[next] == U' ')
                        ++next;
                    rest.erase(0, next);
                }
            }
            if (!rest.empty())
                out.push_back(textprint::toUtf8(rest));
        }
        return out;
    }
};

// The selected rows of a multi-select grid, as bookmarks of its dataset.
struct DBGrid {
    std::vector<db::Bookmark> SelectedRows;
};

// Sets a report up for the windows' text forms: lines, columns, lines per inch and pitch, in the
// monospaced font the pages are written in.
inline void ConfiguraFormulario(textprint::TextReport& r, int linhas, int colunas, textprint::Fonte pitch)
{
    r.TamanhoQteLinhas = linhas;
    r.TamanhoQteColunas = colunas;
    r.TamanhoQteLPP = textprint::Lpp::Seis;
    r.FonteTamanhoPadrao = pitch;
    r.FonteNome = "DejaVu Sans Mono";
}

// The certificate window (form "F_CertificadoInspecao", caption "Certificado de Inspeção").
// Members in the order the window declares them.
class TF_CertificadoInspecao {
public:
    TF_CertificadoInspecao()
    {
        ConfiguraFormulario(RDprint1, 44, 136, textprint::Fonte::S17cpp);
        ConfiguraFormulario(RDprint2, 50, 92, textprint::Fonte::S10cpp);
        AdrockRadioGroup1.Items = {"Guia de Trânsito", "Certificado Sanitário", "Certificado Adicional"};
        AdrockRadioGroup1.ItemIndex = 1;
        edVias.Name = "edVias";
    }
    TF_CertificadoInspecao(const TF_CertificadoInspecao&) = delete;
    TF_CertificadoInspecao& operator=(const TF_CertificadoInspecao&) = delete;

    // Components.
    db::Query Q_Empresa;                // CIDADE, NOME_EMPRESA of the chosen company
    textprint::TextReport RDprint1;     // 44 lines, 136 columns, 6 lpi, 17 cpi
    db::Query Q_Relatorio;              // one row per printed item
    DBGrid DBGrid2;                     // selected rows of Q_Pedidos
    db::Query Q_Pedidos;                // SEQUENCIAL_PEDIDO, OBSERVACAO_CERTIFICADO
    db::Query Q_Verifica_Imprime_Dados; // IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA
    db::Query Q_SIF;                    // SIF of the orders in the order list
    textprint::TextReport RDprint2;     // 50 lines, 92 columns, 6 lpi, 10 cpi
    RadioGroup AdrockRadioGroup1;       // 0 guide, 1 sanitary certificate, 2 additional certificate
    Edit edSerie{"0"};
    Edit edGrau2{"GRAUS"};
    NumEdit edVias;
    Edit edGrau1{"0"};
    Edit edit_notas;
    Edit edit_consignatario;
    Edit edit_destino;
    CheckBox CheckBox1{true};     // "Imprime Data de Validade"
    TimeEdit AdrockDateTimeEdit3; // seal time
    Edit edtPontoEmbarque;
    Edit edtMarca;
    Edit edtEstabelecimentoOrigem;
    Edit edtRemetente;
    Edit edtEmbarcador;
    CheckBox CheckBox2; // "Com Desdobramento de Transferência"
    Edit EdtSIF;
    Memo DBMemo1;    // OBSERVACAO_CERTIFICADO of the current order
    Memo Memo1;      // "Observações Corpo"
    Edit edObsGeral; // "Observação Geral"
    Edit edit_embarcador;
    Edit edit_remetente;
    DateEdit edit_data_emissao;

    // Public fields.
    std::int32_t vColuna = 0;
    bool vDiversos = false;
    bool vDiversosVerificado = false;
    std::string vConsignatarioReferencia;
    std::string vConsignatarioAtual;
    std::string vDestinoReferencia;
    std::string vDestinoAtual;
    double vTotalQuantidade = 0.0;
    double vTotalPeso = 0.0;
    std::string vPrimeiroConsignatario;
    std::string vPrimeiroDestino;
    double vSomaQuantidade = 0.0;
    double vSomaPeso = 0.0;
    std::int32_t vNumeroDocumento = 0;
    std::int32_t vQuantidadeRegistros = 0;
    std::int32_t vLayoutAlternativo = 0;

    // Window routines shared by the print procedures (defined in the library).
    void VerificaDiversos();
    // The same with what it reads found beforehand: the billing-method setting
    // (CALCULO_FATURAMENTO) and the CONSIGNATARIO and DESTINO fields of Q_Relatorio, so that a
    // print reads the setting and looks the fields up once instead of once per item.
    void VerificaDiversos(const db::Value& calculoFaturamento, const db::Field& consignatario,
                          const db::Field& destino);
    std::string RetiraQuebraLinha(const std::string& texto) const;

    // Data blocks of single plants' forms, printed on RDprint1 below the item lines; every
    // column counts from vColuna (defined in the library).
    void ImprimeRodapeGuiaQuillam();
    void ImprimeRodapeGuiaGrenvik();
    void ImprimeRodapeGuiaMarcaGrenvik();
    void ImprimeRodapeGuiaSolmaro();
    void ImprimeRodapeCertificadoGrenvik();
};

// The stand-alone certificate window (form "F_CertificadoInspecaoAvulsa").
class TF_CertificadoInspecaoAvulsa {
public:
    TF_CertificadoInspecaoAvulsa() { ConfiguraFormulario(RDprint1, 44, 136, textprint::Fonte::S17cpp); }
    TF_CertificadoInspecaoAvulsa(const TF_CertificadoInspecaoAvulsa&) = delete;
    TF_CertificadoInspecaoAvulsa& operator=(const TF_CertificadoInspecaoAvulsa&) = delete;

    Edit Edit2;                     // consignee
    Edit Edit3{"PLACA: "};          // means of transport
    Edit Edit4;                     // destination
    Edit Edit5{"00:00:00"};         // seal time
    Edit Edit6;                     // seal number
    Edit Edit7{"03"};               // copies
    db::Query Q_Certificado_Avulsa; // DESCRICAO, PESO, VOLUME, NATUREZA
    textprint::TextReport RDprint1; // 44 lines, 136 columns, 6 lpi, 17 cpi
    Edit Edit9{"1"};                // invoice series
    Edit Edit8;                     // invoice number
    db::Query Q_Empresa;            // DESCRICAO_CIDADE
    Edit Edit10{"0"};               // graus number
    Edit Edit11{"GRAUS"};           // graus label
    Edit Edit12;                    // loading point
    Edit Edit13;                    // sender
    Edit Edit14;                    // origin establishment
    Edit Edit15;                    // shipper
    Memo Memo1;                     // observation

    std::string RetiraQuebraLinha(const std::string& texto) const;
};

} // namespace kovra::printing

// The print procedures take the window under these names.
using kovra::printing::TF_CertificadoInspecao;
using kovra::printing::TF_CertificadoInspecaoAvulsa;
