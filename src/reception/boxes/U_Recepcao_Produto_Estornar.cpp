/*
 * Takes received boxes back out of the current reception, a single box or a whole hook at a time.
 * Labels come from the serial reader, the RFID timer or the keyboard and meet in Executar, which
 * looks the label up, shows its data and enables btnOk; the change itself waits for confirma.
 * consultou_, lendo_gancheira, gancheira_ and caixa_ hold what was looked up, and limpa resets
 * them together. The RFID timer fires once per start: Executar stops it, and a refusal, an error,
 * Cancel or the end of btnOkClick starts it again.
 */
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"

#include "common/Rotinas.h"
#include "common/U_KOVRA.h"
#include "devices/rfid/U_RFID.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/item_deletion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

#include <chrono>
#include <cstdio>

namespace kovra::reception {

namespace {

// A box number may occur in several lots; the newest id comes first and verificaCaixa uses only
// that row. The outer joins keep a box that has no lot parameter or no reception item, so it can
// still be shown or refused by a precise rule. Gross weight is net plus tare: 20 net with 1.5 tare
// gives 21.5.
const char* const kSqlLoteEntrada =
    "SELECT /*PRG #317*/ LE.NUMERO_CAIXA, P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO DESCRICAO,\n"
    "       DECODE(LE.NUMERO_LOTE, NULL, NULL, LE.NUMERO_LOTE || ' - ' || PL.DESCRICAO) NUMERO_LOTE,\n"
    "       TO_CHAR(NVL(LE.DATA_IMPRESSA, LE.DATA_PRODUCAO), 'DD/MM/YYYY') DATA_PRODUCAO, LE.QUANTIDADE,\n"
    "       NVL(LE.PESO, 0) + NVL(LE.TARA_TOTAL, 0) PESO_BRUTO, NVL(LE.TARA_TOTAL, 0) TARA_TOTAL, LE.PESO PESO_LIQUIDO,\n"
    "       NVL(LE.CANCELADO, 0) CANCELADO, NVL(LE.EXPEDIDO, 0) EXPEDIDO, IRP.ID_ITEM_RECEPCAO_PRODUTO,\n"
    "       IRP.ID_RECEPCAO_PRODUTO, NVL(LE.ID_GANCHEIRA, 0) ID_GANCHEIRA\n"
    "  FROM KOVRA_PCP.LOTE_ENTRADA LE, KOVRA_VEN.PRODUTO P, KOVRA_PCP.PARAMETRO_LOTE PL,\n"
    "       KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP\n"
    " WHERE LE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
    "   AND LE.NUMERO_LOTE = PL.NUMERO_LOTE(+)\n"
    "   AND LE.ID_ITEM_RECEPCAO_PRODUTO = IRP.ID_ITEM_RECEPCAO_PRODUTO(+)\n"
    "   AND LE.NUMERO_CAIXA = :NUMERO_CAIXA\n"
    " ORDER BY LE.ID_LOTE_ENTRADA DESC";

// The boxes of a hook that are taken back with it: not shipped, on no order lot.
const char* const kCaixasDaGancheira = "   AND LE.ID_GANCHEIRA = G.ID_GANCHEIRA\n"
                                       "   AND NVL(LE.EXPEDIDO, 0) = 0\n"
                                       "   AND LE.ID_ITEM_PEDIDO_LOTE IS NULL\n";

// Adds the boxes of one hook up into a single row. The join to LOTE_ENTRADA is an inner one, so a
// hook whose boxes are all shipped or on order lots gives no row and is reported as not found. A
// hook joins to one product, so MAX merely carries single values through the GROUP BY.
const std::string kSqlGancheira =
    std::string(
        "SELECT /*PRG #317*/ G.ID_GANCHEIRA, MAX(P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO) DESCRICAO,\n"
        "       MAX(TO_CHAR(G.DATA_CRIACAO, 'DD/MM/YYYY')) DATA_PRODUCAO, SUM(LE.QUANTIDADE) QUANTIDADE,\n"
        "       SUM(NVL(LE.PESO, 0) + NVL(LE.TARA_TOTAL, 0)) PESO_BRUTO, SUM(NVL(LE.TARA_TOTAL, 0)) TARA_TOTAL,\n"
        "       SUM(LE.PESO) PESO_LIQUIDO\n"
        "  FROM KOVRA_PCP.GANCHEIRA G, KOVRA_VEN.PRODUTO P, KOVRA_PCP.LOTE_ENTRADA LE\n"
        " WHERE G.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO(+)\n") +
    kCaixasDaGancheira +
    "   AND G.ID_GANCHEIRA = :ETIQUETA_GANCHEIRA\n"
    " GROUP BY G.ID_GANCHEIRA";

// Uses the same box filter as the totals query, so the boxes taken back are chosen by the rule
// behind the totals shown.
const std::string kSqlEtiquetaGancheira = std::string("SELECT /*PRG #317*/ LE.NUMERO_CAIXA, LE.ID_GANCHEIRA\n"
                                                      "  FROM KOVRA_PCP.GANCHEIRA G, KOVRA_PCP.LOTE_ENTRADA LE\n"
                                                      " WHERE G.ID_GANCHEIRA = :ID_GANCHEIRA\n") +
                                          kCaixasDaGancheira + " ORDER BY LE.ID_LOTE_ENTRADA";

// A value without a number counts as 0. The checks rely on it: the item id of a box without a
// reception item reads as 0, which means none.
double numero(const db::Value& v) { return v.number().value_or(0); }
std::string texto(const db::Value& v) { return v.isNull() ? std::string{} : db::valueToString(v); }

std::string peso(double v) { return db::formatFloatMask(v, "###,##0.000"); }

// CR and LF are cut along with blanks and tabs, since a reader's frame ends in them. Text made
// only of such characters becomes empty.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// 12345678901 becomes 12.345.678-901. substr throws when it starts beyond the end of a short
// string, so both callers first make sure of eleven characters.
std::string grupos(const std::string& onze)
{
    return onze.substr(0, 2) + "." + onze.substr(2, 3) + "." + onze.substr(5, 3) + "-" + onze.substr(8, 3);
}

// The path is built on the first call and not at program start, because applicationDirPath needs
// the application object to exist.
std::string& ArquivoSomOk()
{
    static std::string arquivo = QDir(QCoreApplication::applicationDirPath()).filePath("ok.wav").toStdString();
    return arquivo;
}

// The beep is the fallback both for a missing file and for one that cannot be played.
void SomOk()
{
    if (QFile::exists(QString::fromStdString(ArquivoSomOk())) && ui::sound().playFile(ArquivoSomOk()))
        return;
    ui::sound().beep();
}

} // namespace

// A number of another length is returned unchanged, not padded or cut.
std::string FormataNumeroCaixaEstorno(const std::string& numero)
{
    return numero.size() == 11 ? grupos(numero) : numero;
}

// Pads with zeros to eleven digits before grouping: 1234 becomes 00000001234 and then
// 00.000.001-234. An id with more digits is returned ungrouped.
std::string FormataGancheira(double idGancheira)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%011.0f", idGancheira);
    const std::string s(buf);
    return s.size() == 11 ? grupos(s) : s;
}

TF_Recepcao_Produto_Estornar::TF_Recepcao_Produto_Estornar(ReceptionContext& contexto, AberturaEstorno abertura,
                                                           QWidget* parent)
    : forms::TF_Single_Form5(parent), ComPortLeitor("ComPortLeitor"), contexto_(contexto),
      abertura_(std::move(abertura))
{
    setObjectName("F_Recepcao_Produto_Estornar");
    setWindowTitle("Recepção Produto Estornar");
    // The caller may bring its own scheduler; otherwise a Qt one is made, so the timer methods
    // need no null check.
    scheduler_ = abertura_.scheduler ? abertura_.scheduler : std::make_shared<QtScheduler>();
    btnOk = AddButton("btnOk", "<F5> &OK");
    btnCancel = AddButton("btnCancel", "<F4> &Cancel");
    btnConfigurar = AddButton("btnConfigurar", "<F8> Configurar");
    B_Sair->setText("&Sair <F10>");

    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel("Etiqueta", ClientArea));
    edtNumeroCaixa = new QLineEdit(ClientArea);
    edtNumeroCaixa->setObjectName("edtNumeroCaixa");
    linha->addWidget(edtNumeroCaixa, 1);
    btnExecutar = new ui::TSpeedButton("btnExecutar", "<F9>", ClientArea);
    linha->addWidget(btnExecutar);
    cbLeituraManual = new QCheckBox("Manual", ClientArea);
    cbLeituraManual->setObjectName("cbLeituraManual");
    linha->addWidget(cbLeituraManual);
    ClientLayout->addLayout(linha);
    lblRecepcao = new QLabel(ClientArea);
    lblRecepcao->setObjectName("lblRecepcao");
    lblRecepcao->setText("Recepção: " + QString::fromStdString(db::formatFloat(contexto_.idRecepcao())));
    ClientLayout->addWidget(lblRecepcao);

    gbDetalhes = new QGroupBox("Detalhes", ClientArea);
    gbDetalhes->setObjectName("gbDetalhes");
    auto* f = new QFormLayout(gbDetalhes);
    auto campo = [&](const char* nome, const char* rotulo) {
        auto* l = new QLabel(gbDetalhes);
        l->setObjectName(nome);
        f->addRow(rotulo, l);
        return l;
    };
    lblProduto = campo("lblProduto", "Produto");
    lblLote = campo("lblLote", "Lote");
    lblDataProducao = campo("lblDataProducao", "Data de Produção");
    lblQuantidade = campo("lblQuantidade", "Quantidade");
    lblNumeroSerie = campo("lblNumeroSerie", "Número de Série");
    lblPesoBruto = campo("lblPesoBruto", "Peso Bruto");
    lblTara = campo("lblTara", "Tara");
    lblPesoLiquido = campo("lblPesoLiquido", "Peso Líquido");
    ClientLayout->addWidget(gbDetalhes, 1);

    mensagem = std::make_unique<pallets::TF_ImpressaoEtiquetasMensagem>(this);
    // Only a successful lookup enables OK.
    btnOk->setEnabled(false);

    ui::connectGuarded(btnOk, &QToolButton::clicked, this, [this](bool) { btnOkClick(); });
    ui::connectGuarded(btnCancel, &QToolButton::clicked, this, [this](bool) { btnCancelClick(); });
    ui::connectGuarded(btnConfigurar, &QToolButton::clicked, this, [this](bool) { btnConfigurarClick(); });
    ui::connectGuarded(btnExecutar, &QToolButton::clicked, this, [this](bool) { Executar(); });
    ui::connectGuarded(edtNumeroCaixa, &QLineEdit::returnPressed, this, [this] { Executar(); });
    forms::TrataEnter(edtNumeroCaixa); // Enter is "Executar", as F9
    ui::connectGuarded(cbLeituraManual, &QCheckBox::clicked, this, [this](bool) { cbLeituraManualClick(); });
    ui::connectGuarded(&ComDataPacket2, &devices::DataPacket::packet, this,
                       [this](const QByteArray& d) { LeituraFrame(d.toStdString()); });
    resize(560, 420);
}

TF_Recepcao_Produto_Estornar::~TF_Recepcao_Produto_Estornar()
{
    // The timer's callback captures this window, so a pending shot must be cancelled before the
    // window is gone.
    paraTimerRfid();
    fechaLeitor();
}

// Polling needs all three: a reader handed over by the caller, peripheral settings that use it and
// stock control version 2. The settings are loaded in FormShow, so the answer counts only from
// then on.
bool TF_Recepcao_Produto_Estornar::usaRfid() const
{
    return abertura_.rfid && parametroPeriferico.utilizaRFID == 1 && contexto_.versaoControleEstoque == 2;
}

// Arms a single shot of one second. timerAtivo_ keeps a second call from leaving two shots
// pending, of which only the last could be cancelled.
void TF_Recepcao_Produto_Estornar::iniciaTimerRfid()
{
    if (timerAtivo_)
        return;
    timerAtivo_ = true;
    timerId_ = scheduler_->after(std::chrono::seconds(1), [this] {
        // Cleared before the tick runs, otherwise onRfidTick could not arm the next shot.
        timerAtivo_ = false;
        ui::guarded([this] { onRfidTick(); });
    });
}

void TF_Recepcao_Produto_Estornar::paraTimerRfid()
{
    if (!timerAtivo_)
        return;
    scheduler_->cancel(timerId_);
    timerAtivo_ = false;
}

// Starts polling again and clears the tag the reader holds, so the next tick reacts to a fresh
// reading. UltimaTagLocal is kept, so the box just handled is not picked up again at once.
void TF_Recepcao_Produto_Estornar::retomaRfid()
{
    if (!usaRfid())
        return;
    iniciaTimerRfid();
    abertura_.rfid->limpaTag();
}

// One poll of the reader. When a tag leads to a box the timer is not armed here: after a
// successful lookup the next tag waits until the operator chooses OK or Cancel.
void TF_Recepcao_Produto_Estornar::onRfidTick()
{
    if (!usaRfid())
        return;
    const std::string tag = abertura_.rfid->ultimaTag();
    if (tag.empty() || tag == "0" || tag == UltimaTagLocal) {
        iniciaTimerRfid(); // the timer goes on ticking
        return;
    }
    std::string caixa;
    RetornaCaixaTag(tag, caixa);
    // A tag without a box is not remembered in UltimaTagLocal, so presenting it again warns again.
    if (caixa.empty()) {
        ui::showWarning("Etiqueta não localizada! RFID");
        abertura_.rfid->limpaTag();
        iniciaTimerRfid();
        return;
    }
    // Remembered before the lookup, so a box that is then refused is not tried again each second
    // while its tag stays in range.
    UltimaTagLocal = tag;
    // With a serial reader the number goes through the barcode layout like a scan, line end
    // included; otherwise it is put in the field as it is and looked up directly.
    if (parametroPeriferico.TipoLeitor == "S") {
        LeituraFrame(caixa + "\r\n");
    } else {
        edtNumeroCaixa->setText(QString::fromStdString(caixa));
        Executar();
    }
}

// Closes the port first, so it may be called with the port open. An exception and a plain false
// end alike, with a message, and the window stays open.
void TF_Recepcao_Produto_Estornar::abreLeitor()
{
    fechaLeitor();
    bool aberto = false;
    try {
        aberto = AbrePortaLeitor(&ComPortLeitor, &ComDataPacket2, parametroPeriferico);
    } catch (const std::exception&) {
        aberto = false;
    }
    if (aberto) {
        ComDataPacket2.setStopString(QByteArrayLiteral("\r\n"));
    } else {
        mensagem->Exibe("Não foi possível iniciar o leitor na porta: " + parametroPeriferico.PortaComunicacaoLeitor,
                        true, 14);
    }
}

// It also runs from the destructor, where an escaping exception would end the program, so no
// failure leaves it.
void TF_Recepcao_Produto_Estornar::fechaLeitor()
{
    try {
        if (ComPortLeitor.connected())
            FechaPorta(&ComPortLeitor);
    } catch (...) {
        // A port that fails to close leaves nothing to undo.
    }
}

void TF_Recepcao_Produto_Estornar::FormShow()
{
    TF_Single_Form5::FormShow();
    // The settings must be loaded before the rest: TipoLeitor chooses the way of entry below, and
    // usaRfid reads them too.
    CarregaParametrizacaoPeriferico(static_cast<int>(contexto_.codigoEmpresa), contexto_.nomeTerminal,
                                    parametroPeriferico);
    if (parametroPeriferico.TipoLeitor != "S") {
        cbLeituraManual->setChecked(false);
        cbLeituraManual->setEnabled(false);
        edtNumeroCaixa->setEnabled(true);
        edtNumeroCaixa->clear();
        btnConfigurar->setVisible(false);
    } else {
        abreLeitor();
        cbLeituraManual->setChecked(false);
        cbLeituraManual->setEnabled(true);
        // With a serial reader the field only shows what was scanned; ticking Manual opens it for
        // typing.
        edtNumeroCaixa->setEnabled(false);
        edtNumeroCaixa->clear();
        btnConfigurar->setVisible(true);
    }
    edtNumeroCaixa->selectAll();
    limpa();
    if (usaRfid()) {
        // A tag handled the last time the window was shown may be read again now.
        UltimaTagLocal.clear();
        iniciaTimerRfid();
    }
}

// Typing and the serial reader exclude each other: ticking closes the port, so a scan cannot
// overwrite what is being typed, and unticking opens it again and locks the field.
void TF_Recepcao_Produto_Estornar::cbLeituraManualClick()
{
    if (cbLeituraManual->isChecked()) {
        fechaLeitor();
        edtNumeroCaixa->setEnabled(true);
        edtNumeroCaixa->clear();
        edtNumeroCaixa->setFocus();
        btnConfigurar->setVisible(false);
    } else if (parametroPeriferico.TipoLeitor == "S") {
        abreLeitor();
        edtNumeroCaixa->setEnabled(false);
        edtNumeroCaixa->clear();
        btnConfigurar->setVisible(true);
    }
}

void TF_Recepcao_Produto_Estornar::btnConfigurarClick()
{
    if (parametroPeriferico.TipoLeitor != "S")
        return;
    // The port's set-up dialog; OK stores the settings in PORT.INI of the work folder. The port opens
    // again with what it holds then, its buffers cleared and NUL characters kept.
    const bool aberta = ConfiguraPortaSerial(ComPortLeitor);
    ComDataPacket2.setPort(&ComPortLeitor); // a reader missing at show was never bound
    ComDataPacket2.setStopString(QByteArrayLiteral("\r\n"));
    // Drops a half-received frame, which would otherwise be joined to the first scan under the new
    // settings.
    ComDataPacket2.reset();
    if (!aberta)
        mensagem->Exibe("Não foi possível iniciar o leitor na porta: " + ComPortLeitor.port(), true, 14);
}

// The caller may supply its own lookup by label length; otherwise the layout is loaded through the
// session.
BarcodeLayout TF_Recepcao_Produto_Estornar::layout(int comprimento)
{
    if (abertura_.localizaParametros)
        return abertura_.localizaParametros(comprimento);
    return BarcodeLayout::carrega(*contexto_.session, comprimento);
}

// Cuts the box number out of a scan by the layout set up for a label of that length, puts it in
// the field and runs Executar. A label beginning with G skips the layout.
void TF_Recepcao_Produto_Estornar::LeituraFrame(const std::string& frame)
{
    // Runs on each way out, exceptions included, so that leftovers of this scan cannot join the
    // next one. It comes after Executar, so what is still buffered from scans made meanwhile is
    // dropped as well.
    struct Fim {
        TF_Recepcao_Produto_Estornar* w;
        ~Fim()
        {
            if (w->ComPortLeitor.connected())
                w->ComPortLeitor.clearBuffers();
            w->ComDataPacket2.reset();
            w->dadosEntrada.clear();
        }
    } fim{this};
    dadosEntrada = trim(frame);
    if (dadosEntrada.empty())
        return;
    // A hook label is read as it is: no layout decodes it.
    if (dadosEntrada[0] == 'G') {
        edtNumeroCaixa->setText(QString::fromStdString(dadosEntrada));
        edtNumeroCaixa->selectAll();
        Executar();
        return;
    }
    const BarcodeLayout l = layout(static_cast<int>(dadosEntrada.size()));
    if (!l.existe()) {
        ui::showInformation("Códio de Barras não parametrizado!");
        return;
    }
    const ItemLayout caixa = l.item("NUMERO_CAIXA");
    int digitos = caixa.qtdDigitos;
    const auto imprime = contexto_.session->execute(
        "select /*PRG# 6626*/ imprime_empresa from kovra_pcp.parametro_numero_etiqueta where codigo_empresa = :codigo_empresa",
        {{"codigo_empresa", contexto_.codigoEmpresa}});
    // The digits of CODIGO_FABRICA lengthen the piece that is cut while its start stays: 9 digits
    // for the box plus 2 here read 11 characters from the position of NUMERO_CAIXA.
    if (!imprime.rows.empty() && numero(imprime.rows[0][0]) == 1)
        digitos += l.item("CODIGO_FABRICA").qtdDigitos;
    // posicao counts from 1. Testing it against the label's length keeps the substr below from
    // throwing.
    if (!caixa.existe || caixa.posicao < 1 || digitos < 1 ||
        static_cast<std::size_t>(caixa.posicao) > dadosEntrada.size()) {
        mensagem->Exibe("Código de barra inválido !", true, 14);
        return;
    }
    // With posicao 3 and 11 digits the cut starts at index 2 and needs a label of at least 13
    // characters. A shorter one gives an incomplete number, and no lookup is made with it.
    numero_caixa = dadosEntrada.substr(static_cast<std::size_t>(caixa.posicao - 1), static_cast<std::size_t>(digitos));
    if (numero_caixa.size() < static_cast<std::size_t>(digitos))
        return;
    edtNumeroCaixa->setText(QString::fromStdString(numero_caixa));
    edtNumeroCaixa->selectAll();
    Executar();
}

// The common end of a refused lookup: the message first, then an empty field, a full reset and
// RFID polling again. The field takes the focus only when enabled, since with the serial reader it
// is locked.
void TF_Recepcao_Produto_Estornar::recusa(const std::string& t)
{
    mensagem->Exibe(t, true, 14);
    edtNumeroCaixa->clear();
    if (edtNumeroCaixa->isEnabled())
        edtNumeroCaixa->setFocus();
    limpa();
    retomaRfid();
}

// Labels, button and stored lookup are reset together, so OK does not stay enabled for a box that
// is no longer shown.
void TF_Recepcao_Produto_Estornar::limpa()
{
    for (QLabel* l :
         {lblProduto, lblLote, lblDataProducao, lblQuantidade, lblNumeroSerie, lblPesoBruto, lblTara, lblPesoLiquido})
        l->clear();
    btnOk->setEnabled(false);
    consultou_ = false;
    lendo_gancheira = false;
    gancheira_ = 0;
    caixa_ = {};
}

// Fills the labels for a box and for a hook alike; a hook passes its own formatted number as
// numeroCaixa.
void TF_Recepcao_Produto_Estornar::mostra(const CaixaEstorno& c)
{
    lblProduto->setText(QString::fromStdString(c.descricao));
    lblLote->setText(QString::fromStdString(c.numeroLote));
    lblDataProducao->setText(QString::fromStdString(c.dataProducao));
    lblQuantidade->setText(QString::fromStdString(db::formatFloat(c.quantidade)));
    lblNumeroSerie->setText(QString::fromStdString(c.numeroCaixa));
    lblPesoBruto->setText(QString::fromStdString(peso(c.pesoBruto)));
    lblTara->setText(QString::fromStdString(peso(c.taraTotal)));
    lblPesoLiquido->setText(QString::fromStdString(peso(c.pesoLiquido)));
}

// Returns the text of the refusal, or nothing when the box may be taken back; c is filled in
// either case once the box exists. The order of the tests decides the message: a box both
// cancelled and shipped is reported as cancelled. daGancheira lifts only the last test, because a
// box on a hook goes back with its hook and not alone.
std::optional<std::string> TF_Recepcao_Produto_Estornar::verificaCaixa(const std::string& n, bool daGancheira,
                                                                       CaixaEstorno& c)
{
    const auto rs = contexto_.session->execute(kSqlLoteEntrada, {{"NUMERO_CAIXA", n}});
    if (rs.rows.empty())
        return "Operação não permitida! Caixa não localizada!";
    const auto& r = rs.rows[0];
    // Columns are read by their position in kSqlLoteEntrada, so a change to the order of that
    // SELECT must be repeated here.
    c.numeroCaixa = FormataNumeroCaixaEstorno(texto(r[0]));
    c.descricao = texto(r[1]);
    c.numeroLote = texto(r[2]);
    c.dataProducao = texto(r[3]);
    c.quantidade = numero(r[4]);
    c.pesoBruto = numero(r[5]);
    c.taraTotal = numero(r[6]);
    c.pesoLiquido = numero(r[7]);
    c.cancelado = numero(r[8]) == 1;
    c.expedido = numero(r[9]) == 1;
    c.idItem = numero(r[10]);
    c.idRecepcao = numero(r[11]);
    c.idGancheira = numero(r[12]);
    if (c.cancelado)
        return "Operação não permitida! A caixa informada está Cancelada!";
    if (c.expedido)
        return "Operação não permitida! A caixa informada já foi Expedida!";
    // A stock box that no received item made is not a box of any reception.
    if (c.idItem == 0)
        return "Operação não permitida! Caixa não localizada!";
    if (c.idRecepcao != contexto_.idRecepcao())
        return "Operação não permitida! A caixa informada pertence a recepção \"" + db::formatFloat(c.idRecepcao) +
               "\"!";
    if (!daGancheira && c.idGancheira != 0)
        return "Esta Etiqueta Pertence a Gancheira " + db::formatFloat(c.idGancheira) + ",\r" +
               ", é Necessário fazer o Estorno da Etiqueta Gancheira.";
    return std::nullopt;
}

// The box is stored and OK enabled only after the checks have passed. caixa_ carries the grouped
// number for display, numero_caixa the number as it was entered.
void TF_Recepcao_Produto_Estornar::carregaCaixa(const std::string& n)
{
    CaixaEstorno c;
    if (auto r = verificaCaixa(n, false, c)) {
        recusa(*r);
        return;
    }
    mostra(c);
    caixa_ = c;
    numero_caixa = n;
    btnOk->setEnabled(true);
    consultou_ = true;
    SomOk();
}

// Reads the up to fifteen characters after the G as the hook's id: G00000001234 asks for hook
// 1234.
void TF_Recepcao_Produto_Estornar::carregaGancheira(const std::string& t)
{
    lendo_gancheira = false;
    const auto id = numeroDigitos(trim(t.substr(1, 15)));
    std::optional<db::ResultSet> rs;
    // A label without a positive number skips the query and is refused in the same way as an
    // unknown hook.
    if (id && *id > 0)
        rs = contexto_.session->execute(kSqlGancheira, {{"ETIQUETA_GANCHEIRA", static_cast<double>(*id)}});
    if (!rs || rs->rows.empty()) {
        recusa("Operação não permitida! Gancheira não localizada!");
        return;
    }
    const auto& r = rs->rows[0];
    // The hook query returns no lot, so that label stays blank. caixa_ is left empty too: confirma
    // works from gancheira_ and checks the boxes one by one, including whether they belong to this
    // reception.
    CaixaEstorno c;
    c.numeroCaixa = FormataGancheira(numero(r[0]));
    c.descricao = texto(r[1]);
    c.dataProducao = texto(r[2]);
    c.quantidade = numero(r[3]);
    c.pesoBruto = numero(r[4]);
    c.taraTotal = numero(r[5]);
    c.pesoLiquido = numero(r[6]);
    mostra(c);
    gancheira_ = numero(r[0]);
    btnOk->setEnabled(true);
    lendo_gancheira = true;
    SomOk();
}

// An empty field returns before the timer is touched, so polling goes on. Otherwise polling stops
// first, so that a new tag cannot replace the box while the operator decides.
void TF_Recepcao_Produto_Estornar::Executar()
{
    const std::string t = trim(edtNumeroCaixa->text().toStdString());
    if (t.empty())
        return;
    paraTimerRfid();
    limpa();
    try {
        if (t[0] == 'G')
            carregaGancheira(t);
        else
            carregaCaixa(t);
    } catch (const SilentAbort&) {
        // SilentAbort goes on to the caller without a message; it is caught apart so that the
        // handler below does not report it.
        throw;
    } catch (const std::exception& e) {
        // The failure may have come after part of the data was shown, so the window is emptied
        // before the message.
        limpa();
        ui::showError(std::string("Erro ao consultar a caixa/gancheira!") + "\r\n" + "Erro: \"" + e.what() + "\"");
        retomaRfid();
    }
}

// Both conditions were tested before the window opened, but the right or the reception's state may
// have changed since, so they are asked again at each OK.
bool TF_Recepcao_Produto_Estornar::podeEstornar()
{
    auto& s = *contexto_.session;
    if (!PermiteEstornarRecepcao(s)) {
        mensagem->Exibe("Usuário sem permissão para estornar a recepção!", true, 14);
        return false;
    }
    if (RecepcaoEncerradaNoBanco(s, contexto_.idRecepcao())) {
        mensagem->Exibe("Recepção encerrada!", true, 14);
        return false;
    }
    return true;
}

void TF_Recepcao_Produto_Estornar::btnOkClick()
{
    // OK acts only on a finished lookup, whether of a box (consultou_) or of a hook
    // (lendo_gancheira).
    if (!btnOk->isEnabled() || (!consultou_ && !lendo_gancheira))
        return;
    // Runs btnCancelClick on each way out from here, be it refusal, success or exception, so the
    // window is ready for the next label and polling resumes.
    struct Retoma {
        TF_Recepcao_Produto_Estornar* w;
        ~Retoma() { w->btnCancelClick(); }
    } retoma{this};
    if (!podeEstornar())
        return;
    confirma();
}

// All or nothing: the boxes of a hook share one transaction. If the third of three belongs to
// another reception, the two already taken back are rolled back with it. recusaTexto without a
// value means success, an empty text means stop without a message, and other text is shown.
void TF_Recepcao_Produto_Estornar::confirma()
{
    auto& s = *contexto_.session;
    const auto pergunta = [](const std::string& p) { return ui::ask(p) == ui::mrYes; };
    // From here on the copies count, so a reset that happens while a question is open cannot
    // change what is being taken back.
    const bool gancheira = lendo_gancheira;
    const double idGancheira = gancheira_;
    const CaixaEstorno caixa = caixa_;
    std::optional<std::string> recusaTexto;
    bool recusaPallet = false;
    try {
        db::Transaction t = s.startTransaction();
        if (gancheira) {
            // The boxes are read again inside the transaction, so one that was shipped after the
            // lookup is no longer among them.
            const auto caixas = s.execute(kSqlEtiquetaGancheira, {{"ID_GANCHEIRA", idGancheira}});
            for (const auto& linha : caixas.rows) {
                CaixaEstorno c;
                if ((recusaTexto = verificaCaixa(texto(linha[0]), true, c)))
                    break;
                const auto r = EstornaItemRecepcao(s, c.idItem, idGancheira, pergunta);
                if (r.situacao == ResultadoEstorno::Recusado) {
                    recusaTexto = r.mensagem;
                    // Marks a refusal that came from EstornaItemRecepcao and not from
                    // verificaCaixa, as the two may be shown in different ways below.
                    recusaPallet = true;
                    break;
                }
                if (r.situacao == ResultadoEstorno::NaoReaberto) {
                    recusaTexto = std::string{};
                    break;
                }
            }
        } else {
            // Hook id 0 stands for a box taken back by itself.
            const auto r = EstornaItemRecepcao(s, caixa.idItem, 0, pergunta);
            if (r.situacao == ResultadoEstorno::Recusado) {
                recusaTexto = r.mensagem;
                recusaPallet = true;
            } else if (r.situacao == ResultadoEstorno::NaoReaberto) {
                recusaTexto = std::string{};
            }
        }
        // Messages come only after the transaction has ended, so it is not held open while the
        // operator reads them.
        if (recusaTexto) {
            t.rollback();
        } else {
            t.commit();
        }
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ui::showError(std::string(e.what()) + "\r" + "Problemas ao confirmar processo. Processo cancelado!",
                      ".:: Erro ::.");
        return;
    }
    if (recusaTexto) {
        // NaoReaberto ends here: the work is rolled back and nothing more is said.
        if (recusaTexto->empty())
            return;
        // The pallet's refusals are error boxes; the box's own, the shop-floor message.
        if (recusaPallet && recusaTexto->rfind("Atenção!", 0) == 0)
            ui::showError(*recusaTexto);
        else
            mensagem->Exibe(*recusaTexto, true, 14);
        return;
    }
    // The caller's callback runs once for a single box, after its commit, and not for a hook.
    if (!gancheira && abertura_.contadorCaixa)
        abertura_.contadorCaixa();
}

// It is also the end of each confirmed OK, through Retoma, so whatever is added here runs after a
// success as well.
void TF_Recepcao_Produto_Estornar::btnCancelClick()
{
    edtNumeroCaixa->clear();
    if (edtNumeroCaixa->isEnabled())
        edtNumeroCaixa->setFocus();
    limpa();
    retomaRfid();
}

void TF_Recepcao_Produto_Estornar::keyPressEvent(QKeyEvent* e)
{
    ui::TSpeedButton* b = nullptr;
    switch (e->key()) {
    case Qt::Key_F5:
        b = btnOk;
        break;
    case Qt::Key_F4:
        b = btnCancel;
        break;
    case Qt::Key_F8:
        // While hidden, F8 has no button and the key goes on to the base class.
        b = btnConfigurar->isHidden() ? nullptr : btnConfigurar;
        break;
    case Qt::Key_F9:
        b = btnExecutar;
        break;
    case Qt::Key_F10:
        b = B_Sair;
        break;
    default:
        break;
    }
    // A key held with a modifier is left to the base class. A plain one is consumed even when its
    // button is disabled, so it has no second meaning there.
    if (b && e->modifiers() == Qt::NoModifier) {
        if (b->isEnabled())
            b->click();
        e->accept();
        return;
    }
    TF_Single_Form5::keyPressEvent(e);
}

void TF_Recepcao_Produto_Estornar::closeEvent(QCloseEvent* e)
{
    // Timer and port are released as soon as the window closes, since the object may live on. The
    // destructor repeats both calls, and each first tests whether there is anything to stop.
    paraTimerRfid();
    fechaLeitor();
    TF_Single_Form5::closeEvent(e);
}

// True tells that the window was shown, not that something was taken back; false means it never
// opened. Without a session it returns without a message. The refusals are warning boxes because
// the window, which owns mensagem, does not exist yet.
bool AbreEstornoRecepcao(ReceptionContext& contexto, AberturaEstorno abertura, QWidget* parent)
{
    if (!contexto.session)
        return false;
    if (!PermiteEstornarRecepcao(*contexto.session)) {
        ui::showWarning("Usuário sem permissão para estornar a recepção!");
        return false;
    }
    if (RecepcaoEncerradaNoBanco(*contexto.session, contexto.idRecepcao())) {
        ui::showWarning("Recepção encerrada!");
        return false;
    }
    TF_Recepcao_Produto_Estornar janela(contexto, std::move(abertura), parent);
    ui::execModal(janela);
    return true;
}

} // namespace kovra::reception
