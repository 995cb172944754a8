#include "reception/station/detail_station.h"

#include "common/Rotinas.h"
#include "common/U_KOVRA.h"
#include "platform/db/query.h"
#include "platform/devices/ini_file.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <algorithm>
#include <cstdio>

namespace kovra::reception {

namespace {

// The station's scales, the default one first.
const char* const kSqlBalancas = "SELECT /*PRG #315*/ I.DESCRICAO_BALANCA, I.ID_BALANCA, I.ID_PARAMETRO_BALANCA_ITEM\n"
                                 "  FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM I, KOVRA_PCP.PARAMETRO_BALANCA P\n"
                                 " WHERE P.ID_PARAMETRO_BALANCA = I.ID_PARAMETRO_BALANCA\n"
                                 "   AND P.CODIGO_EMPRESA = :codigo_empresa\n"
                                 "   AND P.ESTACAO = :nome_estacao\n"
                                 " ORDER BY NVL(I.PADRAO, 0) DESC, I.ID_PARAMETRO_BALANCA_ITEM";

} // namespace

const std::vector<std::string>& PortasImpressora()
{
    static const std::vector<std::string> portas{"TSPRN", "PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"};
    return portas;
}

std::string EscolhePortaImpressora(const std::string& arquivoIni, const std::string& portaEstacao, std::string* aviso)
{
    const auto& portas = PortasImpressora();
    auto naLista = [&](const std::string& p) { return std::find(portas.begin(), portas.end(), p) != portas.end(); };
    std::string porta = portas.front();
    try {
        const auto valor = devices::IniFile::load(arquivoIni).value(kNomeJanelaDetalhe, kChavePortaImpressora);
        if (valor && naLista(text::trim(*valor)))
            porta = text::trim(*valor);
    } catch (const std::exception&) {
        // An unreadable station file leaves the default port, as a missing one does.
    }
    std::string estacao = text::trim(portaEstacao);
    if (estacao.empty())
        return porta;
    if (naLista(estacao))
        return estacao;
    if (aviso)
        *aviso = "A porta de impressora da estação \"" + estacao +
                 "\" não está entre as portas de impressão disponíveis.\rAs etiquetas serão impressas na porta \"" +
                 porta + "\".";
    return porta;
}

void GravaPortaImpressora(const std::string& arquivoIni, const std::string& porta)
{
    try {
        auto ini = devices::IniFile::load(arquivoIni);
        ini.setValue(kNomeJanelaDetalhe, kChavePortaImpressora, porta);
        ini.save(arquivoIni);
    } catch (const std::exception&) {
        // The choice is a convenience for the next opening; the window closes either way.
    }
}

ReceptionDetailController::ReceptionDetailController(ReceptionContext& c, ReceptionServices& s)
    : contexto(c), servicos(s), balanca(s.scheduler), ComPortLeitor("ComPortLeitor")
{
    QObject::connect(&ComDataPacket1, &devices::DataPacket::packet, &ComDataPacket1, [this](const QByteArray& dados) {
        ProcessaLeitura(std::string(dados.constData(), static_cast<std::size_t>(dados.size())));
    });
}

ReceptionDetailController::~ReceptionDetailController() { FechaDispositivos(); }

std::string ReceptionDetailController::arquivoPortaImpressora() const
{
    return RetornaPastaEstacao() + kArquivoPortaImpressora;
}

void ReceptionDetailController::ProcessaLeitura(const std::string& codigo) { ProcessaLeitura(codigo, {}); }

bool ReceptionDetailController::ProcessaLeitura(const std::string& codigo, const LeituraHandler& leitura)
{
    // A code that arrives while a read is processed is not kept for later: the box it belongs to
    // would arrive late, behind the next one, with the messages of a read the operator already
    // left. The operator is told to read it again.
    if (suspenso_) {
        ignorada_ = true;
        return false;
    }
    if (LeituraIniciada)
        LeituraIniciada();
    SuspendeLeitor();
    struct Retoma {
        ReceptionDetailController* c;
        ~Retoma() { c->RetomaLeitor(); }
    } retoma{this};
    const LeituraHandler& h = leitura ? leitura : leitura_;
    if (h)
        ui::guarded([&] { h(codigo); });
    return true;
}

void ReceptionDetailController::CarregaEstacao()
{
    balancaSelecionada.clear();
    permiteEnderecarCamara = static_cast<int>(contexto.estacao.number("PERMITE_ENDERECAR_CAMARA", 0));
    db::Query q(db::kDataBase);
    if (contexto.session)
        q.setSession(contexto.session);
    q.setSqlText(kSqlBalancas);
    q.paramByName("codigo_empresa").value = db::Value(contexto.codigoEmpresa);
    q.paramByName("nome_estacao").value = db::Value(contexto.nomeTerminal);
    q.open();
    parametroPeriferico = TParametrizacaoPeriferico{};
    if (q.isEmpty())
        return;
    balancaSelecionada = q.fieldByName("DESCRICAO_BALANCA").asString();
    CarregaParametrizacaoPeriferico(static_cast<int>(contexto.codigoEmpresa), contexto.nomeTerminal,
                                    q.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asInteger(), parametroPeriferico);
}

void ReceptionDetailController::ConfiguraLeitor()
{
    if (parametroPeriferico.TipoLeitor != "S")
        return;
    if (AbrePortaLeitor(&ComPortLeitor, &ComDataPacket1, parametroPeriferico))
        ComDataPacket1.setStopString(QByteArrayLiteral("\r\n"));
}

void ReceptionDetailController::FechaLeitor()
{
    try {
        FechaPorta(&ComPortLeitor);
    } catch (...) {
        // A reader port that fails to close leaves nothing to undo.
    }
}

void ReceptionDetailController::SuspendeLeitor() { suspenso_ = true; }

void ReceptionDetailController::RetomaLeitor()
{
    const bool estavaSuspenso = suspenso_;
    bool descartou = ignorada_;
    suspenso_ = false;
    ignorada_ = false;
    if (parametroPeriferico.TipoLeitor == "S") {
        try {
            if (!ComPortLeitor.connected()) {
                ComPortLeitor.open(MapaPortasEstacao());
                ComPortLeitor.clearBuffers();
                ComDataPacket1.reset();
            } else if (ComPortLeitor.bytesWaiting() > 0) {
                // Frames the reader sent meanwhile (a port does not hand out data again inside the
                // handler of its own data): dropped, with the start of a packet they would end.
                descartou = true;
                ComPortLeitor.clearBuffers();
                ComDataPacket1.reset();
            } else {
                // What came with the frame just read, in the same delivery, is read next.
                ComPortLeitor.clearBuffers();
            }
        } catch (...) {
            // The reader stays closed; the next read or the Scanner button opens it again.
        }
    }
    if (estavaSuspenso && descartou) {
        ++leiturasIgnoradas;
        if (LeituraIgnorada)
            LeituraIgnorada();
    }
}

void ReceptionDetailController::CedeLeitor()
{
    SuspendeLeitor();
    if (parametroPeriferico.TipoLeitor == "S")
        FechaLeitor();
}

void ReceptionDetailController::ConfiguraPortaLeitor()
{
    if (parametroPeriferico.TipoLeitor != "S")
        return;
    const bool aberta = ConfiguraPortaSerial(ComPortLeitor);
    ComDataPacket1.setPort(&ComPortLeitor); // a reader missing at show was never bound
    ComDataPacket1.setStopString(QByteArrayLiteral("\r\n"));
    ComDataPacket1.reset();
    if (!aberta)
        ui::showWarning("Não foi possível iniciar o leitor na porta: " + ComPortLeitor.port(), ".:: Advertência ::.");
}

void ReceptionDetailController::FechaDispositivos()
{
    FechaLeitor();
    balanca.FechaBalanca();
}

std::string ReceptionDetailController::TextoContador() const
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", contador_caixas);
    return buf;
}

} // namespace kovra::reception
