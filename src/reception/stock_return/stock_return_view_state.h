#pragma once
// StockReturnViewState: the stock-return window's layout as a pure function of the entry form,
// the station's reader type, the company's weighing settings and the reception's state.
#include <string>

namespace kovra::reception {

struct EntradaTelaRetorno {
    std::string formaEntrada = "L";   // "L" reader, "B" scale
    std::string tipoLeitor;           // station reader: "L" keyboard, "S" serial
    bool utilizaDataAbate = false;    // UTILIZA_DATA_ABATE_RECEPCAO = 1
    bool utilizaDataValidade = false; // UTILIZA_DATA_VALIDADE_RECEPCAO = 1
    bool utilizaNumeroLote = false;   // UTILIZA_NUMERO_LOTE_RECEPCAO = 1
    std::string taraRecepcao;         // TARA_RECEPCAO ("B": no tare field)
    bool temItens = false;            // the reception has items
    int quantidadeBalancas = 0;       // scales of the station
    bool imprimeEtiqueta = false;     // "Imprimir Etiqueta"
    bool paletizar = false;           // "Paletizar"
    bool gancheira = false;           // "Gancheira"
};

// A field's place in the weighing group: row (from 0) and column (0 left, 1 right).
struct PosicaoCampo {
    int linha = 0;
    int coluna = 0;
    friend bool operator==(const PosicaoCampo&, const PosicaoCampo&) = default;
};

inline constexpr int kAlturaGrupoPesagem = 185;
inline constexpr int kAlturaGrupoPesagemReduzido = 105;

struct StockReturnViewState {
    // Entry form.
    bool barraCodigoVisivel = false;   // pnlTopoCodBar
    bool grupoPesagemVisivel = false;  // GroupBoxPesagem
    bool modeloBalancaVisivel = false; // pnlModeloBalanca
    bool desmarcaControles = false;    // "Pesagem Automática", "Gancheira", "Imprimir Etiqueta" cleared (L)
    bool pesoAutomaticoHabilitado = true;
    bool gancheiraHabilitada = true;
    bool spinGancheiraHabilitado = true;
    bool leitorSerialAberto = false; // the serial reader port is opened (reader type "S")
    // Weighing fields.
    bool taraVisivel = true;
    bool dataAbateVisivel = false, dataValidadeVisivel = false, numeroLoteVisivel = false;
    PosicaoCampo tara{0, 0}, pecas{1, 0}, dataAbate{2, 0}, dataValidade{2, 1}, numeroLote{3, 0};
    int alturaGrupo = kAlturaGrupoPesagem;
    bool rotulosGrupoSobem = false; // group and family labels move up
    // Header lock: a reception with items keeps its date, entity and document.
    bool cabecalhoSomenteLeitura = false;
    // Scale list, printer port and pallet panels.
    bool listaBalancaHabilitada = false;
    bool painelPortaVisivel = false;
    bool painelPaletizarVisivel = false;
};

StockReturnViewState CalculaTelaRetorno(const EntradaTelaRetorno& e);

} // namespace kovra::reception
