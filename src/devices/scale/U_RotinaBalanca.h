#pragma once
// The generic scale frame parser. It knows nothing of ports, windows or the database: the owner
// sets it up from the station's settings (AplicaParametrizacao), hands it raw data and reads the
// result back from Peso, PesoEstavel, StringProcessada and MotivoRecusa.
//
// A frame is bytes, one byte one character, exactly as the scale sent them (no decoding); every
// position below counts bytes from 1. Numbers use the decimal comma whatever the locale.
//
// Owner's duties: with a scale reached over TCP, pass every received chunk to geraStringLeitura
// and parse each frame it returns (call it again with an empty chunk until it returns nothing:
// one chunk may hold several frames); call Reinicia() whenever the connection is made, lost or
// fails, so that half a frame never glues to the bytes of the next connection.
#include "platform/db/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kovra {

struct TParametrizacaoPeriferico;

class TBalanca {
public:
    // Settings (all 0, texts empty, flags false at creation). A negative setting, or one that
    // the station gave out of range, makes every frame a refused one (MotivoRecusa says so).
    std::int16_t PosicaoCaracterEstabilizacao = 0; // stability byte, counted in the frame as received
    std::string CaracterPesoEstavel;               // the byte there that marks a settled weight
    std::int16_t PosicaoInicioPeso = 0;            // weight field, counted without CR and LF
    std::int16_t TamanhoPeso = 0;
    std::int16_t CasasDecimaisPeso = 0; // implied decimals (0 to 18)
    // 1: stability from the stability byte; 0: from repeated equal readings; other: never
    // settled by the positional rule on its own.
    std::int16_t UtilizaEstabilizacaoBalanca = 0;
    std::int16_t QuantidadeVerificacoesPeso = 0; // repetitions after the first reading
    bool StringProcessada = false;               // the last frame was taken as a reading
    bool UtilizaProtocoloPrt1 = false;           // every positional reading is settled
    std::int16_t ProtocoloCapturaPeso = 0;       // 2: bracket protocol ("[12.5]")
    std::int32_t CaracterInicioString = 0;       // byte that starts a frame in socket data
    db::DateTime UltimaLeituraBalanca{};         // kept for the owner; not read here
    std::int16_t TamanhoBuffer = 0;              // socket frame length (25 when 0); > 0 also
                                                 // cuts longer frames and refuses shorter ones
    std::int16_t FormaEnvioPeso = 0;             // 1: a weighing-sequence number leads the weight
    std::int16_t PosicaoInicioIndicadorPesagem = 0;
    std::int16_t TamanhoIndicadorPesagem = 0; // recomputed for every frame in sequence mode

    // Counters; they carry over from frame to frame and from product to product.
    std::int32_t QuantidadeVezesPesoVerificado = 0; // consecutive readings equal to the previous
    std::int32_t QuantidadeChecagemPeso = 0;        // consecutive equal bracket readings
    long double vSeqPesagemAnterior = 0;            // the last weighing-sequence number

    long double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    // Why the last frame was refused (empty when it was not): a short text for the operator.
    const std::string& MotivoRecusa() const { return FMotivoRecusa; }

    // Appends str to the receive buffer and returns the next whole frame (without its start
    // byte), or an empty text when none is complete. The buffer never grows beyond
    // max(200, frame length + 1) bytes.
    std::string geraStringLeitura(std::string_view str);

    // Parses one frame. A frame that cannot be used keeps Peso, reports PesoEstavel false,
    // leaves StringProcessada false, restarts the repetition counts and says why in MotivoRecusa.
    void processarString(std::string_view stringBalanca);

    // Empties the receive buffer and clears the settled flag (connect, disconnect, error).
    void Reinicia();

    // What the receive buffer holds (for tests and diagnostics).
    const std::string& Pendente() const { return FStringSerial; }

    // The longest the receive buffer may grow for a frame length of n.
    static std::size_t LimiteBuffer(int n);

private:
    bool Recusa(std::string motivo);
    bool ConfiguracaoValida() const;
    std::string lerCaracterEstabilizacao(std::string_view s) const;
    bool lerPesoPosicional(std::string_view s, long double& peso);
    bool lerSequenciaPesagem(std::string_view s, long double& sequencia);
    bool lerPesoColchetes(std::string_view s, long double& peso);
    bool FormatoColchetesValido(std::string_view s) const;

    long double FPeso = 0;
    bool FPesoEstavel = false;
    long double FPesoAnterior = 0;         // the last accepted weight
    long double FPesoAnteriorChecagem = 0; // the bracket protocol's last seen weight
    std::string FStringSerial;             // socket data not yet consumed
    std::string FMotivoRecusa;
};

// Copies the station's scale settings into the parser: the settings both reception windows use,
// and with recepcao also the bracket-protocol flag, the start byte and the frame length, which
// only the reception detail window sets. A value the parser's fields cannot hold is stored as -1,
// which the parser refuses.
void AplicaParametrizacao(TBalanca& balanca, const TParametrizacaoPeriferico& parametros, bool recepcao);

// The most digits a weight's text may hold (leading zeros included).
inline constexpr int kMaxDigitosDecimal = 18;

// A decimal number with the decimal comma: blanks around, an optional sign, digits (at most
// kMaxDigitosDecimal) and at most one comma; no exponent, hexadecimal, "inf" or "nan". Nothing for
// any other text.
bool ConverteDecimal(std::string_view texto, long double& valor, int casasImplicitas = 0);

} // namespace kovra
