#pragma once
// TF_Recepcao_Produto_Estornar ("Recepção Produto Estornar"): takes boxes back out of the reception
// being edited. The operator reads (serial reader), types or tags (RFID) a received box, or a hook
// label ("G" + the hook id), checks what is shown and confirms with <F5> &OK: the box's received
// item is deleted with what links to it, a hook's boxes all together or none of them.
//
// The window knows its opener only through AberturaEstorno: the barcode layouts, the box counter
// and the RFID tag source of the window that opened it (the stock-return window has no counter and
// no tag).
#include "common/RotinasPeriferico.h"
#include "forms/C_Single_Form5.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/reading/barcode_layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kovra::reception {

// Which window opened the reversal.
enum class OrigemEstorno { DetalheRecepcao, RetornoEstoque };

struct AberturaEstorno {
    OrigemEstorno origem = OrigemEstorno::DetalheRecepcao;
    // The barcode layout of a code length as the opener reads codes (null: the plant's layouts).
    std::function<BarcodeLayout(int comprimento)> localizaParametros;
    // One box fewer on the opener's counter (null: the opener has no counter).
    std::function<void()> contadorCaixa;
    // The opener's antenna (null: no tags).
    std::shared_ptr<RfidLink> rfid;
    // Where the tag polling runs (null: a Qt timer).
    std::shared_ptr<Scheduler> scheduler;
};

// A box as the window shows it (the newest stock box of that number).
struct CaixaEstorno {
    std::string numeroCaixa;  // as stored
    std::string descricao;    // code " - " description
    std::string numeroLote;   // lot " - " lot description
    std::string dataProducao; // DD/MM/YYYY
    double quantidade = 0, pesoBruto = 0, taraTotal = 0, pesoLiquido = 0;
    bool cancelado = false, expedido = false;
    double idItem = 0;      // received item (0: none)
    double idRecepcao = 0;  // reception of the received item
    double idGancheira = 0; // hook of the box (0: none)
};

// "NN.NNN.NNN-NNN" for an 11-character box number, any other number as stored.
std::string FormataNumeroCaixaEstorno(const std::string& numero);
// A hook id as its label shows it: the id padded to 11 digits, "NN.NNN.NNN-NNN".
std::string FormataGancheira(double idGancheira);

class TF_Recepcao_Produto_Estornar : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    TF_Recepcao_Produto_Estornar(ReceptionContext& contexto, AberturaEstorno abertura, QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Estornar() override;

    ui::TSpeedButton* btnOk;         // <F5> &OK
    ui::TSpeedButton* btnCancel;     // <F4> &Cancel
    ui::TSpeedButton* btnConfigurar; // <F8> Configurar
    QLineEdit* edtNumeroCaixa;
    ui::TSpeedButton* btnExecutar; // <F9>
    QLabel* lblRecepcao;
    QCheckBox* cbLeituraManual;
    QGroupBox* gbDetalhes;
    QLabel* lblProduto;
    QLabel* lblLote;
    QLabel* lblDataProducao;
    QLabel* lblQuantidade;
    QLabel* lblNumeroSerie;
    QLabel* lblPesoBruto;
    QLabel* lblTara;
    QLabel* lblPesoLiquido;

    devices::SerialPort ComPortLeitor;
    devices::DataPacket ComDataPacket2;
    std::unique_ptr<pallets::TF_ImpressaoEtiquetasMensagem> mensagem;
    TParametrizacaoPeriferico parametroPeriferico;

    const AberturaEstorno& abertura() const { return abertura_; }
    bool lendoGancheira() const { return lendo_gancheira; }
    bool consultou() const { return consultou_; }
    bool timerRfidAtivo() const { return timerAtivo_; }

    void FormShow() override;
    void cbLeituraManualClick();
    // A reader frame (serial packet, or a tag's box number followed by CR LF).
    void LeituraFrame(const std::string& frame);
    void Executar();
    void btnOkClick();
    void btnCancelClick();
    void btnConfigurarClick();
    // One tick of the 1-second tag polling.
    void onRfidTick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool usaRfid() const;
    void iniciaTimerRfid();
    void paraTimerRfid();
    // After a refusal, a reversed box or a failed confirmation: the polling again, the tag forgotten.
    void retomaRfid();
    void abreLeitor();
    void fechaLeitor();
    BarcodeLayout layout(int comprimento);
    // Reads and checks a box; the refusal when it may not be taken back.
    std::optional<std::string> verificaCaixa(const std::string& numero, bool daGancheira, CaixaEstorno& caixa);
    void carregaCaixa(const std::string& numero);
    void carregaGancheira(const std::string& texto);
    void recusa(const std::string& texto);
    void limpa();
    void mostra(const CaixaEstorno& c);
    // The right and the open reception, as the database has them now; false after saying why not.
    bool podeEstornar();
    void confirma();

    ReceptionContext& contexto_;
    AberturaEstorno abertura_;
    std::shared_ptr<Scheduler> scheduler_;
    std::string dadosEntrada;
    std::string numero_caixa;
    bool lendo_gancheira = false;
    bool consultou_ = false;
    std::string UltimaTagLocal;
    CaixaEstorno caixa_;
    double gancheira_ = 0;
    bool timerAtivo_ = false;
    Scheduler::Id timerId_ = 0;
};

// Opens the reversal window modally for the reception of the context and releases it; the opener
// then reads its item lists again. Refused (false) without the user's right or on a reception closed
// in the database.
bool AbreEstornoRecepcao(ReceptionContext& contexto, AberturaEstorno abertura, QWidget* parent = nullptr);

} // namespace kovra::reception
