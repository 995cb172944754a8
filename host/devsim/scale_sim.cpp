/*
 * Builds the byte frames of a simulated scale from its settings, and parses a weight list into the
 * runs to send. The constructor fixes the framing bytes and bodyLength_ and refuses layouts that
 * do not fit, so the later methods index into the body without checking positions again. A weight
 * goes from frame through digits to withField, which starts from blankBody, sets the stability
 * byte, lays the field over it and passes the result to wrap. Positions in the settings count from
 * 1, hence the - 1 wherever a field is placed.
 */
#include "devsim/scale_sim.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kovra::devsim {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char deviceByte(const std::string& utf8, char fallback)
{
    // Only the first character counts, and it must become one Latin-1 byte: a UTF-8 "é" is two
    // bytes in the setting but one on the line.
    const QByteArray b = QString::fromStdString(utf8).left(1).toLatin1();
    return b.isEmpty() ? fallback : b.at(0);
}

} // namespace

std::vector<WeightRun> parseWeights(const std::string& text)
{
    std::vector<WeightRun> runs;
    std::size_t i = 0;
    auto fail = [&] { throw std::invalid_argument("weights '" + text + "': use e.g. 12,345x4,0,500x3"); };
    auto number = [&](std::string& out) {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == from || i - from > 12)
            fail();
        out = text.substr(from, i - from);
    };
    while (i < text.size()) {
        const bool negative = text[i] == '-';
        if (negative)
            ++i;
        std::string whole, fraction, count;
        number(whole);
        // A comma with a digit after it is a decimal comma only right after the whole part:
        // "1,2,3" reads as 1.2 and then 3, while in "5x2,7" the count has already ended the
        // weight, so 7 is a new one.
        if (i + 1 < text.size() && text[i] == ',' && isDigit(text[i + 1])) {
            ++i;
            number(fraction);
        }
        WeightRun run;
        long double v = std::stold(whole + (fraction.empty() ? "" : "." + fraction));
        run.weight = negative ? -v : v;
        if (i < text.size() && text[i] == 'x') {
            ++i;
            number(count);
            run.times = std::stoi(count);
            if (run.times < 1)
                fail();
        }
        runs.push_back(run);
        if (i < text.size()) {
            // What follows a weight must be a comma with more text behind it, so a trailing comma
            // is refused.
            if (text[i] != ',' || i + 1 == text.size())
                fail();
            ++i;
        }
    }
    if (runs.empty())
        fail();
    return runs;
}

ScaleSim::ScaleSim(const TParametrizacaoPeriferico& settings, Transport transport) : s_(settings), transport_(transport)
{
    // On TCP the start byte is sent whatever its setting; on serial a value outside 1 to 255 means
    // the frame has none. An end byte exists on serial only.
    hasStart_ = transport == Transport::Tcp || (s_.CaracterInicio > 0 && s_.CaracterInicio < 256);
    hasEnd_ = transport == Transport::Serial && s_.CaracterFim > 0 && s_.CaracterFim < 256;
    start_ = static_cast<char>(static_cast<unsigned char>(s_.CaracterInicio & 0xFF));
    end_ = static_cast<char>(static_cast<unsigned char>(s_.CaracterFim & 0xFF));

    // Last position of the weight, inclusive: a start of 5 and a size of 6 end at 10.
    const int weightEnd = s_.PosicoesInicioPeso + s_.TamanhoString - 1;
    if (s_.PosicoesInicioPeso < 1 || s_.TamanhoString < 1 || s_.PosicoesInicioEstab < 0)
        throw std::invalid_argument("the scale's weight field has no position or size");
    if (transport == Transport::Tcp) {
        bodyLength_ = s_.TamanhoBuffer > 0 ? s_.TamanhoBuffer : 25;
    } else {
        // A serial frame grows to hold its furthest field and the end byte: stability at 2, weight
        // ending at 10 and an end byte need 11, so a buffer size of 8 becomes 11.
        const int needed = std::max({s_.PosicoesInicioEstab, weightEnd, hasStart_ ? 1 : 0}) + (hasEnd_ ? 1 : 0);
        bodyLength_ = std::max(s_.TamanhoBuffer, needed);
    }
    // The end byte takes the last position and a serial start byte takes the first, so fields must
    // lie between them. Since a serial body has already grown to fit, the upper limits can fail
    // only on TCP.
    const int usable = bodyLength_ - (hasEnd_ ? 1 : 0);
    const int first = transport == Transport::Serial && hasStart_ ? 2 : 1;
    if (weightEnd > usable || s_.PosicoesInicioEstab > usable || s_.PosicoesInicioPeso < first ||
        (s_.PosicoesInicioEstab > 0 && s_.PosicoesInicioEstab < first))
        throw std::invalid_argument("the scale's fields do not fit in a frame of " + std::to_string(bodyLength_) +
                                    " bytes");
}

QByteArray ScaleSim::blankBody() const
{
    QByteArray body(bodyLength_, ' ');
    if (transport_ == Transport::Serial) {
        if (hasStart_)
            body[0] = start_;
        if (hasEnd_)
            body[bodyLength_ - 1] = end_;
    }
    return body;
}

QByteArray ScaleSim::wrap(const QByteArray& body) const
{
    // The TCP start byte comes on top of bodyLength_: a body of 25 bytes is sent as 26. A serial
    // body already holds its framing bytes.
    return transport_ == Transport::Tcp ? QByteArray(1, start_) + body : body;
}

QByteArray ScaleSim::digits(long double weight, int width) const
{
    long double scale = 1;
    for (int i = 0; i < s_.NumeroDecimais; ++i)
        scale *= 10;
    // The sign is dropped here and added by the callers. With 3 decimals 12.345 becomes 12345, and
    // a width of 6 pads it to "012345". Even zero takes one digit, so a width of 0 throws.
    const long long units = std::llround(std::fabs(weight) * scale);
    QByteArray d = QByteArray::number(units);
    if (d.size() > width)
        throw std::invalid_argument("weight does not fit in " + std::to_string(width) + " bytes");
    return QByteArray(width - d.size(), '0') + d;
}

QByteArray ScaleSim::withField(const QByteArray& field, bool settled) const
{
    QByteArray body = blankBody();
    if (s_.PosicoesInicioEstab > 0) {
        const char steady = deviceByte(s_.CaracterEstab, ' ');
        // Equal bytes would make a moving frame look settled, so the moving one is swapped for a
        // blank, or for 'M' when the steady byte is itself a blank.
        char moving = deviceByte(s_.CaracterOsc, ' ');
        if (moving == steady)
            moving = steady == ' ' ? 'M' : ' ';
        body[s_.PosicoesInicioEstab - 1] = settled ? steady : moving;
    }
    body.replace(s_.PosicoesInicioPeso - 1, field.size(), field);
    return wrap(body);
}

QByteArray ScaleSim::frame(long double weight, bool settled) const
{
    // The minus takes one byte of the field, leaving its size unchanged: -1.5 with 1 decimal in 6
    // bytes is "-00015".
    if (weight < 0)
        return withField("-" + digits(weight, s_.TamanhoString - 1), settled);
    return withField(digits(weight, s_.TamanhoString), settled);
}

QByteArray ScaleSim::negativeFrame(long double weight) const
{
    // Puts the minus there whatever the sign of the weight, so zero can be sent as a negative too.
    return withField("-" + digits(weight, s_.TamanhoString - 1), true);
}

QByteArray ScaleSim::junkFrame() const
{
    const QByteArray pattern = "#JUNK?";
    QByteArray field;
    // Repeats the pattern past the field's size and then cuts it: 8 bytes give "#JUNK?#J".
    while (field.size() < s_.TamanhoString)
        field += pattern;
    return withField(field.left(s_.TamanhoString), true);
}

QByteArray ScaleSim::shortFrame(long double weight) const
{
    QByteArray f = frame(weight);
    // With an end byte the one before it is removed, so the short frame is still terminated.
    f.remove(hasEnd_ ? f.size() - 2 : f.size() - 1, 1);
    return f;
}

QByteArray ScaleSim::bracketFrame(const std::string& text, bool settled) const
{
    const QByteArray inner = "[" + QByteArray(settled ? "" : "U") + QByteArray::fromStdString(text) + "]";
    if (transport_ == Transport::Tcp) {
        // A socket frame has a fixed length, so longer text is refused; on serial, below, it
        // simply makes the frame longer than the buffer size.
        if (inner.size() > bodyLength_)
            throw std::invalid_argument("bracket frame longer than the socket frame");
        return wrap(inner + QByteArray(bodyLength_ - inner.size(), ' '));
    }
    QByteArray body = (hasStart_ ? QByteArray(1, start_) : QByteArray()) + inner;
    const int padTo = s_.TamanhoBuffer - (hasEnd_ ? 1 : 0);
    if (body.size() < padTo)
        body += QByteArray(padTo - body.size(), ' ');
    if (hasEnd_)
        body += end_;
    return body;
}

std::vector<QByteArray> ScaleSim::frames(const std::vector<WeightRun>& runs) const
{
    std::vector<QByteArray> out;
    for (const WeightRun& r : runs)
        for (int i = 0; i < r.times; ++i)
            out.push_back(frame(r.weight, r.times == 1 || i > 0));
    return out;
}

} // namespace kovra::devsim
