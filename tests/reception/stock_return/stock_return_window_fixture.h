#pragma once
// The stock-return window offscreen over the demo's reception (StockReturnFixture), with the
// station's serial ports on pseudo-terminals: COM1 the scale, COM2 the serial reader, COM3 free
// for a second scale a test adds to the station; the station folder in a temporary directory;
// a manual scheduler for the scale's delay line; messages recorded.
#include "reception/stock_return/U_RecepcaoProdutoDetalheRetornoEstoque.h"

#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/devices/station_ports.h"
#include "stock_return_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kovra::test {

class StockReturnWindowFixture : public StockReturnFixture {
protected:
    void SetUp() override
    {
        StockReturnFixture::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        tmpdir_ = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp_.path().toStdString());
        estacaoDir_ =
            std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp_.filePath("estacao").toStdString());
        ASSERT_TRUE(QDir().mkpath(tmp_.filePath("estacao")));
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        mapa.map("COM3", balanca2Pty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        servicos.scheduler = relogioManual;
    }
    void TearDown() override
    {
        janela.reset();
        StockReturnFixture::TearDown();
    }

    reception::TF_RecepcaoProdutoDetalheRetornoEstoque& mostra()
    {
        janela = std::make_unique<reception::TF_RecepcaoProdutoDetalheRetornoEstoque>(contexto, servicos);
        janela->controle().leitor.hooks().mostraRecusa = [this](const reception::Recusa& r) { mostradas.push_back(r); };
        janela->controle().mensagem = [this](const std::string& t, int fonte) {
            mensagens.push_back(t);
            fontes.push_back(fonte);
        };
        janela->controle().writer.tocaSomOk = [] {};
        janela->MainTable = registro.get();
        janela->show();
        return *janela;
    }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        auto* x = janela->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }

    // How many descriptors of this process have the device open (the pseudo-terminal pair keeps
    // one of its own).
    static int abertos(const std::string& dispositivo)
    {
        int n = 0;
        std::error_code erro;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", erro)) {
            std::error_code ec;
            if (std::filesystem::read_symlink(e.path(), ec) == dispositivo && !ec)
                ++n;
        }
        return n;
    }

    QTemporaryDir tmp_;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir_, estacaoDir_;
    kovra::testing::PtyPair balancaPty, leitorPty, balanca2Pty;
    std::shared_ptr<reception::ManualScheduler> relogioManual = std::make_shared<reception::ManualScheduler>();
    std::unique_ptr<reception::TF_RecepcaoProdutoDetalheRetornoEstoque> janela;
    std::vector<std::string> mensagens;
    std::vector<int> fontes;
};

} // namespace kovra::test
