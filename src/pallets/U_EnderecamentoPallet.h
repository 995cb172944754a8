#pragma once
// Pallet addressing in the cold chamber: the operator reads chamber, address and pallet labels
// (serial reader or the barcode edit) and each accepted pallet label puts the pallet into the
// address at once ("Entrada") or takes it out of its address ("Saída"). Every refusal is a large
// message with the error sound and changes nothing. The statements are its PalletAddressing's
// (pallets/pallet_addressing.h).
#include "common/RotinasPeriferico.h"
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "pallets/pallet_addressing.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::devices {
class DataPacket;
class SerialPort;
} // namespace kovra::devices

namespace kovra::pallets {

class TF_ImpressaoEtiquetasMensagem;

// What a read label is, by its first character and the operation ('E' Entrada, 'S' Saída).
enum class TipoLeitura { Camara, Endereco, Pallet, Ignorada };
TipoLeitura ClassificaLeitura(const std::string& texto, char operacao, bool painelCamara);

// The list query's SQL with its marker replaced by an IN list of bound parameters (":PALLET_1",
// ...), or by "IN (0)" for an empty list; the parameters to bind come back in `params`.
std::string ClausulaInPallets(const std::string& sql, const std::vector<std::int64_t>& pallets, db::Params& params);

// A search through the shared search window (a window of its own when the library created none).
db::Value PesquisaGlobal(QWidget* dono, const std::string& sql, int campoResultado, int campoPadrao, int estilo,
                         const std::string& ordem, const db::Params& params = {});

// The shared message dialog of the addressing and reversal windows (null when none).
TF_ImpressaoEtiquetasMensagem*& F_ImpressaoEtiquetasMensagem();

class TF_EnderecamentoPallet : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_EnderecamentoPallet(QWidget* parent = nullptr);
    ~TF_EnderecamentoPallet() override;

    // Controls.
    ui::TSpeedButton* b_consulta;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* B_CodBarManual;
    ui::TSpeedButton* b_confirma; // hidden "Confirma"
    QGroupBox* rgOperacao;
    QRadioButton* rbEntrada;
    QRadioButton* rbSaida;
    QFrame* pnlCamara;
    TNumEdit* nEdtCamara;
    ui::TSpeedButton* b_Camara;
    QLabel* lblCamara;
    QFrame* pnlEndereco;
    TNumEdit* nEdtEndereco;
    ui::TSpeedButton* b_endereco;
    QLabel* lblEndereco;
    QFrame* pnlCodBar;
    QLineEdit* EdtCodBar;
    ui::TDBGrid* grdEndPallet;
    devices::SerialPort* ComPort3;
    devices::DataPacket* ComDataPacketLeitor;

    PalletAddressing enderecamento;
    std::unique_ptr<db::Query> Q_EnderecamentoPallet;
    std::unique_ptr<ui::DataSource> DS_EnderecamentoPallet;

    // State.
    std::string DadosEntrada;
    std::string sqlEnderecamentoPallet;
    std::vector<std::int64_t> palletsLidos; // in reading order
    std::string clausula_in;                // the same, as "1, 2"
    std::string ultimo_pallet_lido;
    TParametrizacaoPeriferico parametroPeriferico;
    double V_ID_CAMARA = 0;
    double V_ID_ENDERECO = 0;
    double V_ID_DESTINO_ABATE_ENDERECO = 0; // the address's market; 0 none
    double v_old_camara = 0, v_new_camara = 0, v_old_endereco = 0, v_new_endereco = 0;
    bool montando_pallet = false;

    // Opening: the station's settings and Q_Parametros, then the reader and the panels.
    void FormShow() override;
    void CarregaParametros();
    void PreparaLeitor();
    bool informaCamara() const { return informaCamara_; }
    char Operacao() const { return rbSaida->isChecked() ? 'S' : 'E'; }
    void SetaOperacao(char operacao);

    // One read label (serial packet, barcode edit, manual input).
    void ProcessaLeitura(const std::string& lido);
    void LePalletCodigoBarras(const std::string& texto);
    bool ValidaMisturaProdutos(double idPallet, double idEndereco, double idCamara);
    void b_confirmaClick();
    void nEdtEnderecoExit();
    void nEdtCamaraExit();
    void VerificaEnderecoBloqueado(double idEndereco);
    void ReiniciaListaPallets();
    void AtualizaLista();
    void b_enderecoClick();
    void b_CamaraClick();
    void b_consultaClick();
    void B_CodBarManualClick();
    void SpeedButton3Click();

    // The message dialog (creates the shared one when there is none).
    void Mensagem(const std::string& texto, bool noPainel = false, int fonte = 0);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void PacoteLeitor(const QByteArray& dados);
    void RecusaEndereco(const std::string& texto);
    double empresa() const;
    bool serial() const { return parametroPeriferico.TipoLeitor == "S"; }
    bool informaCamara_ = false;
    std::optional<std::int64_t> parametroInformaCamara_; // the settings' value (nullopt: not read, or no row)
    bool dialogoProprio_ = false;
};

} // namespace kovra::pallets
