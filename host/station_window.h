#pragma once
// The host at a station: its login, its main window with the menus that call the library
// (the reception list, the certificates and guides), and the certificate window it shows.
#include "certificate_print.h"

#include <QDialog>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovra::db {
class Connection;
class Session;
} // namespace kovra::db

namespace kovra::host {

// User and password, checked against the plant's users as `kovra-host run` checks them; three
// refusals and the login gives up.
class StationLogin : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const std::string& user, const std::string& password)>;
    StationLogin(const std::string& user, Check check, QWidget* parent = nullptr);
    std::string user() const;
    // The password typed, handed over once and forgotten by the window.
    std::string takePassword();

    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btEntrar;
    QPushButton* btCancelar;

private:
    void entra();
    Check check_;
    int refusals_ = 0;
    std::string password_;
};

// The certificate window: the pages as printed, in the form's own characters.
class StationCertificateView : public QDialog {
    Q_OBJECT
public:
    StationCertificateView(const std::string& title, const std::string& text, const std::string& where,
                           QWidget* parent = nullptr);
    QPlainTextEdit* mmPaginas;
};

// "Certificados e Guias": the shipment's orders, the document number, the export, the document's
// fields an operator sets (series and seal time filled from the shipment, degrees, copies,
// observations and the invoice, consignee and destination overrides), and where the pages go
// (a PDF file or one of the station's printers).
class StationCertificates : public QDialog {
    Q_OBJECT
public:
    StationCertificates(ExtensionLibrary& library, std::shared_ptr<db::Session> session, QWidget* parent = nullptr);

    QComboBox* cbEmbarque; // the shipments of the plant: choosing one fills its orders
    QLineEdit* edPedidos;
    QLineEdit* edDocumento;
    QComboBox* cbExportacao;
    QLineEdit* edSerie;     // the invoices' series
    QLineEdit* edHoraLacre; // hh:mm:ss, the shipping list's departure
    QLineEdit* edGraus;
    QLineEdit* edVias;
    QLineEdit* edObservacoes; // the body observations ("\n" a line break, as print --set takes them)
    QLineEdit* edNotas;       // overrides: empty prints the shipment's own
    QLineEdit* edConsignatario;
    QLineEdit* edDestinoDocumento;
    QComboBox* cbDestino; // "Arquivo PDF" first, then the station's printers
    QLineEdit* edArquivo;
    QPushButton* btImprimir;
    QPushButton* btFechar;

private:
    void imprime();
    // The series and seal time of the typed orders' shipment.
    void preencheDoEmbarque();
    ExtensionLibrary& library_;
    std::shared_ptr<db::Session> session_;
};

class StationWindow : public QMainWindow {
    Q_OBJECT
public:
    StationWindow(ExtensionLibrary& library, std::shared_ptr<db::Session> session, const std::string& title,
                  QWidget* parent = nullptr);
    void abreRecepcao();
    void abreCertificados();

    QAction* acRecepcao;
    QAction* acCertificados;
    QAction* acSair;
    QLabel* lblEstado;

protected:
    // Closing the station's window ends the run: the host then lets the library go (LibExit).
    void closeEvent(QCloseEvent* e) override;

private:
    ExtensionLibrary& library_;
    std::shared_ptr<db::Session> session_;
};

} // namespace kovra::host
