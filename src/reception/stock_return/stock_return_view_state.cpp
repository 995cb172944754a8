/*
 * Derives the window's layout from its inputs alone, starting from the defaults of the view state
 * and changing what the entry form, the tare setting and the visible fields require.
 */
#include "reception/stock_return/stock_return_view_state.h"

namespace kovra::reception {

StockReturnViewState CalculaTelaRetorno(const EntradaTelaRetorno& e)
{
    StockReturnViewState v;
    // Any entry form other than "B" is handled as the reader.
    const bool balanca = e.formaEntrada == "B";
    v.leitorSerialAberto = e.tipoLeitor == "S";
    if (balanca) {
        v.grupoPesagemVisivel = true;
        v.modeloBalancaVisivel = true;
        v.spinGancheiraHabilitado = e.gancheira;
    } else {
        v.barraCodigoVisivel = e.tipoLeitor == "L";
        v.desmarcaControles = true;
        v.pesoAutomaticoHabilitado = false;
        v.gancheiraHabilitada = false;
        v.spinGancheiraHabilitado = false;
    }

    // The fields the company uses, the gaps closed.
    v.dataAbateVisivel = e.utilizaDataAbate;
    v.dataValidadeVisivel = e.utilizaDataValidade;
    v.numeroLoteVisivel = e.utilizaNumeroLote;
    // Without the tare the fields move up one row: pieces from row 1 to 0, the dates from 2 to 1,
    // the lot from 3 to 2.
    if (e.taraRecepcao == "B") {
        v.taraVisivel = false;
        v.pecas = v.tara;
        v.dataAbate = PosicaoCampo{1, 0};
        v.dataValidade = PosicaoCampo{1, 1};
        v.numeroLote = PosicaoCampo{2, 0};
    }
    if (!v.dataValidadeVisivel)
        v.dataAbate = v.dataValidade;
    if (!v.dataAbateVisivel || !v.dataValidadeVisivel)
        v.numeroLote = PosicaoCampo{v.dataAbate.linha, v.dataAbate.coluna == 0 ? 1 : 0};
    // The low group needs the lot and at least one date hidden.
    if (!(v.dataAbateVisivel && v.dataValidadeVisivel) && !v.numeroLoteVisivel) {
        v.alturaGrupo = kAlturaGrupoPesagemReduzido;
        v.rotulosGrupoSobem = true;
    }

    v.cabecalhoSomenteLeitura = e.temItens;
    // With a single scale there is nothing to choose.
    v.listaBalancaHabilitada = e.quantidadeBalancas > 1;
    v.painelPaletizarVisivel = e.paletizar;
    v.painelPortaVisivel = e.paletizar || e.imprimeEtiqueta;
    return v;
}

} // namespace kovra::reception
