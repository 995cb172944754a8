#pragma once
// The detail window's smaller actions: the station's RFID antenna and its last tag, the scale
// choice, GRF loading for the window's label layouts, the reversal button and the pallet frame in
// its panel (the frame's keys and its seam are pallet_frame's). The assembly connects them
// (DetailActionsWiring); each piece also stands alone so that it can be driven without the window.
#include "devices/rfid/U_RFID.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/windows/pallet_frame.h"

#include <QObject>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QWidget;

namespace kovra::pallets {
class TF_FramePaletizar;
}

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;
class TF_SelecionarBalanca;

// The station's RFID antenna: the socket, the reader record and the last tag read (UltimaTag),
// which the item writer links to the next box written. A socket fault is shown once, the socket
// is reset and the connection retried quietly on the scheduler until it holds again; the next
// fault after that is shown again.
class AntenaRecepcao : public QObject, public RfidLink {
    Q_OBJECT
public:
    explicit AntenaRecepcao(std::shared_ptr<Scheduler> scheduler, QObject* parent = nullptr);
    ~AntenaRecepcao() override;

    // ConfiguraAntenaRFID for the station and company: true when the station reads tags.
    bool Configura(const std::string& estacao, double codigoEmpresa);
    // Closes the connection and stops retrying (the window closes).
    void Desativa();
    bool utilizaRfid() const { return utiliza_; }

    // RfidLink: "0" until a tag is read.
    std::string ultimaTag() const override { return UltimaTag; }
    void limpaTag() override { UltimaTag.clear(); }

    // What the antenna sent (ssClientRead): whole readings become the last tag when it is 2 to
    // 128 characters long and differs from it.
    void Recebe(std::string_view dados);
    // A socket fault (ssClientError).
    void Falha(QAbstractSocket::SocketError erro);

    std::string UltimaTag = "0";
    TReaderRFID leitor;
    TModeloLeitorRFID modelo = 0;
    QTcpSocket ssClient;
    std::chrono::milliseconds retentativa{2000};

private:
    void agendaReconexao();
    std::shared_ptr<Scheduler> scheduler_;
    std::string pendente_;
    bool utiliza_ = false;
    bool falhaMostrada_ = false;
    bool ativa_ = false;
    Scheduler::Id reconexao_ = 0;
};

// "Balança": the station's scales; a choice becomes the station's only default, the operator is
// told "Aplicando configurações! " and the result is true (the window closes to load it). The
// dialog is released in every case. `executa` runs the dialog (default: modally).
bool EscolheBalanca(int codigoEmpresa, const std::string& estacao, int idParametroBalancaItem, QWidget* pai = nullptr,
                    const std::function<void(TF_SelecionarBalanca&)>& executa = {});

// Key 99 of KOVRA.CLAUSULA_IN: the window's box, hanging-rail, pallet and hook label layouts (a
// layout not set is left out).
void PreparaLayoutsGRF(const ReceptionContext& contexto);
// "Carregar GRF": the layouts under key 99, then the package window (modal; `executa` runs it).
void CarregaGRF(const ReceptionContext& contexto, QWidget* pai = nullptr,
                const std::function<void(QWidget&)>& executa = {});

// "Estornar" (button and menu): the last tag cleared, the reversal window, the last tag cleared
// again, the items refreshed; the refresh also when the reversal ends with an error.
void Estorna(RfidLink* antena, const std::function<void()>& abrirEstorno, const std::function<void()>& atualiza);
// The button and menu are enabled on an open reception once the reversal window is there.
bool EstornoHabilitado(bool encerrada, bool temJanelaEstorno);

// The label-quantity dialog over a weighing: each label repeats the weighing until one fails.
// True when every label was made.
bool ImprimeEtiquetasPesagem(double codigoEmpresa, const std::function<bool()>& pesagem,
                             const std::function<void()>& detalhe, QWidget* pai = nullptr,
                             const std::function<void(QWidget&)>& executa = {});

// The window's actions: antenna at show and close, the pallet frame in its panel (prepared with
// the current item row's product, port kept in step with the port list, grid following the item
// row), the pallet keys, "Balança", "Carregar GRF" and "Estornar", connected when made.
// `abrirEstorno` opens the reversal window (unset: "Estornar" stays off).
class DetailActionsWiring : public QObject {
public:
    explicit DetailActionsWiring(TF_Recepcao_Produto_Detalhe& janela);
    ~DetailActionsWiring() override;

    std::shared_ptr<AntenaRecepcao> antena;
    pallets::TF_FramePaletizar* frame = nullptr;
    std::function<void()> abrirEstorno;
    // The window's weighing confirmation (true when it wrote its box), for the label-quantity
    // dialog that repeats it.
    std::function<bool()> executaPesagem;
    // Runs a modal dialog (tests replace it; unset: QDialog::exec).
    std::function<void(QWidget&)> executaModal;

private:
    void modal(QWidget& w) const;
    void estorna();
    void habilitaEstorno();

    TF_Recepcao_Produto_Detalhe& janela_;
    QAction* menuEstornar_ = nullptr;
};

} // namespace kovra::reception
