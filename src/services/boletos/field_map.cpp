/*
 * Turns five constant row tables into heap lists that tie a key to a dataset column, an API field
 * name and a JSON type. Registration drives the build: registerInto calls inicializa on its first
 * run in the process, then records the list sizes. A counter shared by inicializa and finaliza
 * decides when the lists are built and freed, so the two calls must come in pairs. A static object
 * at the end makes the matching finaliza call at unload. Readers need registration to have run
 * first, since the list variables are null before it.
 */
#include "services/boletos/field_map.h"

#include <utility>

namespace kovra::services::boletos {

namespace {

// Holds plain string literals, so the tables exist before any static constructor runs and
// inicializa can read them however early in the load it is called.
struct LinhaMapa {
    const char* chave;
    const char* coluna;
    const char* campoApi;
    // In the slip list VALOR alone is tpMoney; the other rows, dates and rates included, are
    // tpString.
    TJSONTipoCampo tipo;
};

// In the slip and print lists the key is also the dataset column; in the other three the key is
// the API field's name and the entry's column and API name are empty.
const LinhaMapa linhasBoleto[] = {
    {"LOCAL_PAGAMENTO", "LOCAL_PAGAMENTO", "TituloLocalPagamento", TJSONTipoCampo::tpString},
    {"CONTA_CORRENTE_DEFAULT", "CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", TJSONTipoCampo::tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV",
     TJSONTipoCampo::tpString},
    {"ID_ESPECIE_COBRANCA", "ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", TJSONTipoCampo::tpString},
    {"CODIGO_BANCO", "CODIGO_BANCO", "CedenteContaCodigoBanco", TJSONTipoCampo::tpString},
    {"CNPJ_CLIENTE", "CNPJ_CLIENTE", "SacadoCPFCNPJ", TJSONTipoCampo::tpString},
    {"EMAIL_FINANCEIRO", "EMAIL_FINANCEIRO", "SacadoEmail", TJSONTipoCampo::tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", TJSONTipoCampo::tpString},
    {"BAIRRO", "BAIRRO", "SacadoEnderecoBairro", TJSONTipoCampo::tpString},
    {"CEP", "CEP", "SacadoEnderecoCep", TJSONTipoCampo::tpString},
    {"CIDADE", "CIDADE", "SacadoEnderecoCidade", TJSONTipoCampo::tpString},
    {"COMPLEMENTO_CEDENTE", "COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", TJSONTipoCampo::tpString},
    {"ENDERECO", "ENDERECO", "SacadoEnderecoLogradouro", TJSONTipoCampo::tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", "SacadoEnderecoPais", TJSONTipoCampo::tpString},
    {"UF", "UF", "SacadoEnderecoUf", TJSONTipoCampo::tpString},
    {"NOME_CLIENTE", "NOME_CLIENTE", "SacadoNome", TJSONTipoCampo::tpString},
    {"SacadoTelefone", "SacadoTelefone", "SacadoTelefone", TJSONTipoCampo::tpString},
    {"SacadoCelular", "SacadoCelular", "SacadoCelular", TJSONTipoCampo::tpString},
    {"DATA_EMISSAO", "DATA_EMISSAO", "TituloDataEmissao", TJSONTipoCampo::tpString},
    {"DATA_VENCIMENTO", "DATA_VENCIMENTO", "TituloDataVencimento", TJSONTipoCampo::tpString},
    {"NUMERO_TITULO_BANCO", "NUMERO_TITULO_BANCO", "TituloNossoNumero", TJSONTipoCampo::tpString},
    {"NUMERO_TITULO", "NUMERO_TITULO", "TituloNumeroDocumento", TJSONTipoCampo::tpString},
    {"VALOR", "VALOR", "TituloValor", TJSONTipoCampo::tpMoney},
    {"ACEITE_COBRANCA", "ACEITE_COBRANCA", "TituloAceite", TJSONTipoCampo::tpString},
    {"TituloDocEspecie", "TituloDocEspecie", "TituloDocEspecie", TJSONTipoCampo::tpString},
    {"", "", "TituloCodDesconto", TJSONTipoCampo::tpString},
    {"DATA_DESCONTO", "DATA_DESCONTO", "TituloDataDesconto", TJSONTipoCampo::tpString},
    {"DESCONTO", "DESCONTO", "TituloValorDescontoTaxa", TJSONTipoCampo::tpString},
    {"", "", "TituloCodDesconto2", TJSONTipoCampo::tpString},
    {"", "", "TituloDataDesconto2", TJSONTipoCampo::tpString},
    {"", "", "TituloValorDescontoTaxa2", TJSONTipoCampo::tpString},
    {"", "", "TituloCodigoJuros", TJSONTipoCampo::tpString},
    {"", "", "TituloDataJuros", TJSONTipoCampo::tpString},
    {"", "", "TituloValorJuros", TJSONTipoCampo::tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", "TituloCodigoMulta", TJSONTipoCampo::tpString},
    {"TituloDataMulta", "TituloDataMulta", "TituloDataMulta", TJSONTipoCampo::tpString},
    {"MULTA", "MULTA", "TituloValorMultaTaxa", TJSONTipoCampo::tpString},
    {"TituloCodProtesto", "TituloCodProtesto", "TituloCodProtesto", TJSONTipoCampo::tpString},
    {"DIAS_PROTESTO", "DIAS_PROTESTO", "TituloPrazoProtesto", TJSONTipoCampo::tpString},
    {"", "", "TituloCodBaixaDevolucao", TJSONTipoCampo::tpString},
    {"", "", "TituloPrazoBaixa", TJSONTipoCampo::tpString},
    {"", "", "TituloSacadorAvalista", TJSONTipoCampo::tpString},
    {"", "", "TituloSacadorAvalistaEndereco", TJSONTipoCampo::tpString},
    {"", "", "TituloSacadorAvalistaCidade", TJSONTipoCampo::tpString},
    {"", "", "TituloSacadorAvalistaCEP", TJSONTipoCampo::tpString},
    {"", "", "TituloSacadorAvalistaUF", TJSONTipoCampo::tpString},
    {"", "", "TituloInscricaoSacadorAvalista", TJSONTipoCampo::tpString},
    {"", "", "TituloEmissaoBoleto", TJSONTipoCampo::tpString},
    {"", "", "TituloCategoria", TJSONTipoCampo::tpString},
    {"", "", "TituloPostagemBoleto", TJSONTipoCampo::tpString},
    {"", "", "TituloCodEmissaoBloqueto", TJSONTipoCampo::tpString},
    {"", "", "TituloOutrosAcrescimos", TJSONTipoCampo::tpString},
    {"", "", "TituloInformacoesAdicionais", TJSONTipoCampo::tpString},
    {"", "", "TituloInstrucoes", TJSONTipoCampo::tpString},
    {"", "", "TituloParcela", TJSONTipoCampo::tpString},
    {"", "", "TituloVariacaoCarteira", TJSONTipoCampo::tpString},
    {"", "", "TituloCodigoReferencia", TJSONTipoCampo::tpString},
    {"", "", "TituloTipoCobranca", TJSONTipoCampo::tpString},
};
const LinhaMapa linhasImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", TJSONTipoCampo::tpInteger},
};
const LinhaMapa linhasCedente[] = {
    {"CedenteRazaoSocial", "", "", TJSONTipoCampo::tpString},
    {"CedenteNomeFantasia", "", "", TJSONTipoCampo::tpString},
    {"CedenteCPFCNPJ", "", "", TJSONTipoCampo::tpString},
    {"CedenteEnderecoLogradouro", "", "", TJSONTipoCampo::tpString},
    {"CedenteEnderecoNumero", "", "", TJSONTipoCampo::tpString},
    {"CedenteEnderecoComplemento", "", "", TJSONTipoCampo::tpString},
    {"CedenteEnderecoBairro", "", "", TJSONTipoCampo::tpString},
    {"CedenteEnderecoCEP", "", "", TJSONTipoCampo::tpString},
    {"CedenteEnderecoCidadeIBGE", "", "", TJSONTipoCampo::tpString},
    {"CedenteTelefone", "", "", TJSONTipoCampo::tpString},
    {"CedenteEmail", "", "", TJSONTipoCampo::tpString},
};
// Agency and account numbers are strings, which keeps leading zeros: "0012" would become 12 as an
// integer.
const LinhaMapa linhasConta[] = {
    {"ContaCodigoBanco", "", "", TJSONTipoCampo::tpString},
    {"ContaAgencia", "", "", TJSONTipoCampo::tpString},
    {"ContaAgenciaDV", "", "", TJSONTipoCampo::tpString},
    {"ContaNumero", "", "", TJSONTipoCampo::tpString},
    {"ContaNumeroDV", "", "", TJSONTipoCampo::tpString},
    {"ContaTipo", "", "", TJSONTipoCampo::tpString},
    {"ContaCodigoBeneficiario", "", "", TJSONTipoCampo::tpString},
    {"ContaCodigoEmpresa", "", "", TJSONTipoCampo::tpString},
    {"ContaValidacaoAtiva", "", "", TJSONTipoCampo::tpBoolean},
    {"ContaImpressaoAtualizada", "", "", TJSONTipoCampo::tpBoolean},
};
const LinhaMapa linhasConvenio[] = {
    {"ConvenioNumero", "", "", TJSONTipoCampo::tpString},
    {"ConvenioDescricao", "", "", TJSONTipoCampo::tpString},
    {"ConvenioCarteira", "", "", TJSONTipoCampo::tpString},
    {"ConvenioEspecie", "", "", TJSONTipoCampo::tpString},
    {"ConvenioPadraoCNAB", "", "", TJSONTipoCampo::tpString},
    {"ConvenioReiniciarDiariamente", "", "", TJSONTipoCampo::tpBoolean},
    {"ConvenioNumeroRemessa", "", "", TJSONTipoCampo::tpString},
    {"ConvenioUtilizaVan", "", "", TJSONTipoCampo::tpBoolean},
    {"Conta", "", "", TJSONTipoCampo::tpInteger},
    {"ConvenioDensidaDeRemessa", "", "", TJSONTipoCampo::tpInteger},
    {"ConvenioApiId", "", "", TJSONTipoCampo::tpString},
    {"ConvenioApiKey", "", "", TJSONTipoCampo::tpString},
    {"ConvenioApiSecret", "", "", TJSONTipoCampo::tpString},
    {"ConvenioEstacao", "", "", TJSONTipoCampo::tpString},
    {"ConvenioNossoNumeroBanco", "", "", TJSONTipoCampo::tpBoolean},
};

// Copies a table into a new list, keeping the row order. The row count comes from the array's
// type, so a new row needs no change here, though it alters the sizes that resumo reports.
template <std::size_t N>
std::unique_ptr<const ListaCampos> constroi(const LinhaMapa (&linhas)[N])
{
    auto lista = std::make_unique<ListaCampos>();
    lista->reserve(N);
    for (const LinhaMapa& l : linhas)
        lista->push_back({l.chave, TDeDadosParaJSON(l.coluna, l.campoApi, l.tipo)});
    // The result becomes a pointer to const here, so the setters of TDeDadosParaJSON cannot be
    // called through the list variables.
    return lista;
}

// Initializations not yet matched by a finaliza call; it never goes below 0.
int contador = 0;

} // namespace

// A reader outside the span between inicializa and the last finaliza finds null in these variables
// and has to test for it, as resumo does.
std::unique_ptr<const ListaCampos> CamposBoleto;
std::unique_ptr<const ListaCampos> CamposImpressao;
std::unique_ptr<const ListaCampos> CamposCedente;
std::unique_ptr<const ListaCampos> CamposConta;
std::unique_ptr<const ListaCampos> CamposConvenio;

// The names are taken by value and moved, so the strings constroi makes from literals hand over
// their contents instead of being copied again.
TDeDadosParaJSON::TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)), FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon)
{}

// Linear search by exact, case-sensitive text. In the slip list "DESCONTO" gives 27, because
// "DATA_DESCONTO" at 26 is not a full match. An entry whose key repeats an earlier one can be
// reached by walking the list, not by its key.
std::optional<std::size_t> indiceDaChave(const ListaCampos& lista, std::string_view chave)
{
    for (std::size_t i = 0; i < lista.size(); ++i)
        if (lista[i].chave == chave)
            return i;
    // Index 0 is a valid answer (LOCAL_PAGAMENTO in the slip list), so a miss needs a value of its
    // own.
    return std::nullopt;
}

void inicializa()
{
    // Tests the old value and then counts: 0 becomes 1 and builds, 1 becomes 2 and returns. Once
    // the counter is back at 0, another call builds the lists afresh.
    if (contador++ != 0)
        return;
    CamposBoleto = constroi(linhasBoleto);
    CamposImpressao = constroi(linhasImpressao);
    CamposCedente = constroi(linhasCedente);
    CamposConta = constroi(linhasConta);
    CamposConvenio = constroi(linhasConvenio);
}

// The entries are plain values: freeing them cannot fail, so there is nothing to catch.
void LiberaLista(std::unique_ptr<const ListaCampos>& lista)
{
    if (!lista)
        return;
    std::unique_ptr<const ListaCampos> liberada = std::move(lista); // the variable holds no list first
    liberada.reset();
}

void finaliza()
{
    // At 0 the first test returns before the decrement, so a surplus call cannot make the counter
    // negative and stop the next inicializa from building. With two initializations open, the
    // first call goes from 2 to 1 and returns; the second reaches 0 and frees.
    if (contador == 0 || --contador != 0)
        return;
    LiberaLista(CamposBoleto);
    LiberaLista(CamposImpressao);
    LiberaLista(CamposCedente);
    LiberaLista(CamposConta);
    LiberaLista(CamposConvenio);
}

// Can be called at any stage: a null list counts as 0, so the text before the build is
// "0/0/0/0/0".
std::string resumo()
{
    std::string out;
    for (const auto* lista : {&CamposBoleto, &CamposImpressao, &CamposCedente, &CamposConta, &CamposConvenio}) {
        // After the first list the text holds at least one digit, so slashes fall between numbers
        // and none comes first.
        if (!out.empty())
            out += '/';
        out += std::to_string(*lista ? (*lista)->size() : 0);
    }
    return out;
}

namespace {

// Frees the lists when the library unloads (or the process ends), after everything that could
// read them; defined after the list variables, so that it runs before they are destroyed.
struct Finalizacao {
    // Declaring the copy constructor below, even as deleted, suppresses the implicit default one,
    // which the static object needs.
    Finalizacao() = default;
    // A copy would run the destructor once more and count down twice for one initialization.
    Finalizacao(const Finalizacao&) = delete;
    Finalizacao& operator=(const Finalizacao&) = delete;
    // Balances the single inicializa made by registerInto. If registration never ran, the counter
    // is 0 and nothing happens.
    ~Finalizacao() { finaliza(); }
} finalizacao;

// Set by the first registerInto and never cleared. Without it, registering into a second set of
// registries would raise the counter to 2, and the one finaliza at unload would leave it at 1 with
// the lists still held.
bool carregado = false;

} // namespace

void registerInto(soap::Registries& target)
{
    soap::ModuleScope scope("boletos", target);
    if (!carregado) { // the load's one initialization, whichever registries record it
        carregado = true;
        inicializa();
    }
    // Comes after the build so that the sizes are the real ones; a later run into other registries
    // reads the same lists and gives the same text.
    scope.setSummary("field lists " + resumo());
}

void registerClient()
{
    // Guards the recording in the process's registries, while `carregado` guards the lists. If
    // registerInto ran earlier on other registries, the lists already exist, but this call still
    // records the module.
    static int initCount = 0; // at most once per process
    if (initCount++ != 0)
        return;
    registerInto(soap::registries());
}

} // namespace kovra::services::boletos
