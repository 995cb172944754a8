#pragma once
// Pictures of the tool-bar buttons, from the desktop's icon theme by their standard names (the
// freedesktop icon naming): the theme is chosen here, once, so that a button looks the same on every
// station whatever desktop it runs.
#include <QIcon>
#include <QString>
#include <QStringList>

namespace kovra::ui {

// The theme the buttons' pictures come from, and the one it falls back to.
inline constexpr const char* kTemaIcones = "Tango";
inline constexpr const char* kTemaIconesReserva = "hicolor";

// The first of the standard names the theme has, as an icon; null when it has none of them.
QIcon iconeTema(const QStringList& nomesPadrao);

// The standard names that fit a button's caption ("<F1> &Sair" -> application-exit), the preferred
// first; empty when no picture fits (the button then shows its text alone).
QStringList nomesIconePadrao(const QString& caption);

// The picture of a caption: iconeTema(nomesIconePadrao(caption)).
QIcon iconeBotao(const QString& caption);

} // namespace kovra::ui
