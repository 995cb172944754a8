#pragma once
// TF_Recepcao_Produto: the reception list. It lists the receptions of one company and one type,
// filtered by state and period, and opens one for a new reception, a change or a look through the
// detail window of its type, made by a factory. It owns the ReceptionContext of the reception being
// opened and fills it for each opening: the record, the reception's own company with its settings,
// the station, the user, and a password confirmation that serves that opening only.
#include "forms/C_DetailGrid5.h"
#include "forms/C_EntryGrid5.h"
#include "reception/closing/reception_closing.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

namespace kovra::reception {

// Makes the detail window of a reception type, given the context of the opening and the services;
// null when the type has no window yet (its New and Change stay disabled).
using DetailWindowFactory = std::function<std::unique_ptr<forms::TF_DetailGrid5>(
    const std::string& tipoRecepcao, ReceptionContext& contexto, ReceptionServices& servicos, QWidget* dono)>;

inline constexpr const char* kMsgExcluirEncerrada = "Não é permitido excluir uma recepção já encerrada!";
inline constexpr const char* kMsgRecepcaoEncerrada =
    "Recepção Encerrada !!!\rSerá possível somente visualizar os dados.";
inline constexpr const char* kTituloInformacao = ".:: Informação ::.";
inline constexpr const char* kMsgSemPermissao = "Usuário sem permissão para esta Operação! ";

// The reception types the list offers, in the order of its radio group.
struct TipoRecepcaoLista {
    const char* valor;
    const char* descricao;
};
inline constexpr TipoRecepcaoLista kTiposRecepcao[] = {
    {"E", "Transferência Produto"},    {"N", "Retorno Estoque (NFe Cancelada)"},
    {"X", "Transferência Triangular"}, {"C", "Compra de Produtos"},
    {"R", "Produto Rastreado"},        {"A", "Retorno de Armazenagem"},
};

// Text colour of a list row: open blue, closed and printed or finished green, closed black.
enum class CorLinha { Azul, Preto, Verde };
CorLinha CorDaLinha(bool encerrada, bool processoFinalizado, bool impresso);

class TF_Recepcao_Produto : public forms::TF_EntryGrid5 {
    Q_OBJECT
public:
    TF_Recepcao_Produto(ReceptionServices servicos, DetailWindowFactory fabrica, QWidget* parent = nullptr);
    ~TF_Recepcao_Produto() override;

    ui::TSpeedButton* B_Imprime;
    ui::TSpeedButton* B_Encerra;
    ui::TSpeedButton* B_RelDivergencias;
    QWidget* Panel1;
    QComboBox* DBLookupComboBox1; // company: item data = CODIGO_EMPRESA
    QCheckBox* cbAbertos;
    QCheckBox* cbEncerrados;
    QCheckBox* CheckBox2; // "Processo Finalizado"
    QCheckBox* cbPeriodo;
    QLineEdit* cxDateEdit1; // "dd/mm/yyyy"
    QLineEdit* cxDateEdit2;
    QGroupBox* rgTipoRecepcao;
    QButtonGroup* rgTipoRecepcaoItens; // ids: index in kTiposRecepcao
    ui::TDBGrid* DBGrid1;
    ui::TMenuItem* Localiza1;
    ui::TMenuItem* Imprime2;
    ui::TMenuItem* Encerrar1;
    ui::TMenuItem* RelatrioDivergncia1;

    std::unique_ptr<db::Query> Q_Empresa;
    std::unique_ptr<db::Query> Q_Parametros;
    std::unique_ptr<db::Query> Q_NotaEntradaParametro;

    double V_IMPRIME_RECEPCAO_PRODUTO = 0;
    double FSequencialNotaEntrada = 0;
    int controle = 0;
    int VERSAO_CONTROLE_ESTOQUE = 0;
    bool Encerrou = false;
    bool vDevolucaoSaidaBoletim = false;
    db::Value codigoPaisEmpresa;

    // The opening in progress (or the last one).
    ReceptionContext& contexto() { return contexto_; }
    ReceptionServices& servicos() { return servicos_; }

    double EmpresaSelecionada() const;
    std::string TipoSelecionado() const;
    void SelecionaTipo(const std::string& tipo);
    void SelecionaEmpresa(double codigoEmpresa);
    // Whether the selected type can be opened (it has a detail window).
    bool TipoTemJanela() const;

    // Handlers.
    void FormShow() override;
    void FormClose() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void AtualizaGrid();
    void cbPeriodoClick();
    void MainTableBeforeOpen();
    void MainTableAfterOpen();
    void MainTableAfterScroll();
    void MainTableAfterInsert();
    void MainTableBeforePost();
    void MainTableBeforeDelete();
    // Closes the current reception, or reopens it when closed (the button's caption tells which).
    void B_EncerraClick();
    // Tests and the host adjust the closing's seams (the divergence window, the publication).
    std::function<void(ClosingSeams&)> ajusteEncerramento;

    // Reports of the list: the reception report of the current (closed) reception, previewed and,
    // once printed, marked printed; the divergence report of its day and reception.
    void B_ImprimeClick();
    void B_RelDivergenciasClick();
    // Both report buttons for the current row and the user's print right.
    void HabilitaRelatorios();

    // Fills the context for opening the current record of company `codigoEmpresa`.
    void PreparaAbertura(double codigoEmpresa);
    // The password confirmation of one opening (TF_Login over the services' authenticator).
    bool ConfirmaSenha();

private:
    void AplicaPortoes(); // buttons by rights, rows and the selected type
    void AbreDetalhe(const std::function<void(forms::TF_DetailGrid5&)>& entrada);
    void LigaRelatorios(); // the report buttons' wiring
    ReceptionServices servicos_;
    DetailWindowFactory fabrica_;
    ReceptionContext contexto_;
};

} // namespace kovra::reception
