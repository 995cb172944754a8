#pragma once
// The library's shell: the objects that live from load to LibExit, the adoption of the host's
// session (DBSync), and the checks of the entry points.
#include "platform/db/session.h"
#include "platform/db/value.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kovra::shell {

// Creates, once and in this order, F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
// F_PesquisaGlobalXE, F_Erro and DataModule_Library. Needs the host's application object
// (QApplication); DBSync calls it, so that nothing is built while the library is being loaded.
// hostFolder: where "traducaodevexpress.ini" is looked for (the application's folder when empty).
void CriaObjetosCarga(const QString& hostFolder = {});
bool ObjetosCriados();

// Adopts the host's session (the host's kovra::db::Session): installs the error window as the
// handler of unhandled errors, makes Database1 share the host's connection, takes the connection
// parameters that the host left in kovra.kovra_session and sets the language. Errors reach the
// caller.
void DBSync(db::Session* hostSession);

// Frees the load-time objects in creation order, each reference cleared before its object goes.
void LibExit();

// The language number of the LANGUAGE parameter line: 1, 2 or 3; anything else gives 1.
int IdiomaDoParametro(const std::string& valor);

// Whether the local clock agrees with the server's: local within 0.125 day (3 hours) of the
// server's time, both edges included. Compared to the millisecond.
bool DataHoraLocalConfere(db::DateTime servidor, db::DateTime local);
// Reads the server's clock, then the local one, and compares them as above.
bool RelogioLocalConfereComServidor();
inline constexpr const char* kMsgDataHoraDivergente = "Data/hora do servidor é muito diferente do computador local.";

// The local clock as a day number since 1899-12-30: the process's clock (db::clockNow).
db::DateTime DataHoraLocal();

// An error of the library's load (registration of the service clients) kept for the first entry
// point, which raises it; empty when the load went well.
void RegistraErroCarga(const std::string& message);
const std::string& ErroCarga();

} // namespace kovra::shell
