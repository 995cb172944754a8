/*
 * Looks up a typed material, records its weighings and runs the confirm button.
 * LeMaterialDigitado() only reads, and returns what the window has to show; GravaPesagemMaterial()
 * checks, has the header saved and then records in a transaction. BotaoPesagemMaterial reaches the
 * window and the scale through the callbacks in `acoes_`: under the request protocol a click just
 * sends a command, and the scale's answer enters the same method with `doPacote` true and does the
 * recording. Refusals such as a blocked material or a closed reception come back in the result,
 * with a message where there is one to show.
 */
#include "reception/detail/reception_material.h"

#include "forms/U_MensagemPadrao.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "reception/core/field_values.h"
#include "reception/layout/reception_view_state.h"
#include "reception/weighing/hook_writer.h"
#include "reception/writing/box_checks.h"

#include <QLabel>

namespace kovra::reception {

namespace {

using campos::numero;
using campos::texto;

} // namespace

// ---- material exit --------------------------------------------------------------------------

bool MaterialBloqueado(db::Session& s, const db::Value& codigoMaterial)
{
    // The newest history row alone decides: a "B" followed by a later row of another type means
    // not blocked, and so does no history. The id settles the order of rows with the same date.
    const auto b = s.execute("SELECT /*PRG #1497*/ TIPO FROM KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL "
                             "WHERE CODIGO_MATERIAL = :M ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO_MATERIAL DESC",
                             {{"M", codigoMaterial}});
    return !b.rows.empty() && texto(b.rows[0][0]) == "B";
}

MaterialDigitado LeMaterialDigitado(db::Session& s, const EntradaMaterial& e)
{
    MaterialDigitado r;
    r.codigoPesagemAntigo = e.codigoPesagemAntigo;
    // Set before the early returns, so that each outcome carries the number of decimals.
    r.decimaisPeso = e.gancheira ? 1 : 3;
    if (!(e.codigo > 0))
        return r; // no material: its labels and minimum cleared
    // The minimum is 15% of the gross weight: 20 gives 3, and a null weight gives 0. The outer
    // joins keep a material that has no group or family.
    const auto m = s.execute("SELECT /*PRG #315*/ M.NOME, NVL(M.PESO_BRUTO * 0.15, 0), G.NOME, F.NOME\n"
                             "  FROM KOVRA_MAT.MATERIAL M\n"
                             "  LEFT JOIN KOVRA_MAT.GRUPO G ON G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
                             "  LEFT JOIN KOVRA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
                             " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
                             {{"CODIGO_MATERIAL", e.codigo}});
    if (m.rows.empty()) {
        // Not found: no message; nothing of an earlier material stays, its tare neither.
        r.taraMaterial = 0;
        return r;
    }
    r.encontrado = true;
    r.nome = texto(m.rows[0][0]);
    r.pesoMinimo = numero(m.rows[0][1]);
    r.grupo = texto(m.rows[0][2]);
    r.familia = texto(m.rows[0][3]);
    // Tares change only with the material: leaving the field again with the same code touches
    // neither of them. For a new code, "P" starts from `taraCarretilha` and any other value from
    // 0.
    if (e.codigo != e.codigoPesagemAntigo) {
        r.zeraTaraProduto = true;
        r.taraMaterial = e.taraRecepcao == "P" ? e.taraCarretilha : 0.0;
        r.codigoPesagemAntigo = e.codigo;
    }
    if (MaterialBloqueado(s, e.codigo)) {
        // A fresh result drops the name, minimum, group and family read above. It keeps the
        // earlier `codigoPesagemAntigo`, so the next code is still compared with the last one
        // accepted, not with the blocked one.
        MaterialDigitado bloqueado;
        bloqueado.bloqueado = true;
        bloqueado.mensagem = "Não é possível realizar esta operação com um material bloqueado !";
        bloqueado.taraMaterial = 0;
        bloqueado.codigoPesagemAntigo = e.codigoPesagemAntigo;
        bloqueado.decimaisPeso = r.decimaisPeso;
        return bloqueado;
    }
    return r;
}

// Only manual entry ties the button to the weight: 0 gives false, 12.5 gives true. For the other
// entry forms the empty result means that the weight decides nothing.
std::optional<bool> BotaoMaterialPeloPeso(int formaEntrada, double peso)
{
    if (formaEntrada != feManual)
        return std::nullopt;
    return peso != 0;
}

// ---- recording a weighing -------------------------------------------------------------------

void IncluiMaterialRecepcao(db::Session& s, double idRecepcao, double material, double peso,
                            const std::string& formaEntrada)
{
    // The package records; committing is its caller's.
    s.execute("BEGIN\n"
              "  KOVRA_VEN.PKG_ITEM_RECEPCAO_MATERIAL.INCLUIR(:P_ID_RECEPCAO_PRODUTO, :P_CODIGO_MATERIAL, :P_PESO,"
              " :P_QUANTIDADE, :P_FORMA_ENTRADA);\n"
              "END;",
              {{"P_ID_RECEPCAO_PRODUTO", idRecepcao},
               {"P_CODIGO_MATERIAL", material},
               {"P_PESO", peso},
               {"P_QUANTIDADE", 0.0},
               {"P_FORMA_ENTRADA", formaEntrada.empty() ? db::Value() : db::Value(formaEntrada)}});
}

GravacaoMaterial GravaPesagemMaterial(db::Session& s, const PesagemMaterial& p,
                                      const std::function<void()>& gravaCabecalho)
{
    GravacaoMaterial r;
    if (auto m = AlmoxarifadoInativoMaterial(s, p.codigoAlmoxarifado, p.almoxarifado, p.material, p.materialTexto)) {
        r.mensagem = *m;
        return r;
    }
    // Returns with neither a recording nor a message, so the confirm button ends without showing
    // anything.
    if (p.encerrou && p.tipoRecepcao == "M")
        return r;
    // Runs before the transaction starts, so the rollback below does not take the header's save
    // back.
    if (gravaCabecalho)
        gravaCabecalho();
    auto t = s.startTransaction();
    // The stored closing, under the write lock of this transaction (a closing made elsewhere
    // since the window read the reception).
    if (RecepcaoEncerradaNoBanco(s, p.idRecepcao)) {
        t.rollback();
        r.mensagem = kMsgEncerradaSemItens;
        // Tells the caller that the closing was found in the database, which the message alone
        // would not.
        r.encerrada = true;
        return r;
    }
    IncluiMaterialRecepcao(s, p.idRecepcao, p.material, p.peso, p.formaEntrada);
    t.commit();
    r.gravou = true;
    return r;
}

// ---- the confirm button ---------------------------------------------------------------------

BotaoPesagemMaterial::~BotaoPesagemMaterial()
{
    // The pending wait works with `espera_`, which goes away with this object; 0 means that none
    // is running.
    if (espera_ != 0)
        scheduler_.cancel(espera_);
}

// True means that a weighing was recorded. A click that only asks the scale returns false, as a
// refusal does.
bool BotaoPesagemMaterial::b_PesagemMaterialClick(const Estado& e, bool doPacote)
{
    if (e.protocolo && !doPacote) {
        // A click asks the scale for its weight: one command character.
        if (espera_ != 0)
            return false; // still waiting after the last weighing
        novaPesagem_ = true;
        if (acoes_.portaConectada && acoes_.portaConectada() && acoes_.enviaComando) {
            // Set before the command goes out, so that an answer arriving during the call already
            // finds the request marked. Without a connected port no request is marked.
            pedido_ = true;
            acoes_.enviaComando(e.comando);
        }
        return false;
    }
    pedido_ = false;
    novaPesagem_ = false;
    if (acoes_.lampada)
        acoes_.lampada(false);
    // Switched off before the recording, so that a second click during the save or a message
    // cannot record the same weight twice. A refusal leaves it off.
    if (acoes_.habilitaBotao)
        acoes_.habilitaBotao(false);
    if (acoes_.desarma)
        acoes_.desarma();
    const GravacaoMaterial g = acoes_.grava ? acoes_.grava() : GravacaoMaterial{};
    if (!g.gravou) {
        if (!g.mensagem.empty() && acoes_.recusa)
            acoes_.recusa(g.mensagem);
        return false;
    }
    if (acoes_.depois)
        acoes_.depois();
    // Tests the state passed in, not one read again after `depois`, which may already have set the
    // panel up for the next weighing.
    if (e.protocolo && e.material > 0) {
        // The button stays off through the wait, whatever the next weighing's set-up above
        // switched on.
        AguardaProximoPedido(scheduler_, espera_, acoes_.lblPeso, acoes_.habilitaBotao);
    }
    return true;
}

} // namespace kovra::reception
