/*
 * Lists a station's scales and makes the chosen one its default. setarParametros has to run first:
 * it stores the company and station and fills the combo from the query row by row, so the combo's
 * index is also the query's row. spSelecionarClick depends on that and on the query staying open;
 * it saves the default, then offers the scale's settings through the getters and closes the window
 * as accepted.
 */
#include "reception/station/U_SelecionarBalanca.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include <QLabel>

namespace kovra::reception {

TF_SelecionarBalanca::TF_SelecionarBalanca(QWidget* parent) : forms::TF_Single_Form5(parent)
{
    setObjectName("F_SelecionarBalanca");
    setWindowTitle("Balanças");
    B_Sair->hide();
    spSelecionar = AddButton("spSelecionar", "&OK", "Selecionar Balança");
    spCancelar = AddButton("spCancelar", "&Cancelar", "Fechar a tela");
    ClientLayout->addWidget(new QLabel("Balança", ClientArea));
    cmbBalanca = new QComboBox(ClientArea);
    cmbBalanca->setObjectName("cmbBalanca");
    ClientLayout->addWidget(cmbBalanca);
    connect(spSelecionar, &QToolButton::clicked, this, [this] { spSelecionarClick(); });
    connect(spCancelar, &QToolButton::clicked, this, [this] { spCancelarClick(); });

    // DENSE_RANK gives items on the same connection the same INDICE, without gaps, and the -1
    // makes it start at 0: ports COM1, COM1 and COM2 give 0, 0 and 1.
    qryBalanca = std::make_unique<db::Query>(db::Session::byAlias(db::kDataBase));
    // INDICE: the position of the item's connection (its port, or address:port) among the
    // station's connections.
    qryBalanca->setSqlText(
        "SELECT PB.DESCRICAO_BALANCA, PB.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA, PB.ID_PARAMETRO_BALANCA,\n"
        "       PB.PADRAO,\n"
        "       DENSE_RANK() OVER (ORDER BY CASE WHEN PB.PORTA IS NOT NULL THEN PB.PORTA\n"
        "                                        ELSE PB.IP || ':' || PB.IP_PORTA END) - 1 INDICE\n"
        "  FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM PB, KOVRA_PCP.BALANCA B, KOVRA_PCP.PARAMETRO_BALANCA P\n"
        " WHERE PB.ID_BALANCA = B.ID_BALANCA\n"
        "   AND PB.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA\n"
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND P.ESTACAO = :NOME_ESTACAO\n"
        " ORDER BY PB.PADRAO DESC, PB.ID_PARAMETRO_BALANCA_ITEM");
}

TF_SelecionarBalanca::~TF_SelecionarBalanca() = default;

void TF_SelecionarBalanca::setarParametros(int codigoEmpresa, const std::string& nomeEstacao,
                                           int idParametroBalancaItem)
{
    icodigoEmpresa = codigoEmpresa;
    snomeEstacao = nomeEstacao;
    iidParametroBalancaItem = idParametroBalancaItem;
    bbalancaSelecionada = false;
    qryBalanca->close();
    qryBalanca->paramByName("CODIGO_EMPRESA").setAsInteger(codigoEmpresa);
    qryBalanca->paramByName("NOME_ESTACAO").setAsString(nomeEstacao);
    qryBalanca->open();
    cmbBalanca->clear();
    int atual = 0;
    for (int i = 0; i < qryBalanca->recordCount(); ++i) {
        cmbBalanca->addItem(QString::fromStdString(db::valueToString(qryBalanca->valueAt(i, 0))));
        // Id 0 is ruled out first, since a null id also reads as 0 and would match it. With no
        // match the first row stays selected, and the query's order puts a PADRAO of 1 ahead of 0.
        if (idParametroBalancaItem != 0 && qryBalanca->valueAt(i, 2).number().value_or(0) == idParametroBalancaItem)
            atual = i;
    }
    cmbBalanca->setCurrentIndex(qryBalanca->recordCount() > 0 ? atual : -1);
}

void TF_SelecionarBalanca::spSelecionarClick()
{
    const int linha = cmbBalanca->currentIndex();
    if (linha < 0 || linha >= qryBalanca->recordCount())
        return;
    // Columns are read by their position in the SELECT: 2 is the item, 4 is ID_PARAMETRO_BALANCA
    // and 6 is INDICE. Reordering the SELECT breaks these reads.
    const int item = static_cast<int>(qryBalanca->valueAt(linha, 2).number().value_or(0));
    const double estacao = qryBalanca->valueAt(linha, 4).number().value_or(0);
    iindiceBalancaSeleciona = static_cast<int>(qryBalanca->valueAt(linha, 6).number().value_or(0));
    TParametrizacaoPeriferico parametros;
    CarregaParametrizacaoPeriferico(icodigoEmpresa, snomeEstacao, item, parametros);
    // One default per station: the chosen item, every other item of the station not.
    auto sessao = db::Session::byAlias(db::kDataBase);
    db::Transaction t = sessao->startTransaction();
    // One statement both sets and clears: for items 5, 6 and 7 with 6 chosen, PADRAO becomes 0, 1
    // and 0.
    sessao->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM\n"
                    "   SET PADRAO = DECODE(ID_PARAMETRO_BALANCA_ITEM, :ID_PARAMETRO_BALANCA_ITEM, 1, 0)\n"
                    " WHERE ID_PARAMETRO_BALANCA = :ID_PARAMETRO_BALANCA",
                    {{"ID_PARAMETRO_BALANCA_ITEM", item}, {"ID_PARAMETRO_BALANCA", estacao}});
    t.commit();
    // Set only after the commit, so if the update throws, balancaSelecionada still returns false.
    pparametroPeriferico = parametros;
    bbalancaSelecionada = true;
    done(QDialog::Accepted);
}

// Only the flag is reset; the other getters keep their earlier values, so test balancaSelecionada
// before using them.
void TF_SelecionarBalanca::spCancelarClick()
{
    bbalancaSelecionada = false;
    done(QDialog::Rejected);
}

} // namespace kovra::reception
