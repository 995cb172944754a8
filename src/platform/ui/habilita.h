#pragma once
#include <QWidget>

#include <functional>

namespace kovra::ui {

// Enables or locks the controls inside a container, walking nested containers first: plain and
// data-aware edits become read-only (their text stays selectable), other edits (memos, numeric
// and date edits), buttons, check boxes, radio buttons, combo boxes and grids are enabled or
// disabled; panels, labels and group boxes are left as they are.
void HabilitaControles(QWidget* container, bool habilita);

// What a wait tells its window: disabled when it begins (true), enabled again when it ends
// (false); only a window that was enabled when the wait began, and still exists, is touched.
std::function<void(bool aguardando)> DesabilitaDuranteEspera(QWidget* janela);

} // namespace kovra::ui
