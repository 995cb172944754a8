#pragma once
// A scale as the station's settings describe it: builds the frames that the parser expects and
// that a scale of that layout sends, framed for the serial line (the packet keeps the start and
// end bytes, and positions count them) or for TCP (the start byte ahead of a frame of the
// socket frame length, which positions do not count).
#include "common/RotinasPeriferico.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace kovra::devsim {

enum class Transport { Serial, Tcp };

// One weight of a weight list, sent `times` frames in a row.
struct WeightRun {
    long double weight = 0;
    int times = 1;
    friend bool operator==(const WeightRun&, const WeightRun&) = default;
};

// "12,345x4,0,500x3": weights with the decimal comma, each optionally followed by x and a count,
// separated by commas (a comma followed by digits belongs to the weight before it). Throws
// std::invalid_argument for any other text.
std::vector<WeightRun> parseWeights(const std::string& text);

class ScaleSim {
public:
    // Throws std::invalid_argument when the settings' fields do not fit in a frame.
    ScaleSim(const TParametrizacaoPeriferico& settings, Transport transport);

    Transport transport() const { return transport_; }

    // The stability byte (CaracterEstab when settled, else CaracterOsc or a blank) at
    // PosicoesInicioEstab, the weight in NumeroDecimais implied decimals right-aligned with zeros
    // in TamanhoString bytes at PosicoesInicioPeso.
    QByteArray frame(long double weight, bool settled = true) const;
    QByteArray negativeFrame(long double weight) const; // "-" ahead of the digits
    QByteArray junkFrame() const;                       // letters in the weight field
    QByteArray shortFrame(long double weight) const;    // one byte less than a frame
    // A bracket-protocol frame: "[" text "]", with "U" ahead of the text when not settled.
    QByteArray bracketFrame(const std::string& text, bool settled = true) const;

    // The frames of a weight list: a weight sent more than once is in motion on its first frame
    // and settled on the others; a weight sent once is settled.
    std::vector<QByteArray> frames(const std::vector<WeightRun>& runs) const;

private:
    QByteArray blankBody() const;
    QByteArray wrap(const QByteArray& body) const;
    QByteArray withField(const QByteArray& field, bool settled) const;
    QByteArray digits(long double weight, int width) const;

    TParametrizacaoPeriferico s_;
    Transport transport_;
    char start_ = 0, end_ = 0;
    bool hasStart_ = false, hasEnd_ = false;
    int bodyLength_ = 0; // bytes the parser sees
};

} // namespace kovra::devsim
