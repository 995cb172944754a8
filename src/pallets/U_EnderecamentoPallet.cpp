/*
 * Drives a window that stores pallets in addresses or takes them out, from labels read by a serial
 * reader, typed in the barcode edit or entered by hand. These inputs meet in ProcessaLeitura,
 * which sorts a label by its first letter: chamber and address labels fill their edits and run the
 * edits' exit handlers, which set the ids used as the target; a pallet label is checked, added to
 * palletsLidos and confirmed at once. The grid is refilled from palletsLidos after each change, so
 * it lists the pallets read since the last reset. Changing the operation, chamber or address
 * resets that list. Station settings have to be loaded before the reader is prepared, because they
 * decide between serial and typed input.
 */
#include "pallets/U_EnderecamentoPallet.h"

#include "common/Rotinas.h"
#include "common/U_KOVRA.h"
#include "forms/C_PesquisaGlobal5.h"
#include "pallets/U_ConsultaPallet.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/db/format.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovra::pallets {

namespace {

// The list query has to carry this exact text, since ClausulaInPallets uses it to find the place
// for its filter.
constexpr const char* kMarcador = "/*CLAUSULA IN*/";
constexpr const char* kEnderecoNaoEncontrado = "Endereço não encontrado ou não disponível!";
constexpr const char* kCamaraNaoEncontrada =
    "Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por favor, verifique!";

std::string apara(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    // A text of blanks only has no first non-blank, so it comes back empty instead of reaching
    // substr with npos.
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The rest of a chamber or address label: its letter replaced by blanks, trimmed.
std::string resto(const std::string& texto, char letra)
{
    // Each occurrence of the letter becomes a blank instead of being removed, so digits on either
    // side of one do not join: "C 15" gives "15", while "E1E2" gives "1 2" and not "12".
    std::string r = texto;
    std::replace(r.begin(), r.end(), letra, ' ');
    return apara(r);
}

// A null or non-numeric value counts as 0.
double numero(const db::Value& v) { return v.number().value_or(0.0); }

// The first character of a UTF-8 text (one code point).
std::string primeiroCaractere(const std::string& s)
{
    if (s.empty())
        return {};
    // The lead byte gives the length of the sequence: below 0xC0 one byte, from 0xC0 two, from
    // 0xE0 three, from 0xF0 four. "É" starts with 0xC3, so two bytes are taken and the message
    // does not show half a character.
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    // The minimum guards against a text cut in the middle of its last character.
    return s.substr(0, std::min(n, s.size()));
}

} // namespace

// Decides by the first non-blank character only; the rest of the label is checked later by the
// branch that handles it. With operation 'E', "E120" is an address and "P77" a pallet; with 'S',
// "E120" is ignored because taking a pallet out needs no target.
TipoLeitura ClassificaLeitura(const std::string& texto, char operacao, bool painelCamara)
{
    const std::string t = apara(texto);
    if (t.empty())
        return TipoLeitura::Ignorada;
    const char c = t[0];
    if (c == 'C' || c == 'E') {
        if (operacao != 'E')
            return TipoLeitura::Ignorada;
        if (c == 'E')
            return TipoLeitura::Endereco;
        // Chamber labels count only while the chamber panel is in use; otherwise the chamber
        // follows from the address.
        return painelCamara ? TipoLeitura::Camara : TipoLeitura::Ignorada;
    }
    // Everything else is taken as a pallet, even without the leading "P", so that
    // LePalletCodigoBarras can tell the operator what is wrong with the label.
    return TipoLeitura::Pallet;
}

std::string ClausulaInPallets(const std::string& sql, const std::vector<std::int64_t>& pallets, db::Params& params)
{
    // The caller's list is emptied first, so parameters of an earlier statement are not bound to
    // this one.
    params.clear();
    std::string lista;
    for (std::size_t i = 0; i < pallets.size(); ++i) {
        // Names count from 1 and match the placeholders: pallets 15 and 20 give "IN (:PALLET_1,
        // :PALLET_2)", with 15 and 20 as the bound values.
        const std::string nome = "PALLET_" + std::to_string(i + 1);
        lista += (i ? ", :" : ":") + nome;
        params.emplace_back(nome, db::Value(pallets[i]));
    }
    // An empty list still produces a filter. Leaving the clause out would make the statement run
    // without any limit on the pallets.
    const std::string clausula = " AND PA.ID_PALLET IN (" + (lista.empty() ? std::string("0") : lista) + ")";
    return U_KOVRA::SubstituiTexto(sql, kMarcador, clausula);
}

db::Value PesquisaGlobal(QWidget* dono, const std::string& sql, int campoResultado, int campoPadrao, int estilo,
                         const std::string& ordem, const db::Params& params)
{
    auto* pesquisa = forms::F_PesquisaGlobal5();
    // Declared outside the if, so that a window created here lives until Open has returned its
    // value.
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(dono);
        pesquisa = local.get();
    }
    return pesquisa->Open(sql, campoResultado, campoPadrao, 0, static_cast<forms::pgStyle>(estilo), ordem, params);
}

TF_ImpressaoEtiquetasMensagem*& F_ImpressaoEtiquetasMensagem()
{
    // The caller gets a reference to this pointer, so a window can both install the dialog and set
    // it back to null.
    static TF_ImpressaoEtiquetasMensagem* dialogo = nullptr;
    return dialogo;
}

TF_EnderecamentoPallet::TF_EnderecamentoPallet(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName("F_EnderecamentoPallet");
    setWindowTitle(QString::fromUtf8("Endereçamento Pallets"));
    B_Sair->setText("<F1> &Sair");
    b_consulta = AddButton("b_consulta", "<F2> &Consulta");
    b_consulta->setVisible(false);
    SpeedButton3 = AddButton("SpeedButton3", "<F8> Configurar");
    B_CodBarManual = AddButton("B_CodBarManual", "CodBar &Manual");
    b_confirma = AddButton("b_confirma", "Confirma");
    b_confirma->setVisible(false);

    rgOperacao = new QGroupBox(QString::fromUtf8("Operação - F7"), ClientArea);
    rgOperacao->setObjectName("rgOperacao");
    auto* op = new QHBoxLayout(rgOperacao);
    rbEntrada = new QRadioButton("Entrada", rgOperacao);
    rbSaida = new QRadioButton(QString::fromUtf8("Saída"), rgOperacao);
    // Set before the toggled signal is connected further down, so SetaOperacao does not run on a
    // half-built window.
    rbEntrada->setChecked(true);
    op->addWidget(rbEntrada);
    op->addWidget(rbSaida);
    ClientLayout->addWidget(rgOperacao);

    // Builds one row of key hint, title, number edit, search button and description. The pointers
    // come in by reference, so the chamber and address rows fill their own members from the same
    // code.
    auto painelNumero = [this](const char* nome, const QString& tecla, const QString& titulo, TNumEdit*& edit,
                               ui::TSpeedButton*& busca, QLabel*& descricao, const char* nomeEdit,
                               const char* nomeBusca, const char* nomeDescricao) {
        auto* painel = new QFrame(ClientArea);
        painel->setObjectName(nome);
        auto* l = new QHBoxLayout(painel);
        l->addWidget(new QLabel(tecla, painel));
        l->addWidget(new QLabel(titulo, painel));
        edit = new TNumEdit(painel);
        edit->setObjectName(nomeEdit);
        edit->setDecimals(0);
        edit->setShowSeparator(false);
        l->addWidget(edit);
        busca = new ui::TSpeedButton(nomeBusca, "...", painel);
        l->addWidget(busca);
        descricao = new QLabel(painel);
        descricao->setObjectName(nomeDescricao);
        l->addWidget(descricao, 1);
        ClientLayout->addWidget(painel);
        return painel;
    };
    pnlCamara = painelNumero("pnlCamara", "F4", QString::fromUtf8("Câmara"), nEdtCamara, b_Camara, lblCamara,
                             "nEdtCamara", "b_Camara", "lblCamara");
    pnlEndereco = painelNumero("pnlEndereco", "F6", QString::fromUtf8("Endereço"), nEdtEndereco, b_endereco,
                               lblEndereco, "nEdtEndereco", "b_endereco", "lblEndereco");

    pnlCodBar = new QFrame(ClientArea);
    pnlCodBar->setObjectName("pnlCodBar");
    auto* cb = new QHBoxLayout(pnlCodBar);
    cb->addWidget(new QLabel(QString::fromUtf8("Código de Barras"), pnlCodBar));
    EdtCodBar = new QLineEdit(pnlCodBar);
    EdtCodBar->setObjectName("EdtCodBar");
    // textEdited fires for the user's typing and not for setText, so the call inside does not
    // start it again. setText also clears the modified flag and moves the cursor. Both are put
    // back: the flag tells the editingFinished handler that there is a new label, and the cursor
    // lets the user type in the middle of the text.
    connect(EdtCodBar, &QLineEdit::textEdited, EdtCodBar, [this](const QString& t) {
        const int pos = EdtCodBar->cursorPosition();
        EdtCodBar->setText(t.toUpper());
        EdtCodBar->setModified(true);
        EdtCodBar->setCursorPosition(pos);
    });
    cb->addWidget(EdtCodBar);
    ClientLayout->addWidget(pnlCodBar);

    grdEndPallet = new ui::TDBGrid(ClientArea);
    grdEndPallet->setObjectName("grdEndPallet");
    // The operator's columns; the ids and codes the window reads stay out of the grid.
    grdEndPallet->setColumns({{"ID_PALLET", "Pallet", ""},
                              {"TIPO_DESCRICAO", "Tipo", ""},
                              {"PRODUTO", "Produto", ""},
                              {"CLIENTE", "Cliente", ""},
                              {"CONTRATO", "Contrato", ""},
                              {"ENDERECO", "Endereço Almoxarifado", ""},
                              {"CAMARA", "Câmara", ""},
                              {"QUANTIDADE_CAIXA", "Qtde Etiquetas", ""},
                              {"SITUACAO_DESCRICAO", "Situação", ""},
                              {"ORIGEM", "Origem", ""}});
    ClientLayout->addWidget(grdEndPallet, 1);

    ComPort3 = new devices::SerialPort("ComPort3", this);
    ComPort3->setObjectName("ComPort3");
    ComDataPacketLeitor = new devices::DataPacket(this);
    ComDataPacketLeitor->setObjectName("ComDataPacketLeitor");
    // Connected without the guard, because PacoteLeitor wraps its own work in ui::guarded.
    connect(ComDataPacketLeitor, &devices::DataPacket::packet, this, [this](const QByteArray& d) { PacoteLeitor(d); });

    Q_EnderecamentoPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_EnderecamentoPallet->setSqlText(PalletAddressing::SqlListaPallets());
    // Kept as the template with its marker. AtualizaLista overwrites the query's text on each
    // refresh and has to start from this copy.
    sqlEnderecamentoPallet = Q_EnderecamentoPallet->sqlText();
    DS_EnderecamentoPallet = std::make_unique<ui::DataSource>(nullptr, Q_EnderecamentoPallet.get());
    grdEndPallet->setDataSource(DS_EnderecamentoPallet.get());

    ui::connectGuarded(nEdtEndereco, &TNumEdit::exited, this, [this] { nEdtEnderecoExit(); });
    ui::connectGuarded(nEdtCamara, &TNumEdit::exited, this, [this] { nEdtCamaraExit(); });
    // editingFinished comes on Enter and again when the edit loses the focus. The modified flag
    // lets a typed label through once.
    ui::connectGuarded(EdtCodBar, &QLineEdit::editingFinished, this, [this] {
        if (!EdtCodBar->isModified())
            return;
        // Cleared before the label is processed, since a message or a change of focus during
        // processing can raise editingFinished again for the same text.
        EdtCodBar->setModified(false);
        ProcessaLeitura(EdtCodBar->text().toStdString());
    });
    // The two buttons exclude each other, so rbSaida toggles on a change in either direction and
    // one connection is enough.
    ui::connectGuarded(rbSaida, &QRadioButton::toggled, this, [this](bool) { SetaOperacao(Operacao()); });
    ui::connectGuarded(b_endereco, &QToolButton::clicked, this, [this](bool) { b_enderecoClick(); });
    ui::connectGuarded(b_Camara, &QToolButton::clicked, this, [this](bool) { b_CamaraClick(); });
    ui::connectGuarded(b_consulta, &QToolButton::clicked, this, [this](bool) { b_consultaClick(); });
    ui::connectGuarded(B_CodBarManual, &QToolButton::clicked, this, [this](bool) { B_CodBarManualClick(); });
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(); });
    ui::connectGuarded(b_confirma, &QToolButton::clicked, this, [this](bool) { b_confirmaClick(); });

    // An existing dialog is shared. Only a window that creates one marks it as its own, and the
    // destructor relies on that mark.
    if (!F_ImpressaoEtiquetasMensagem()) {
        F_ImpressaoEtiquetasMensagem() = new TF_ImpressaoEtiquetasMensagem(this);
        dialogoProprio_ = true;
    }
    // Comes last because it needs the query and its template. It leaves the grid with the
    // empty-list filter.
    ReiniciaListaPallets();
}

// Members such as the query are destroyed before Qt deletes the child widgets, so a late signal
// from a child would reach handlers whose query is already gone. The signals are cut first for
// that reason.
TF_EnderecamentoPallet::~TF_EnderecamentoPallet()
{
    // Children losing the focus while the window is taken apart must not call back into it.
    for (QObject* o :
         std::initializer_list<QObject*>{EdtCodBar, nEdtEndereco, nEdtCamara, rbSaida, ComDataPacketLeitor})
        o->disconnect(this);
    if (dialogoProprio_)
        F_ImpressaoEtiquetasMensagem() = nullptr; // a child of this window: freed with it
}

double TF_EnderecamentoPallet::empresa() const { return numero(U_KOVRA::RetornaEmpresa()); }

void TF_EnderecamentoPallet::Mensagem(const std::string& texto, bool noPainel, int fonte)
{
    // The pointer can be null again here when another window owned the dialog and was destroyed in
    // the meantime.
    if (!F_ImpressaoEtiquetasMensagem()) {
        F_ImpressaoEtiquetasMensagem() = new TF_ImpressaoEtiquetasMensagem(this);
        dialogoProprio_ = true;
    }
    F_ImpressaoEtiquetasMensagem()->Exibe(texto, noPainel, fonte);
}

// The order matters: PreparaLeitor reads the settings that CarregaParametros loads, and
// SetaOperacao uses both the chamber flag and the enabled state of the barcode panel. Each showing
// starts in 'E' with an empty list.
void TF_EnderecamentoPallet::FormShow()
{
    TF_Single_Form5::FormShow();
    CarregaParametros();
    PreparaLeitor();
    pnlCamara->setVisible(informaCamara_);
    SetaOperacao('E');
    if (pnlCodBar->isEnabled())
        EdtCodBar->setFocus();
    else if (informaCamara_)
        nEdtCamara->setFocus();
    else
        nEdtEndereco->setFocus();
}

void TF_EnderecamentoPallet::CarregaParametros()
{
    CarregaParametrizacaoPeriferico(static_cast<int>(empresa()), U_KOVRA::RetornaNomeEstacao(), parametroPeriferico);
    parametroInformaCamara_ = enderecamento.InformaCamara(U_KOVRA::RetornaEmpresa());
    // No value and 0 both mean that the operator does not enter the chamber.
    informaCamara_ = parametroInformaCamara_ && *parametroInformaCamara_ != 0;
    pnlCamara->setVisible(informaCamara_);
}

void TF_EnderecamentoPallet::PreparaLeitor()
{
    if (serial()) {
        // Closed first, because the window can be shown again while the port is still open from
        // before.
        FechaPorta(ComPort3);
        if (AbrePortaLeitor(ComPort3, ComDataPacketLeitor, parametroPeriferico)) {
            ComDataPacketLeitor->setStopString("\r\n");
        } else {
            Mensagem("Não foi possível iniciar o leitor na porta: " + parametroPeriferico.PortaComunicacaoLeitor);
        }
        // With a serial reader the typed edit is off and the manual button takes its place. This
        // also holds when the port did not open, so the operator can still enter labels by hand or
        // set up the port with F8.
        pnlCodBar->setEnabled(false);
        B_CodBarManual->setVisible(true);
        SpeedButton3->setVisible(true);
        return;
    }
    // An empty reader type only brings a warning; labels can still be typed.
    if (parametroPeriferico.TipoLeitor.empty())
        Mensagem("Atenção!\rEstação de trabalho " + U_KOVRA::RetornaNomeEstacao() +
                 " não configurada nos Parâmetros de Produção!");
    pnlCodBar->setEnabled(true);
    B_CodBarManual->setVisible(false);
    SpeedButton3->setVisible(false);
    EdtCodBar->clear();
    EdtCodBar->setFocus();
}

void TF_EnderecamentoPallet::SetaOperacao(char operacao)
{
    {
        // The blockers keep setChecked from raising toggled, which would call this method again.
        // The inner block releases them before the rest runs.
        const QSignalBlocker b1(rbEntrada), b2(rbSaida);
        (operacao == 'S' ? rbSaida : rbEntrada)->setChecked(true);
    }
    // Any character other than 'S' counts as entry.
    const bool entrada = operacao != 'S';
    pnlEndereco->setVisible(entrada);
    pnlCamara->setVisible(entrada && informaCamara_);
    // Pallets read under one operation must not be confirmed under the other, as b_confirmaClick
    // handles the whole list.
    ReiniciaListaPallets();
    if (!entrada || pnlCodBar->isEnabled())
        EdtCodBar->setFocus();
    else
        (informaCamara_ ? nEdtCamara : nEdtEndereco)->setFocus();
}

void TF_EnderecamentoPallet::PacoteLeitor(const QByteArray& dados)
{
    QByteArray limpo = dados;
    limpo.replace('\0', QByteArray()); // the reader pads with NUL bytes
    ui::guarded([&] {
        ProcessaLeitura(limpo.toStdString());
        if (ComPort3->connected())
            ComPort3->clearBuffers();
    });
}

void TF_EnderecamentoPallet::ProcessaLeitura(const std::string& lido)
{
    std::string texto = apara(lido);
    texto.erase(std::remove(texto.begin(), texto.end(), '\0'), texto.end());
    if (texto.empty())
        return;
    DadosEntrada = texto;
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
    // while its window is not shown.
    const bool painelCamara = parametroInformaCamara_ == 1 && !pnlCamara->isHidden();
    switch (ClassificaLeitura(texto, Operacao(), painelCamara)) {
    case TipoLeitura::Ignorada:
        return;
    case TipoLeitura::Camara: {
        // The label holds the chamber's id, but the edit works with its code. The id is turned
        // into the code, and the exit handler then loads the chamber as if the code had been
        // typed.
        const auto id = NumeroEtiqueta(resto(texto, 'C'));
        const db::Value codigo = id ? enderecamento.CodigoCamaraPorId(*id) : db::Value();
        if (!codigo.number()) {
            lblCamara->clear();
            ui::showError(kCamaraNaoEncontrada);
            throw SilentAbort();
        }
        nEdtCamara->setValue(*codigo.number());
        nEdtCamaraExit();
        EdtCodBar->setFocus();
        return;
    }
    case TipoLeitura::Endereco: {
        const auto id = NumeroEtiqueta(resto(texto, 'E'));
        const db::Value busca = id ? enderecamento.BuscaEnderecoPorId(*id) : db::Value();
        // The lookup may answer with text or a number. Both are brought to one integer, and
        // anything else leaves this empty and counts as not found.
        std::optional<std::int64_t> codigo;
        if (busca.isText())
            codigo = NumeroEtiqueta(apara(std::get<std::string>(busca.storage())));
        else if (busca.number())
            codigo = static_cast<std::int64_t>(*busca.number());
        if (!codigo) {
            Mensagem(kEnderecoNaoEncontrado, true);
            return;
        }
        nEdtEndereco->setValue(static_cast<double>(*codigo));
        nEdtEnderecoExit();
        EdtCodBar->setFocus();
        return;
    }
    case TipoLeitura::Pallet:
        // Taking a pallet out skips this check, since no target address is involved.
        if (Operacao() == 'E' && nEdtEndereco->Value() == 0) {
            Mensagem("Atenção!\rÉ necessário informar o Endereço antes de realizar a leitura do Pallet.");
            return;
        }
        LePalletCodigoBarras(texto);
        return;
    }
}

// Each check returns before palletsLidos is touched, so a refused pallet does not join the list
// and nothing is confirmed. Format, number, existence and status are checked for both operations;
// product mixture and market only for entry.
void TF_EnderecamentoPallet::LePalletCodigoBarras(const std::string& texto)
{
    // Shows the label whatever its source. setText also clears the modified flag, so leaving the
    // edit does not process the label a second time.
    EdtCodBar->setText(QString::fromStdString(texto));
    if (texto.empty() || texto[0] != 'P') {
        Mensagem("Etiqueta fora do Padrão de Pallet!\rA 1° posição deve ser \"P\" e foi lido \"" +
                 primeiroCaractere(texto) + "\"");
        return;
    }
    const std::string lido = apara(texto.substr(1));
    const auto id = NumeroEtiqueta(lido);
    if (!id) {
        Mensagem("Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"" + lido + "\" deve ser numérico!");
        return;
    }
    const auto pallet = enderecamento.Pallet(*id);
    if (!pallet) {
        Mensagem("Pallet \"" + lido + "\" não encontrado!");
        return;
    }
    if (pallet->situacao != "C" && pallet->situacao != "I") {
        Mensagem("Operação não permitida! O Pallet \"" + lido + "\" está \"" + pallet->situacaoDescricao + "\" !");
        return;
    }
    if (Operacao() == 'E') {
        // Resolved again from the code on screen, because nEdtEnderecoExit can fill in the
        // chamber's code without setting this id.
        V_ID_CAMARA = enderecamento.IdCamaraPorCodigo(nEdtCamara->Value());
        if (!ValidaMisturaProdutos(static_cast<double>(*id), V_ID_ENDERECO, V_ID_CAMARA))
            return;
        const double mercado = pallet->idDestinoAbate;
        // 0 on either side means no market is set and passes. Pallet 2 into address 0 is accepted,
        // pallet 2 into address 3 is refused.
        if (mercado != 0 && V_ID_DESTINO_ABATE_ENDERECO != 0 && mercado != V_ID_DESTINO_ABATE_ENDERECO) {
            Mensagem("Mercado de Destino do Pallet difere do Mercado de Destino do Endereço.", false, 12);
            return;
        }
    }
    // Reading the same label twice keeps one entry, but the confirmation below still runs.
    if (std::find(palletsLidos.begin(), palletsLidos.end(), *id) == palletsLidos.end())
        palletsLidos.push_back(*id);
    clausula_in.clear();
    for (const auto p : palletsLidos)
        clausula_in += (clausula_in.empty() ? "" : ", ") + std::to_string(p);
    ultimo_pallet_lido = std::to_string(*id);
    AtualizaLista();
    // Called directly, so a valid reading is stored without a further click.
    b_confirmaClick();
}

bool TF_EnderecamentoPallet::ValidaMisturaProdutos(double idPallet, double idEndereco, double idCamara)
{
    if (auto recusa = enderecamento.RecusaMistura(idPallet, idEndereco, idCamara)) {
        Mensagem(recusa->texto);
        return false;
    }
    return true;
}

// Confirms all pallets in palletsLidos, not just the last one read. After a success the list is
// kept, so it grows with each reading until ReiniciaListaPallets empties it.
void TF_EnderecamentoPallet::b_confirmaClick()
{
    if (palletsLidos.empty()) {
        Mensagem("Pallet não informado!");
        return;
    }
    const char operacao = Operacao();
    if (operacao != 'E' && operacao != 'S') {
        Mensagem("Necessário informar a Operação!");
        return;
    }
    try {
        if (operacao == 'S') {
            enderecamento.ConfirmaSaida(palletsLidos);
            AtualizaLista();
            EdtCodBar->clear();
            return;
        }
        // A refusal comes back as a value and resets the list; a failure arrives as an exception
        // and is handled below.
        if (auto recusa =
                enderecamento.ConfirmaEntrada(palletsLidos, V_ID_ENDERECO, V_ID_CAMARA, V_ID_DESTINO_ABATE_ENDERECO)) {
            Mensagem(recusa->texto, false, recusa->fonte);
            ReiniciaListaPallets();
        } else {
            AtualizaLista();
        }
        EdtCodBar->clear();
    } catch (const std::exception& e) {
        // SilentAbort passes through unchanged, so it is not turned into an operator message.
        if (dynamic_cast<const SilentAbort*>(&e))
            throw;
        // The confirmation was undone: the list shows what is stored.
        if (operacao == 'E')
            ReiniciaListaPallets();
        else
            AtualizaLista();
        EdtCodBar->clear();
        throw OperatorError(std::string(e.what()) + "\r\rOperação cancelada!");
    }
}

// Ends by throwing, and nEdtEnderecoExit counts on that: the lines after its call would otherwise
// make the refused address the target.
void TF_EnderecamentoPallet::RecusaEndereco(const std::string& texto)
{
    Mensagem(texto);
    nEdtEndereco->setValue(0);
    lblEndereco->clear();
    V_ID_ENDERECO = 0;
    V_ID_DESTINO_ABATE_ENDERECO = 0;
    throw SilentAbort();
}

void TF_EnderecamentoPallet::nEdtEnderecoExit()
{
    v_new_endereco = nEdtEndereco->Value();
    if (v_new_endereco == 0) {
        lblEndereco->clear();
        V_ID_ENDERECO = 0;
        V_ID_DESTINO_ABATE_ENDERECO = 0;
        // With no earlier address there is nothing to reset, so leaving the empty edit does not
        // run the query again.
        if (v_old_endereco != 0)
            ReiniciaListaPallets();
        v_old_endereco = 0;
        return;
    }
    // The edit may still hold the chamber filled in from the previous address. Zeroing it keeps
    // that code out of the lookup below, and the new address's chamber is filled in afterwards.
    if (!informaCamara_)
        nEdtCamara->setValue(0);
    const auto endereco = enderecamento.Endereco(v_new_endereco, nEdtCamara->Value(), U_KOVRA::RetornaEmpresa());
    if (!endereco) {
        Mensagem(kEnderecoNaoEncontrado, true);
        V_ID_ENDERECO = 0;
        V_ID_DESTINO_ABATE_ENDERECO = 0;
        lblEndereco->clear();
        return;
    }
    if (auto recusa = PalletAddressing::RecusaOcupacao(*endereco))
        RecusaEndereco(*recusa);
    // The ids are set only after the occupancy and block checks, both of which leave by an
    // exception when they refuse.
    VerificaEnderecoBloqueado(endereco->id);
    V_ID_ENDERECO = endereco->id;
    V_ID_DESTINO_ABATE_ENDERECO = endereco->idDestinoAbate;
    lblEndereco->setText(QString::fromStdString(endereco->descricao));
    if (!informaCamara_)
        nEdtCamara->setValue(endereco->codigoCamara);
    // Leaving the edit with the same address keeps the pallets already read; going from 12 to 15
    // starts a new list.
    if (v_new_endereco != v_old_endereco)
        ReiniciaListaPallets();
    v_old_endereco = v_new_endereco;
}

// No reason means not blocked, and the method simply returns. Otherwise it clears the target,
// shows the reason and throws, so the caller does not continue.
void TF_EnderecamentoPallet::VerificaEnderecoBloqueado(double idEndereco)
{
    const auto motivo = enderecamento.MotivoBloqueio(idEndereco);
    if (!motivo)
        return;
    // The address on screen must not stay the target of the next pallet.
    nEdtEndereco->setValue(0);
    lblEndereco->clear();
    V_ID_ENDERECO = 0;
    V_ID_DESTINO_ABATE_ENDERECO = 0;
    ui::showError("Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"" + *motivo + "\" !");
    throw SilentAbort();
}

void TF_EnderecamentoPallet::nEdtCamaraExit()
{
    v_new_camara = nEdtCamara->Value();
    if (v_new_camara == 0) {
        lblCamara->clear();
        V_ID_CAMARA = 0;
        return;
    }
    const auto camara = enderecamento.Camara(v_new_camara, U_KOVRA::RetornaEmpresa());
    if (!camara) {
        lblCamara->clear();
        ui::showError(kCamaraNaoEncontrada);
        nEdtCamara->setFocus();
        throw SilentAbort();
    }
    // Compared before v_old_camara is updated, so only a different chamber empties the list.
    if (v_new_camara != v_old_camara)
        ReiniciaListaPallets();
    v_old_camara = v_new_camara;
    V_ID_CAMARA = camara->id;
    lblCamara->setText(QString::fromStdString(camara->descricao));
    // Proposes a free address of the chamber, so the operator can go straight on to the pallets.
    // When there is none, the address fields keep what they had.
    if (const auto livre = enderecamento.PrimeiroEnderecoDisponivel(v_new_camara, U_KOVRA::RetornaEmpresa())) {
        nEdtEndereco->setValue(livre->codigo ? static_cast<double>(*livre->codigo) : 0);
        lblEndereco->setText(QString::fromStdString(livre->descricao));
        V_ID_ENDERECO = livre->id;
        V_ID_DESTINO_ABATE_ENDERECO = livre->idDestinoAbate;
        // Records the proposed address as the current one; without this, leaving the address edit
        // would look like a change and reset the list.
        v_old_endereco = nEdtEndereco->Value();
    }
}

void TF_EnderecamentoPallet::ReiniciaListaPallets()
{
    palletsLidos.clear();
    clausula_in.clear();
    ultimo_pallet_lido.clear();
    // Pending edits are dropped before AtualizaLista closes the query.
    if (Q_EnderecamentoPallet->active() && Q_EnderecamentoPallet->updatesPending())
        Q_EnderecamentoPallet->cancelUpdates();
    AtualizaLista();
}

void TF_EnderecamentoPallet::AtualizaLista()
{
    db::Params params;
    Q_EnderecamentoPallet->close();
    // Bound after the new text is set, because the text decides which parameters exist: three
    // pallets need PALLET_1 to PALLET_3.
    Q_EnderecamentoPallet->setSqlText(ClausulaInPallets(sqlEnderecamentoPallet, palletsLidos, params));
    for (const auto& [nome, valor] : params)
        Q_EnderecamentoPallet->paramByName(nome).value = valor;
    // Without a registered database the query stays closed. The constructor gets here too, so the
    // window can be built in that case.
    if (db::Session::findAlias(U_KOVRA::kDataBase))
        Q_EnderecamentoPallet->open();
}

void TF_EnderecamentoPallet::b_enderecoClick()
{
    const std::string sql = PalletAddressing::SqlPesquisaEnderecos(informaCamara_);
    db::Params params = {{"CODIGO_EMPRESA", U_KOVRA::RetornaEmpresa()}};
    // Added under the same flag that was given to SqlPesquisaEnderecos, so statement and
    // parameters have to change together.
    if (informaCamara_)
        params.emplace_back("CODIGO_CAMARA", nEdtCamara->Value());
    // The search window wraps the statement, so it sorts by a column of its own list (by title),
    // never by a name of the inner statement.
    const db::Value escolhido = PesquisaGlobal(this, sql, 0, 1, forms::pgWordSearch, "Descrição", params);
    if (escolhido.isNull())
        return;
    const auto codigo = NumeroEtiqueta(apara(db::valueToString(escolhido)));
    if (!codigo)
        return;
    // Setting the value is followed by the exit handler, so a chosen address passes the same
    // checks as a typed one.
    nEdtEndereco->setValue(static_cast<double>(*codigo));
    nEdtEnderecoExit();
}

void TF_EnderecamentoPallet::b_CamaraClick()
{
    const std::string sql = PalletAddressing::SqlPesquisaCamaras();
    const db::Value escolhido = PesquisaGlobal(this, sql, 0, 1, forms::pgWordSearch, "Descrição",
                                               {{"CODIGO_EMPRESA", U_KOVRA::RetornaEmpresa()}});
    // Only a number or a text can hold a code; any other result leaves the chamber as it was.
    if (!escolhido.number() && !escolhido.isText())
        return;
    const auto codigo = NumeroEtiqueta(apara(db::valueToString(escolhido)));
    if (!codigo)
        return;
    nEdtCamara->setValue(static_cast<double>(*codigo));
    nEdtCamaraExit();
}

void TF_EnderecamentoPallet::b_consultaClick()
{
    auto consulta = std::make_unique<TF_ConsultaPallet>(this);
    // Runs modally, so the window can be released when this method ends.
    ui::execModal(*consulta);
}

void TF_EnderecamentoPallet::B_CodBarManualClick()
{
    const auto lido = ui::inputText("Código de Barras - Manual", "Código de Barras");
    // No answer or a blank one is ignored. Anything else takes the same path as a reader's label,
    // with the same checks.
    if (lido && !apara(*lido).empty())
        ProcessaLeitura(*lido);
}

void TF_EnderecamentoPallet::SpeedButton3Click()
{
    if (!serial())
        return;
    // The port's set-up dialog; OK stores the settings in PORT.INI of the work folder. The port opens
    // again with what it holds then, its buffers cleared.
    const bool aberta = ConfiguraPortaSerial(*ComPort3);
    ComDataPacketLeitor->setPort(ComPort3); // a reader missing at show was never bound
    // Set again here because PreparaLeitor sets it only when the port opened.
    ComDataPacketLeitor->setStopString("\r\n");
    ComDataPacketLeitor->reset();
    if (!aberta)
        Mensagem("Não foi possível iniciar o leitor na porta: " + ComPort3->port());
}

void TF_EnderecamentoPallet::keyPressEvent(QKeyEvent* e)
{
    // Masking leaves out other flags, such as the keypad's, which would otherwise make the
    // comparisons below fail.
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Opens manual input whether or not the manual button is visible, so it also works without a
    // serial reader.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_E) {
        ui::guarded([this] {
            const auto lido = ui::inputText("CodBar Manual - Código de Barras", "Código de Barras:");
            if (lido && !apara(*lido).empty())
                ProcessaLeitura(*lido);
        });
        return;
    }
    // The function keys act only without modifiers. Those handled here return even when their
    // control is unavailable, so the base class does not see them.
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_F1:
            if (B_Sair->isEnabled())
                B_Sair->click();
            return;
        case Qt::Key_F2:
            // Works although the button b_consulta is hidden.
            ui::guarded([this] { b_consultaClick(); });
            return;
        case Qt::Key_F7:
            SetaOperacao(Operacao() == 'E' ? 'S' : 'E');
            return;
        case Qt::Key_F4:
            if (pnlCamara->isVisible() && nEdtCamara->isEnabled())
                nEdtCamara->setFocus();
            return;
        case Qt::Key_F6:
            if (pnlEndereco->isVisible() && nEdtEndereco->isEnabled())
                nEdtEndereco->setFocus();
            return;
        case Qt::Key_F8:
            if (SpeedButton3->isVisible() && SpeedButton3->isEnabled())
                SpeedButton3->click();
            return;
        case Qt::Key_F3:
            // F3 searches for the edit that has the focus and does nothing elsewhere.
            if (nEdtEndereco->hasFocus())
                ui::guarded([this] { b_enderecoClick(); });
            else if (nEdtCamara->hasFocus())
                ui::guarded([this] { b_CamaraClick(); });
            return;
        default:
            break;
        }
    }
    TF_Single_Form5::keyPressEvent(e);
}

void TF_EnderecamentoPallet::closeEvent(QCloseEvent* e)
{
    if (ComPort3->connected())
        FechaPorta(ComPort3); // stores its settings in PORT.INI
    TF_Single_Form5::closeEvent(e);
}

} // namespace kovra::pallets
