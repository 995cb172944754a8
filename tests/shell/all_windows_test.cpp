// Every window and dialog of the library, opened as the library opens it, at the size it opens
// with: each caption and grid title of the window's design is shown, whole in its widget's font,
// no two captions on one another, no grid titled with a raw column name. One row of the table
// per window; a window's row lists the captions and column titles its design gives it.
#include "demo_database.h"

#include "devices/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "devices/grf/U_PortaImpressao.h"
#include "forms/C_Preview.h"
#include "forms/C_RelatorioExportar.h"
#include "forms/U_MensagemPadrao.h"
#include "pallets/U_ConsultaPallet.h"
#include "pallets/U_EnderecamentoPallet.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/db/errors.h"
#include "platform/report/report.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "shell/library.h"
#include "support/window_fit.h"

#include <QApplication>
#include <QDialog>

#include <functional>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kovra;

namespace {

class AllWindows;
// Opens the window as the library does and hands it, shown, to the check.
using Confere = std::function<void(QWidget&)>;
struct Janela {
    const char* nome;
    std::function<void(AllWindows&, const Confere&)> abre;
    QStringList legendas; // captions and grid titles of the window's design
};

void PrintTo(const Janela& j, std::ostream* out) { *out << j.nome; }

class AllWindows : public test::DemoDatabase, public ::testing::WithParamInterface<Janela> {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        host = session("Host");
        shell::DBSync(host.get());
        // A window the one under test opens modally on its own (a refusal, a message) answers at
        // once; the one under test is checked by the row's own runner.
        previousModal = ui::setModalRunner([this](QDialog& d) { return modal ? modal(d) : 0; });
        previousErro = shell::TF_Erro::setModalRunner([this](QDialog& d) { return modal ? modal(d) : 0; });
    }
    void TearDown() override
    {
        shell::TF_Erro::setModalRunner(previousErro);
        ui::setModalRunner(previousModal);
        shell::LibExit();
        DemoDatabase::TearDown();
    }

public:
    // A window shown without a modal loop.
    static void mostra(QWidget& w, const Confere& confere)
    {
        w.show();
        QApplication::processEvents();
        confere(w);
    }
    // A modal window: checked while it is shown, when its object name is the one awaited.
    void aoMostrar(const char* objeto, const Confere& confere)
    {
        modal = [objeto, confere, this](QDialog& d) {
            if (d.objectName() != QString::fromLatin1(objeto))
                return 0;
            d.show();
            QApplication::processEvents();
            confere(d);
            ++vistas;
            return 0;
        };
    }

    std::shared_ptr<db::Session> host;
    std::function<int(QDialog&)> modal;
    ui::ModalRunner previousModal;
    shell::TF_Erro::ModalRunner previousErro;
    int vistas = 0;
};

const Janela kJanelas[] = {
    {"EnderecamentoPallet",
     [](AllWindows&, const Confere& confere) {
         pallets::TF_EnderecamentoPallet w;
         AllWindows::mostra(w, confere);
     },
     {"Endereçamento Pallets", "<F1> Sair", "Operação - F7", "Entrada", "Saída", "Código de Barras", "Pallet", "Tipo",
      "Produto", "Cliente", "Contrato", "Endereço Almoxarifado", "Câmara", "Qtde Etiquetas", "Situação", "Origem"}},
    {"PesquisaEnderecos",
     [](AllWindows& t, const Confere& confere) {
         pallets::TF_EnderecamentoPallet w;
         w.show();
         t.aoMostrar("F_PesquisaGlobal5", confere);
         w.b_enderecoClick(); // F3 in the address edit: the search window with the caller's titles
     },
     {"Código", "Descrição"}},
    {"PesquisaCamaras",
     [](AllWindows& t, const Confere& confere) {
         pallets::TF_EnderecamentoPallet w;
         w.show();
         t.aoMostrar("F_PesquisaGlobal5", confere);
         w.b_CamaraClick();
     },
     {"Código", "Descrição", "Número Câmara"}},
    {"ConsultaPallet",
     [](AllWindows&, const Confere& confere) {
         pallets::TF_ConsultaPallet w;
         w.NumEdit1->setValue(50); // the operator types a pallet and leaves the edit
         w.NumEdit1Exit();
         AllWindows::mostra(w, confere);
     },
     {"Consulta Pallet", "F2-Sair", "Pallet", "Produto", "ENDEREÇO"}},
    {"ImpressaoEtiquetasMensagem",
     [](AllWindows& t, const Confere& confere) {
         pallets::TF_ImpressaoEtiquetasMensagem w;
         t.aoMostrar("TF_ImpressaoEtiquetasMensagem", confere);
         w.Exibe("Pallet \"999\" não encontrado!", false);
     },
     {"OK", "Pallet \"999\" não encontrado!"}},
    {"Preview",
     [](AllWindows& t, const Confere& confere) {
         db::Query q(t.host);
         q.setSql({"SELECT 'Linha' DESCRICAO FROM DUAL"});
         q.open();
         report::Report r;
         r.dataSet = &q;
         r.title = QStringLiteral("Teste");
         r.detail.height = 20;
         r.detail.add(report::Element{.kind = report::ElementKind::DataText, .width = 300, .field = "DESCRICAO"});
         forms::TF_Preview p;
         p.SalvaPdf = true;
         t.aoMostrar("F_Preview", confere);
         p.Execute(r);
     },
     {"Visualização", "Sair", "Imprime", "Salvar PDF", "|<", "<", ">", ">|", "Paginação", "Zoom"}},
    {"MensagemPadrao",
     [](AllWindows& t, const Confere& confere) {
         t.aoMostrar("F_MensagemPadrao", confere);
         forms::ExibeMensagemPadrao("Atenção!\rEstação de trabalho KOVRA-DEMO não configurada", 12, false);
     },
     {"Ok"}},
    {"RelatorioExportar",
     [](AllWindows&, const Confere& confere) {
         forms::TF_RelatorioExportar w;
         AllWindows::mostra(w, confere);
     },
     {"Exportar", "Salvar", "Sair", "Formato", "Caminho"}},
    {"PortaImpressao",
     [](AllWindows&, const Confere& confere) {
         devices::TF_PortaImpressao w;
         AllWindows::mostra(w, confere);
     },
     {"Porta Impressão", "OK"}},
    {"ImpressaoEtiquetaInternaGRF",
     [](AllWindows&, const Confere& confere) {
         devices::TF_ImpressaoEtiquetaInternaGRF w;
         AllWindows::mostra(w, confere);
     },
     {"Selecionar Pacotes GRF", "Arquivos", "Porta", "Sair", "Pacotes", "Layouts Utilizados", "Selecionar Todos",
      "Desmarcar Todos", "Inverter Seleção", "Código Pacote", "Descrição Pacote"}},
    {"Erro",
     [](AllWindows& t, const Confere& confere) {
         t.aoMostrar("F_Erro", confere);
         shell::F_Erro->Translate(OperatorError("Pallet não informado!"));
     },
     {"Mensagem", "OK"}},
    {"ProcessarContabilizacaoInconsistencia",
     [](AllWindows& t, const Confere& confere) {
         t.host->execute("insert into kovra_fis.inconsistencia_contabilizacao "
                         "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                         "values (1, trunc(sysdate), 101, 'NFS', 'DOC-1', 'Conta contábil não encontrada')");
         t.aoMostrar("F_ProcessarContabilizacaoInconsistencia", confere);
         shell::F_Erro->Translate(DatabaseError("CTB_ONLINE"));
     },
     {"Inconsistências Contábeis", "Imprime", "Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição",
      "Total: 1"}},
    {"Recepcao_Produto_Detalhe_Item",
     [](AllWindows& t, const Confere& confere) {
         reception::ListaCaixasRecepcao lista;
         lista.sessao = t.host;
         lista.idRecepcao = 802;
         lista.sequencialProduto = 101;
         lista.produto = "00000101 - PICANHA";
         reception::TF_Recepcao_Produto_Detalhe_Item w(lista);
         w.AbreLista();
         AllWindows::mostra(w, confere);
     },
     {"Produtos Recepcionados", "Exclui", "Altera", "Seleciona Todos", "Produto :", "Seq.", "Número Caixa", "Peso",
      "Qtd Cx", "Qtd Pcs", "Almoxarifado", "Data Produção", "Destino", "Pallet",
      "Quantidade Caixa Total :", "Peso Médio Caixa :", "Quantidade Pc Total :", "Peso Médio Pc :", "Peso Total :"}},
    {"Recepcao_Produto_Inconsistencias",
     [](AllWindows& t, const Confere& confere) {
         reception::TF_Recepcao_Produto_Inconsistencias w(t.host, 800, "T");
         AllWindows::mostra(w, confere);
     },
     {"Justificar", "Desfazer", "Pesquisar", "Selecionar Todos", "Desmarcar Todos", "Inverter Seleção", "Data Produção",
      "Caixa", "Peso", "Situação", "Justificativa"}},
};

TEST_P(AllWindows, ShowsItsCaptionsWholeAndApart)
{
    const Janela& j = GetParam();
    bool visto = false;
    j.abre(*this, [&](QWidget& w) {
        visto = true;
        EXPECT_THAT(test::checkWindowFit(w), ::testing::IsEmpty());
        EXPECT_THAT(test::checkCaptionsShown(w, j.legendas), ::testing::IsEmpty());
    });
    EXPECT_TRUE(visto) << "the window was not shown";
}

INSTANTIATE_TEST_SUITE_P(Janelas, AllWindows, ::testing::ValuesIn(kJanelas),
                         [](const auto& param) { return std::string(param.param.nome); });

} // namespace
