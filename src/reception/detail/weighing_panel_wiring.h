#pragma once
// Connects the product side of the weighing panel (reception_weighing_panel.h) to the reception
// detail window: the box number's exit, search button and F3; the product's search button
// (B_Produto, beside the product) and F3; the weight and pieces edits' change, exit and keys;
// the menu items Produto (F2), Confirma (F5) and Peso (F6); and closing the weight to a user who
// must weigh by box number (the show's step, and on leaving the entry form), on the window's controls (DetailWidgets); the
// material panel's are only focused or clicked, never decided here.
#include "reception/header/reception_header_lookups.h"

#include <QObject>

#include <initializer_list>

class QAction;
class QLineEdit;

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;

// Not a child of the window: the window owns it and ends it before its widgets go (it watches the
// application's events).
class WeighingPanelWiring : public QObject {
public:
    // `pesquisa` null: the library's search window.
    explicit WeighingPanelWiring(TF_Recepcao_Produto_Detalhe& janela, Pesquisador pesquisa = {});
    ~WeighingPanelWiring() override;

    Pesquisador pesquisa;
    QAction* Produto1 = nullptr;  // F2
    QAction* Confirma1 = nullptr; // F5
    QAction* Peso1 = nullptr;     // F6

    void edtNumeroCaixaExit();
    void btnNumeroCaixaClick();
    void B_ProdutoClick();
    void edPesoChange();
    void edPesoExit();
    void AjustaPesoPorNumeroCaixa();
    void Produto1Click();
    void Peso1Click();
    void Confirma1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void liga();
    int formaEntrada() const;
    bool podeFocar(QWidget* w) const;
    void focaCampos(std::initializer_list<QLineEdit*> campos);

    TF_Recepcao_Produto_Detalhe& janela_;
    double produtoMinimo_ = -1; // the product whose minimum weight is kept
    double pesoMinimo_ = 0;
};

} // namespace kovra::reception
