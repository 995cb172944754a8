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

constexpr const char* kMarcador = "/*CLAUSULA IN*/";
constexpr const char* kEnderecoNaoEncontrado = "Endereço não encontrado ou não disponível!";
constexpr const char* kCamaraNaoEncontrada =
    "Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por favor, verifique!";
constexpr const char* kOperacaoNaoPermitida = "OPERAÇÃO NÃO PERMITIDA!";

std::string apara(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The rest of a chamber or address label: its letter replaced by blanks, trimmed.
std::string resto(const std::string& texto, char letra)
{
    std::string r = texto;
    std::replace(r.begin(), r.end(), letra, ' ');
    return apara(r);
}

std::string inteiro(double v) { return std::to_string(static_cast<std::int64_t>(v)); }

double numero(const db::Value& v) { return v.number().value_or(0.0); }

db::ResultSet executa(const std::string& sql, const db::Params& params = {})
{
    return db::Session::byAlias(U_KOVRA::kDataBase)->execute(sql, params);
}

db::Value primeiro(const db::ResultSet& rs, std::size_t coluna = 0)
{
    return rs.rows.empty() ? db::Value() : rs.rows[0][coluna];
}

// The first character of a UTF-8 text (one code point).
std::string primeiroCaractere(const std::string& s)
{
    if (s.empty())
        return {};
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return s.substr(0, std::min(n, s.size()));
}

} // namespace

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
        return painelCamara ? TipoLeitura::Camara : TipoLeitura::Ignorada;
    }
    return TipoLeitura::Pallet;
}

std::optional<std::int64_t> NumeroEtiqueta(const std::string& texto)
{
    if (texto.empty() || texto.size() > 18)
        return std::nullopt;
    std::int64_t v = 0;
    for (const char c : texto) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string ClausulaInPallets(const std::string& sql, const std::vector<std::int64_t>& pallets, db::Params& params)
{
    params.clear();
    std::string lista;
    for (std::size_t i = 0; i < pallets.size(); ++i) {
        const std::string nome = "PALLET_" + std::to_string(i + 1);
        lista += (i ? ", :" : ":") + nome;
        params.emplace_back(nome, db::Value(pallets[i]));
    }
    const std::string clausula = " AND PA.ID_PALLET IN (" + (lista.empty() ? std::string("0") : lista) + ")";
    return U_KOVRA::SubstituiTexto(sql, kMarcador, clausula);
}

db::Value PesquisaGlobal(QWidget* dono, const std::string& sql, int campoResultado, int campoPadrao, int estilo,
                         const std::string& ordem, const db::Params& params)
{
    auto* pesquisa = forms::F_PesquisaGlobal5();
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(dono);
        pesquisa = local.get();
    }
    return pesquisa->Open(sql, campoResultado, campoPadrao, 0, static_cast<forms::pgStyle>(estilo), ordem, params);
}

TF_ImpressaoEtiquetasMensagem*& F_ImpressaoEtiquetasMensagem()
{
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
    rbEntrada->setChecked(true);
    op->addWidget(rbEntrada);
    op->addWidget(rbSaida);
    ClientLayout->addWidget(rgOperacao);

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
    connect(ComDataPacketLeitor, &devices::DataPacket::packet, this, [this](const QByteArray& d) { PacoteLeitor(d); });

    Q_EnderecamentoPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_EnderecamentoPallet->setSqlText(
        "SELECT /*PRG# 6304*/ * FROM (\n"
        "SELECT PA.ID_PALLET, PA.TIPO,\n"
        "       CASE PA.TIPO WHEN 'M' THEN 'MISTO' WHEN 'N' THEN 'NORMAL' END TIPO_DESCRICAO,\n"
        "       PA.ID_CAMARA, PA.ID_CONTRATO, PA.SITUACAO,\n"
        "       CASE PA.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN 'ABERTO' END SITUACAO_DESCRICAO,\n"
        "       CASE WHEN PA.TIPO = 'M' THEN 'MISTO'\n"
        "            ELSE SUBSTR(LPAD(P.CODIGO_PRODUTO, 8, '0') || ' - ' || P.DESCRICAO, 1, 100) END PRODUTO,\n"
        "       CASE WHEN CL.CODIGO_CLIENTE IS NOT NULL THEN SUBSTR(CL.CODIGO_CLIENTE || ' - ' || CL.RAZAO_SOCIAL, 1, 100) END CLIENTE,\n"
        "       (SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA LE WHERE LE.ID_PALLET = PA.ID_PALLET) QUANTIDADE_CAIXA,\n"
        "       PA.ID_ENDERECO_ALMOXARIFADO,\n"
        "       CASE WHEN E.ID_ENDERECO_ALMOXARIFADO IS NOT NULL THEN E.BUSCA || ' - ' || E.DESCRICAO END ENDERECO,\n"
        "       C.CODIGO_CAMARA,\n"
        "       CASE WHEN C.ID_CAMARA IS NOT NULL THEN C.CODIGO_CAMARA || ' - ' || C.DESCRICAO END CAMARA,\n"
        "       CASE WHEN CT.ID_CONTRATO IS NOT NULL THEN CT.ID_CONTRATO || ' - ' || CT.DESCRICAO END CONTRATO,\n"
        "       COUNT(1) OVER () QTDE_PALLET,\n"
        "       PA.ID_DESTINO_ABATE,\n"
        "       CASE PA.ORIGEM WHEN 'E' THEN 'Estocagem' WHEN 'R' THEN 'Recepção' WHEN 'P' THEN 'Producao' END ORIGEM\n"
        "  FROM KOVRA_PCP.PALLET PA\n"
        "  LEFT JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN KOVRA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PA.CODIGO_CLIENTE\n"
        "  LEFT JOIN KOVRA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = PA.ID_ENDERECO_ALMOXARIFADO\n"
        "  LEFT JOIN KOVRA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
        "  LEFT JOIN KOVRA_PCP.CONTRATO CT ON CT.ID_CONTRATO = PA.ID_CONTRATO\n"
        " WHERE 1 = 1\n"
        "/*CLAUSULA IN*/\n"
        ") X ORDER BY ID_PALLET");
    sqlEnderecamentoPallet = Q_EnderecamentoPallet->sqlText();
    DS_EnderecamentoPallet = std::make_unique<ui::DataSource>(nullptr, Q_EnderecamentoPallet.get());
    grdEndPallet->setDataSource(DS_EnderecamentoPallet.get());

    Q_Parametros = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Parametros->setSqlText(
        "select /*PRG# 6312*/ mensagem_automatica, imp_etiqueta_montagem_pallet, "
        "informa_camara_enderecamento\n  from kovra_pcp.parametros\n where codigo_empresa = :codigo_empresa");
    Q_BuscaPallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_BuscaPallet->setSqlText(
        "SELECT /*PRG# 6304*/ PA.*,\n"
        "       CASE PA.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN 'ABERTO'\n"
        "                        WHEN 'E' THEN 'ENCERRADO' END SITUACAO_DESCRICAO\n"
        "  FROM kovra_pcp.pallet PA\n WHERE PA.id_pallet = :id_pallet");
    // Available addresses of a chamber: single and free of allocation, free, or collective with
    // room; a blocked address is never proposed.
    Q_Endereco = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Endereco->setSqlText(
        "SELECT E.ID_ENDERECO_ALMOXARIFADO, E.BUSCA CODIGO_ENDERECO, E.DESCRICAO, E.ID_DESTINO_ABATE\n"
        "  FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
        "  JOIN KOVRA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
        "  JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
        " WHERE E.ATIVO = 1 AND NVL(E.SITUACAO, 'L') <> 'B'\n"
        "   AND C.CODIGO_CAMARA = :CODIGO_CAMARA AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND ((E.TIPO_ENDERECO = 'U' AND NVL(E.ALOCADO, 0) = 0) OR E.TIPO_ENDERECO = 'L'\n"
        "        OR (E.TIPO_ENDERECO = 'C' AND (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X\n"
        "                                      WHERE X.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO)\n"
        "                                     < NVL(E.NUMERO_POSICOES, 0)))\n"
        " ORDER BY E.DESCRICAO");

    ui::connectGuarded(nEdtEndereco, &TNumEdit::exited, this, [this] { nEdtEnderecoExit(); });
    ui::connectGuarded(nEdtCamara, &TNumEdit::exited, this, [this] { nEdtCamaraExit(); });
    ui::connectGuarded(EdtCodBar, &QLineEdit::editingFinished, this, [this] {
        if (!EdtCodBar->isModified())
            return;
        EdtCodBar->setModified(false);
        ProcessaLeitura(EdtCodBar->text().toStdString());
    });
    ui::connectGuarded(rbSaida, &QRadioButton::toggled, this, [this](bool) { SetaOperacao(Operacao()); });
    ui::connectGuarded(b_endereco, &QToolButton::clicked, this, [this](bool) { b_enderecoClick(); });
    ui::connectGuarded(b_Camara, &QToolButton::clicked, this, [this](bool) { b_CamaraClick(); });
    ui::connectGuarded(b_consulta, &QToolButton::clicked, this, [this](bool) { b_consultaClick(); });
    ui::connectGuarded(B_CodBarManual, &QToolButton::clicked, this, [this](bool) { B_CodBarManualClick(); });
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(); });
    ui::connectGuarded(b_confirma, &QToolButton::clicked, this, [this](bool) { b_confirmaClick(); });

    if (!F_ImpressaoEtiquetasMensagem()) {
        F_ImpressaoEtiquetasMensagem() = new TF_ImpressaoEtiquetasMensagem(this);
        dialogoProprio_ = true;
    }
    ReiniciaListaPallets();
}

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
    if (!F_ImpressaoEtiquetasMensagem()) {
        F_ImpressaoEtiquetasMensagem() = new TF_ImpressaoEtiquetasMensagem(this);
        dialogoProprio_ = true;
    }
    F_ImpressaoEtiquetasMensagem()->Exibe(texto, noPainel, fonte);
}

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
    Q_Parametros->close();
    Q_Parametros->paramByName("codigo_empresa").value = U_KOVRA::RetornaEmpresa();
    Q_Parametros->open();
    informaCamara_ =
        !Q_Parametros->isEmpty() && Q_Parametros->fieldByName("INFORMA_CAMARA_ENDERECAMENTO").asInteger() != 0;
    pnlCamara->setVisible(informaCamara_);
}

void TF_EnderecamentoPallet::PreparaLeitor()
{
    if (serial()) {
        FechaPorta(ComPort3);
        if (AbrePortaLeitor(ComPort3, ComDataPacketLeitor, parametroPeriferico)) {
            ComDataPacketLeitor->setStopString("\r\n");
        } else {
            Mensagem("Não foi possível iniciar o leitor na porta: " + parametroPeriferico.PortaComunicacaoLeitor);
        }
        pnlCodBar->setEnabled(false);
        B_CodBarManual->setVisible(true);
        SpeedButton3->setVisible(true);
        return;
    }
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
        const QSignalBlocker b1(rbEntrada), b2(rbSaida);
        (operacao == 'S' ? rbSaida : rbEntrada)->setChecked(true);
    }
    const bool entrada = operacao != 'S';
    pnlEndereco->setVisible(entrada);
    pnlCamara->setVisible(entrada && informaCamara_);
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
    const bool painelCamara = Q_Parametros->active() && !Q_Parametros->isEmpty() &&
                              Q_Parametros->fieldByName("INFORMA_CAMARA_ENDERECAMENTO").asInteger() == 1 &&
                              !pnlCamara->isHidden();
    switch (ClassificaLeitura(texto, Operacao(), painelCamara)) {
    case TipoLeitura::Ignorada:
        return;
    case TipoLeitura::Camara: {
        const auto id = NumeroEtiqueta(resto(texto, 'C'));
        const db::Value codigo =
            id ? U_KOVRA::RetornaCampo("KOVRA_MAT.CAMARA", "CODIGO_CAMARA", "ID_CAMARA", "", db::Value(*id))
               : db::Value();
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
        const db::Value busca = id ? U_KOVRA::RetornaCampo("KOVRA_MAT.ENDERECO_ALMOXARIFADO", "BUSCA",
                                                           "ID_ENDERECO_ALMOXARIFADO", "", db::Value(*id))
                                   : db::Value();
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
        if (Operacao() == 'E' && nEdtEndereco->Value() == 0) {
            Mensagem("Atenção!\rÉ necessário informar o Endereço antes de realizar a leitura do Pallet.");
            return;
        }
        LePalletCodigoBarras(texto);
        return;
    }
}

void TF_EnderecamentoPallet::LePalletCodigoBarras(const std::string& texto)
{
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
    Q_BuscaPallet->close();
    Q_BuscaPallet->paramByName("id_pallet").value = db::Value(*id);
    Q_BuscaPallet->open();
    if (Q_BuscaPallet->isEmpty()) {
        Mensagem("Pallet \"" + lido + "\" não encontrado!");
        return;
    }
    const std::string situacao = Q_BuscaPallet->fieldByName("SITUACAO").asString();
    if (situacao != "C" && situacao != "I") {
        Mensagem("Operação não permitida! O Pallet \"" + lido + "\" está \"" +
                 Q_BuscaPallet->fieldByName("SITUACAO_DESCRICAO").asString() + "\" !");
        return;
    }
    if (Operacao() == 'E') {
        V_ID_CAMARA = numero(U_KOVRA::RetornaCampo("KOVRA_MAT.CAMARA", "ID_CAMARA", "CODIGO_CAMARA", "",
                                                   db::Value(nEdtCamara->Value())));
        if (!ValidaMisturaProdutos(static_cast<double>(*id), V_ID_ENDERECO, V_ID_CAMARA))
            return;
        const double mercado = numero(Q_BuscaPallet->fieldByName("ID_DESTINO_ABATE").value());
        if (mercado != 0 && V_ID_DESTINO_ABATE_ENDERECO != 0 && mercado != V_ID_DESTINO_ABATE_ENDERECO) {
            Mensagem("Mercado de Destino do Pallet difere do Mercado de Destino do Endereço.", false, 12);
            return;
        }
    }
    if (std::find(palletsLidos.begin(), palletsLidos.end(), *id) == palletsLidos.end())
        palletsLidos.push_back(*id);
    clausula_in.clear();
    for (const auto p : palletsLidos)
        clausula_in += (clausula_in.empty() ? "" : ", ") + std::to_string(p);
    ultimo_pallet_lido = std::to_string(*id);
    AtualizaLista();
    b_confirmaClick();
}

bool TF_EnderecamentoPallet::ValidaMisturaProdutos(double idPallet, double idEndereco, double idCamara)
{
    const db::Value produto =
        primeiro(executa("SELECT SEQUENCIAL_PRODUTO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", idPallet}}));
    const db::Params filtro = {{"CAMARA", idCamara}, {"ENDERECO", idEndereco}, {"PRODUTO", numero(produto)}};
    const auto outros = executa(
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO,\n"
        "       (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X\n"
        "         WHERE X.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND X.ID_CAMARA = E.ID_CAMARA) QTDE\n"
        "  FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
        "  JOIN KOVRA_PCP.PALLET PA ON PA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO AND PA.ID_CAMARA = E.ID_CAMARA\n"
        "  JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO\n"
        " WHERE E.ID_CAMARA = :CAMARA AND NVL(E.PERMITE_MISTURAR_PRODUTOS, 0) = 0\n"
        "   AND (:ENDERECO = 0 OR E.ID_ENDERECO_ALMOXARIFADO = :ENDERECO)\n"
        "   AND PA.SEQUENCIAL_PRODUTO <> :PRODUTO\n"
        " GROUP BY P.CODIGO_PRODUTO, P.DESCRICAO, E.ID_ENDERECO_ALMOXARIFADO, E.ID_CAMARA\n"
        " ORDER BY E.ID_ENDERECO_ALMOXARIFADO, P.CODIGO_PRODUTO",
        filtro);
    if (!outros.rows.empty()) {
        const auto& r = outros.rows[0];
        Mensagem("Já existem " + db::valueToString(r[2]) + " Pallets do Produto " + db::valueToString(r[0]) + " - " +
                 db::valueToString(r[1]) +
                 " endereçadas neste endereço, e não é permitido misturar Produtos! Por favor, verifique!");
        return false;
    }
    if (produto.isNull()) {
        const auto semMistura = executa("SELECT COUNT(1) FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
                                        " WHERE E.ID_CAMARA = :CAMARA AND NVL(E.PERMITE_MISTURAR_PRODUTOS, 0) = 0\n"
                                        "   AND (:ENDERECO = 0 OR E.ID_ENDERECO_ALMOXARIFADO = :ENDERECO)",
                                        {{"CAMARA", idCamara}, {"ENDERECO", idEndereco}});
        if (numero(primeiro(semMistura)) > 0) {
            Mensagem("Em endereços que não permitem misturar produtos, não é permitido endereçar pallets mistos! "
                     "Por favor, verifique");
            return false;
        }
    }
    return true;
}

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
    auto sessao = db::Session::byAlias(U_KOVRA::kDataBase);
    // This confirmation's own work only: a savepoint when the opener has a transaction open.
    db::Transaction t = sessao->startTransaction();
    auto enderecoAtual = [&](std::int64_t p) {
        return primeiro(sessao->execute("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P",
                                        {{"P", db::Value(p)}}));
    };
    try {
        if (operacao == 'S') {
            // Only the pallets still in an address: one taken out earlier stays out.
            for (const auto p : palletsLidos)
                if (!enderecoAtual(p).isNull())
                    sessao->execute("BEGIN kovra_pcp.pkg_pallet.desalocar_pallet(:p_id_pallet); END;",
                                    {{"p_id_pallet", static_cast<double>(p)}});
            AtualizaLista();
            t.commit();
            EdtCodBar->clear();
            return;
        }
        bool recusado = false;
        for (const auto p : palletsLidos) {
            // A pallet read earlier and already in this address is not allocated again.
            if (numero(enderecoAtual(p)) == V_ID_ENDERECO && V_ID_ENDERECO != 0)
                continue;
            const double mercado = numero(primeiro(sessao->execute(
                "SELECT ID_DESTINO_ABATE FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", db::Value(p)}})));
            if (mercado != 0 && V_ID_DESTINO_ABATE_ENDERECO != 0 && mercado != V_ID_DESTINO_ABATE_ENDERECO) {
                Mensagem("Mercado de Destino do Pallet: " + std::to_string(p) +
                             " difere do Mercado de Destino do Endereço.",
                         false, 11);
                recusado = true;
                break;
            }
            if (!ValidaMisturaProdutos(static_cast<double>(p), V_ID_ENDERECO, V_ID_CAMARA)) {
                recusado = true;
                break;
            }
            sessao->execute("BEGIN kovra_pcp.pkg_pallet.alocar_pallet(:p_id_pallet, :p_id_endereco_almoxarifado, "
                            ":p_id_camara); END;",
                            {{"p_id_pallet", static_cast<double>(p)},
                             {"p_id_endereco_almoxarifado", V_ID_ENDERECO},
                             {"p_id_camara", V_ID_CAMARA}});
        }
        if (recusado) {
            t.rollback();
            ReiniciaListaPallets();
        } else {
            AtualizaLista();
            t.commit();
        }
        EdtCodBar->clear();
    } catch (const std::exception& e) {
        if (dynamic_cast<const SilentAbort*>(&e))
            throw;
        if (t.active())
            t.rollback();
        if (operacao == 'E')
            ReiniciaListaPallets();
        else
            AtualizaLista();
        EdtCodBar->clear();
        throw OperatorError(std::string(e.what()) + "\r\rOperação cancelada!");
    }
}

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
        if (v_old_endereco != 0)
            ReiniciaListaPallets();
        v_old_endereco = 0;
        return;
    }
    if (!informaCamara_)
        nEdtCamara->setValue(0);
    const auto rs = executa(
        "SELECT E.ID_ENDERECO_ALMOXARIFADO, E.BUSCA, E.DESCRICAO, C.CODIGO_CAMARA, E.TIPO_ENDERECO, NVL(E.ALOCADO, 0),\n"
        "       (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X WHERE X.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO) QTDE,\n"
        "       NVL(E.NUMERO_POSICOES, 0), E.ID_DESTINO_ABATE\n"
        "  FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
        "  JOIN KOVRA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
        "  JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
        " WHERE E.ATIVO = 1 AND E.TIPO_ENDERECO IN ('U', 'L', 'C')\n"
        "   AND A.CODIGO_EMPRESA = :EMPRESA AND E.BUSCA = :BUSCA\n"
        "   AND (:CAMARA = 0 OR C.CODIGO_CAMARA = :CAMARA)",
        {{"EMPRESA", U_KOVRA::RetornaEmpresa()}, {"BUSCA", inteiro(v_new_endereco)}, {"CAMARA", nEdtCamara->Value()}});
    if (rs.rows.empty()) {
        Mensagem(kEnderecoNaoEncontrado, true);
        V_ID_ENDERECO = 0;
        V_ID_DESTINO_ABATE_ENDERECO = 0;
        lblEndereco->clear();
        return;
    }
    const auto& r = rs.rows[0];
    const std::string tipo = db::valueToString(r[4]);
    const double pallets = numero(r[6]);
    if (tipo == "U" && pallets > 0)
        RecusaEndereco(std::string(kOperacaoNaoPermitida) +
                       "\rEndereço Almoxarifado é do tipo Único e já existe um pallet endereçado.");
    if (tipo == "U" && numero(r[5]) == 1)
        RecusaEndereco(std::string(kOperacaoNaoPermitida) + "\rEndereço Almoxarifado já alocado.");
    if (tipo == "C" && pallets >= numero(r[7]))
        RecusaEndereco(std::string(kOperacaoNaoPermitida) +
                       "\rEndereço Almoxarifado é do tipo Coletivo com Capacidade para " + inteiro(numero(r[7])) +
                       " Pallets\re já existe(m) " + inteiro(pallets) + " Pallets endereçados.");
    VerificaEnderecoBloqueado(numero(r[0]));
    V_ID_ENDERECO = numero(r[0]);
    V_ID_DESTINO_ABATE_ENDERECO = numero(r[8]);
    lblEndereco->setText(QString::fromStdString(db::valueToString(r[2])));
    if (!informaCamara_)
        nEdtCamara->setValue(numero(r[3]));
    if (v_new_endereco != v_old_endereco)
        ReiniciaListaPallets();
    v_old_endereco = v_new_endereco;
}

void TF_EnderecamentoPallet::VerificaEnderecoBloqueado(double idEndereco)
{
    const auto rs = executa(
        "SELECT m.descricao\n"
        "  FROM kovra_mat.historico_bloqueio_endereco h\n"
        "  JOIN kovra_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = h.id_endereco_almoxarifado\n"
        "  LEFT JOIN kovra_mat.motivo_bloqueio_endereco m ON m.id_motivo_bloqueio_endereco = h.id_motivo_bloqueio_endereco\n"
        " WHERE h.id_endereco_almoxarifado = :id AND h.tipo = 'B' AND e.situacao = 'B'\n"
        " ORDER BY h.data DESC",
        {{"id", idEndereco}});
    if (rs.rows.empty())
        return;
    // The address on screen must not stay the target of the next pallet.
    nEdtEndereco->setValue(0);
    lblEndereco->clear();
    V_ID_ENDERECO = 0;
    V_ID_DESTINO_ABATE_ENDERECO = 0;
    ui::showError("Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"" +
                  db::valueToString(rs.rows[0][0]) + "\" !");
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
    const auto rs = executa("SELECT DISTINCT C.ID_CAMARA, C.DESCRICAO\n"
                            "  FROM KOVRA_MAT.CAMARA C\n"
                            "  JOIN KOVRA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_CAMARA = C.ID_CAMARA\n"
                            "  JOIN KOVRA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
                            " WHERE C.ATIVO = 1 AND C.CODIGO_CAMARA = :CODIGO AND A.CODIGO_EMPRESA = :EMPRESA",
                            {{"CODIGO", v_new_camara}, {"EMPRESA", U_KOVRA::RetornaEmpresa()}});
    if (rs.rows.empty()) {
        lblCamara->clear();
        ui::showError(kCamaraNaoEncontrada);
        nEdtCamara->setFocus();
        throw SilentAbort();
    }
    if (v_new_camara != v_old_camara)
        ReiniciaListaPallets();
    v_old_camara = v_new_camara;
    V_ID_CAMARA = numero(rs.rows[0][0]);
    lblCamara->setText(QString::fromStdString(db::valueToString(rs.rows[0][1])));
    Q_Endereco->close();
    Q_Endereco->paramByName("CODIGO_CAMARA").value = v_new_camara;
    Q_Endereco->paramByName("CODIGO_EMPRESA").value = U_KOVRA::RetornaEmpresa();
    Q_Endereco->open();
    if (!Q_Endereco->isEmpty()) {
        const auto codigo = NumeroEtiqueta(apara(Q_Endereco->fieldByName("CODIGO_ENDERECO").asString()));
        nEdtEndereco->setValue(codigo ? static_cast<double>(*codigo) : 0);
        lblEndereco->setText(QString::fromStdString(Q_Endereco->fieldByName("DESCRICAO").asString()));
        V_ID_ENDERECO = Q_Endereco->fieldByName("ID_ENDERECO_ALMOXARIFADO").asFloat();
        V_ID_DESTINO_ABATE_ENDERECO = Q_Endereco->fieldByName("ID_DESTINO_ABATE").asFloat();
        v_old_endereco = nEdtEndereco->Value();
    }
    Q_Endereco->close();
}

void TF_EnderecamentoPallet::ReiniciaListaPallets()
{
    palletsLidos.clear();
    clausula_in.clear();
    ultimo_pallet_lido.clear();
    if (Q_EnderecamentoPallet->active() && Q_EnderecamentoPallet->updatesPending())
        Q_EnderecamentoPallet->cancelUpdates();
    AtualizaLista();
}

void TF_EnderecamentoPallet::AtualizaLista()
{
    db::Params params;
    Q_EnderecamentoPallet->close();
    Q_EnderecamentoPallet->setSqlText(ClausulaInPallets(sqlEnderecamentoPallet, palletsLidos, params));
    for (const auto& [nome, valor] : params)
        Q_EnderecamentoPallet->paramByName(nome).value = valor;
    if (db::Session::findAlias(U_KOVRA::kDataBase))
        Q_EnderecamentoPallet->open();
}

void TF_EnderecamentoPallet::b_enderecoClick()
{
    std::string sql =
        "SELECT /*PRG# 6304*/ E.BUSCA \"Código\", E.DESCRICAO \"Descrição\"\n"
        "  FROM KOVRA_MAT.V_ALMOXARIFADO A, KOVRA_MAT.CAMARA C, KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
        " WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO AND C.ID_CAMARA = E.ID_CAMARA\n"
        "   AND E.ATIVO = 1 AND NVL(E.SITUACAO, 'L') <> 'B' AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND ((E.TIPO_ENDERECO = 'U' AND NVL(E.ALOCADO, 0) = 0) OR E.TIPO_ENDERECO = 'L'\n"
        "        OR (E.TIPO_ENDERECO = 'C' AND (SELECT COUNT(1) FROM KOVRA_PCP.PALLET X\n"
        "             WHERE X.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO) < NVL(E.NUMERO_POSICOES, 0)))\n";
    db::Params params = {{"CODIGO_EMPRESA", U_KOVRA::RetornaEmpresa()}};
    if (informaCamara_) {
        sql += "   AND C.CODIGO_CAMARA = :CODIGO_CAMARA\n";
        params.emplace_back("CODIGO_CAMARA", nEdtCamara->Value());
    }
    // The search window wraps the statement, so it sorts by a column of its own list (by title),
    // never by a name of the inner statement.
    const db::Value escolhido = PesquisaGlobal(this, sql, 0, 1, forms::pgWordSearch, "Descrição", params);
    if (escolhido.isNull())
        return;
    const auto codigo = NumeroEtiqueta(apara(db::valueToString(escolhido)));
    if (!codigo)
        return;
    nEdtEndereco->setValue(static_cast<double>(*codigo));
    nEdtEnderecoExit();
}

void TF_EnderecamentoPallet::b_CamaraClick()
{
    const std::string sql =
        "SELECT /*PRG# 6886*/DISTINCT C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.NUMERO_CAMARA \"Número Câmara\"\n"
        "  FROM KOVRA_MAT.CAMARA C, KOVRA_MAT.ENDERECO_ALMOXARIFADO E, KOVRA_MAT.V_ALMOXARIFADO A\n"
        " WHERE E.ID_CAMARA = C.ID_CAMARA AND A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
        "   AND C.ATIVO = 1 AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n";
    const db::Value escolhido = PesquisaGlobal(this, sql, 0, 1, forms::pgWordSearch, "Descrição",
                                               {{"CODIGO_EMPRESA", U_KOVRA::RetornaEmpresa()}});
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
    ui::execModal(*consulta);
}

void TF_EnderecamentoPallet::B_CodBarManualClick()
{
    const auto lido = ui::inputText("Código de Barras - Manual", "Código de Barras");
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
    ComDataPacketLeitor->setStopString("\r\n");
    ComDataPacketLeitor->reset();
    if (!aberta)
        Mensagem("Não foi possível iniciar o leitor na porta: " + ComPort3->port());
}

void TF_EnderecamentoPallet::keyPressEvent(QKeyEvent* e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_E) {
        ui::guarded([this] {
            const auto lido = ui::inputText("CodBar Manual - Código de Barras", "Código de Barras:");
            if (lido && !apara(*lido).empty())
                ProcessaLeitura(*lido);
        });
        return;
    }
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_F1:
            if (B_Sair->isEnabled())
                B_Sair->click();
            return;
        case Qt::Key_F2:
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
