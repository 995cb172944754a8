#pragma once
// TF_Recepcao_Produto_Inconsistencias: the divergences of a reception (boxes missing, in excess or
// of another weight), searched, marked and justified before the reception may close; and
// TF_Recepcao_Produto_Justificar, the justification text.
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/ui/banded_grid.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

// The predicate of a search operator over the parameter P: "Contendo" LIKE ('%'|| P ||'%'),
// "Iniciado" LIKE ( P ||'%'), "Finalizado" LIKE ('%'|| P ), any other operator the operator, a
// blank and P.
std::string MontaCondicao(const std::string& operador, const std::string& parametro);

class TF_Recepcao_Produto_Justificar : public forms::TFilter5 {
    Q_OBJECT
public:
    explicit TF_Recepcao_Produto_Justificar(QWidget* parent = nullptr);
    static constexpr int kMaximo = 200;
    QPlainTextEdit* Memo1;
    std::string texto() const;

protected:
    void showEvent(QShowEvent* e) override;
};

class TF_Recepcao_Produto_Inconsistencias : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    // The reception and its type ("N": stock return); depoisJustificar reopens what the caller shows
    // of the divergences (the list's count).
    TF_Recepcao_Produto_Inconsistencias(std::shared_ptr<db::Session> sessao, double idRecepcao,
                                        const std::string& tipoRecepcao, std::function<void()> depoisJustificar = {},
                                        QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Inconsistencias() override;

    ui::TSpeedButton* SpeedButton4; // &Justificar
    ui::TSpeedButton* B_Desfazer;
    QComboBox* cmbCampo;
    QComboBox* cmbOperador;
    QLineEdit* edtPesquisa;
    ui::TSpeedButton* B_Pesquisa;
    ui::TSpeedButton* b_SelecionarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;
    ui::TDBBandedGrid* cxGrid1;
    std::unique_ptr<db::Query> Q_HistoricoRecepcaoProduto;
    TF_Recepcao_Produto_Justificar* F_Recepcao_Produto_Justificar;
    std::vector<std::string> sqlInconsistencias;

    void FormShow() override;
    // Runs the search of the chosen entry, operator and text; false (a message shown, the query
    // as it was) when the text cannot be compared with the column.
    bool B_PesquisaClick();
    void SpeedButton4Click();
    void B_DesfazerClick();

    // The search entries in order (as cmbCampo lists them) and the column each searches.
    struct Entrada {
        std::string texto;
        std::string coluna;
        enum Tipo { Texto, Numero, Data } tipo = Texto;
    };
    const std::vector<Entrada>& entradas() const { return entradas_; }

private:
    void abre();
    void atualizaDesfazer();

    std::shared_ptr<db::Session> sessao_;
    double idRecepcao_;
    std::string tipo_;
    std::function<void()> depoisJustificar_;
    std::vector<Entrada> entradas_;
};

} // namespace kovra::reception
