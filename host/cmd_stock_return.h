#pragma once
// The stock-return window (reception type N) at the station, as `kovra-host reception` drives it:
// "Paletizar" ticked, "Imprimir Etiqueta" with a label language, and a returned box typed into the
// weighing group and weighed on the station's scale, simulated on a pseudo-terminal, alone or as a
// hook of several boxes.
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace kovra::db {
class Connection;
}

namespace kovra::host {

class RetornoEstoqueNaEstacao {
public:
    // Takes the stock return's own options out of args: --palletize, --box N, --hook N. When one
    // of them is given, the run is a stock return's and --entry-form F (L or B), --scale-sim
    // WEIGHTS, --auto-weigh and --print-labels LANG are also its own. nullptr: none given.
    static std::unique_ptr<RetornoEstoqueNaEstacao> separa(std::vector<std::string>& args);
    ~RetornoEstoqueNaEstacao();

    // Before the library opens the window: the reception must be a stock return; with --scale-sim
    // the station's default serial scale is mapped to a pseudo-terminal (in the run's work folder,
    // which must exist). std::invalid_argument / std::runtime_error otherwise.
    void prepara(const std::string& banco, const std::string& tipo, double empresa, const std::string& estacao);

    // The window is up: the boxes ticked, then the box weighed. What happens is printed; false
    // when the window could not be driven (told on standard error).
    bool conduz(QWidget* janela);

private:
    RetornoEstoqueNaEstacao() = default;
    bool pesaCaixa(QWidget* janela);

    bool paletizar_ = false;
    bool automatica_ = false;
    std::string caixa_;
    int gancheira_ = 0;
    std::string forma_;
    std::string idioma_;
    std::string pesos_;
    std::vector<std::string> quadros_;
    struct Linha;
    std::unique_ptr<Linha> balanca_;
};

} // namespace kovra::host
