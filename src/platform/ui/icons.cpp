#include "platform/ui/icons.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

namespace kovra::ui {

namespace {

void escolheTema()
{
    static const bool escolhido = [] {
        // The desktop's icon folders (XDG data folders), which a platform without a desktop theme
        // (offscreen, a bare X server) leaves out of the search.
        QStringList pastas = QIcon::themeSearchPaths();
        for (const QString& p : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                          QStandardPaths::LocateDirectory))
            if (!pastas.contains(p))
                pastas << p;
        QIcon::setThemeSearchPaths(pastas);
        QIcon::setThemeName(QString::fromLatin1(kTemaIcones));
        QIcon::setFallbackThemeName(QString::fromLatin1(kTemaIconesReserva));
        return true;
    }();
    (void)escolhido;
}

// The caption as a word list: no mnemonic, no function key ("<F1>", "F2-", "F3 -"), lower case.
QString palavras(const QString& caption)
{
    QString t = caption;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(u'\x01', u'&');
    static const QRegularExpression tecla(QStringLiteral("^\\s*(<F\\d+>|F\\d+\\s*-)\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
    t.remove(tecla);
    return t.trimmed().toLower();
}

struct Regra {
    const char* inicio; // the caption starts with these words
    QStringList nomes;
};

const std::vector<Regra>& regras()
{
    // Longer beginnings first: "salvar pdf" before "salvar".
    static const std::vector<Regra> r = {
        {"sair", {"application-exit", "system-log-out"}},
        {"fechar", {"window-close", "application-exit", "system-log-out"}},
        {"imprim", {"document-print"}},
        {"salvar pdf", {"document-save-as"}},
        {"salvar", {"document-save"}},
        {"gravar", {"document-save"}},
        {"exportar", {"document-save-as"}},
        {"configurar", {"preferences-system", "document-properties"}},
        {"consulta", {"edit-find", "system-search"}},
        {"pesquisa", {"edit-find", "system-search"}},
        {"localizar", {"edit-find", "system-search"}},
        {"codbar", {"input-keyboard"}},
        {"cancela", {"process-stop"}},
        {"novo", {"document-new"}},
        {"incluir", {"list-add"}},
        {"excluir", {"edit-delete"}},
        {"atualizar", {"view-refresh"}},
        {"selecionar todos", {"edit-select-all"}},
        {"desmarcar todos", {"edit-clear"}},
        {"arquivos", {"document-open"}},
        {"porta", {"printer"}},
        {"|<", {"go-first"}},
        {">|", {"go-last"}},
        {"<", {"go-previous"}},
        {">", {"go-next"}},
    };
    return r;
}

} // namespace

QIcon iconeTema(const QStringList& nomesPadrao)
{
    escolheTema();
    for (const QString& nome : nomesPadrao)
        if (QIcon::hasThemeIcon(nome))
            return QIcon::fromTheme(nome);
    return {};
}

QStringList nomesIconePadrao(const QString& caption)
{
    const QString t = palavras(caption);
    if (t.isEmpty())
        return {};
    for (const Regra& r : regras()) {
        const QString inicio = QString::fromUtf8(r.inicio);
        // Signs (the page arrows) whole; words as words ("porta" is not "portaria"), "imprim" as a stem.
        if (t == inicio)
            return r.nomes;
        if (!inicio[0].isLetter() || !t.startsWith(inicio))
            continue;
        if (inicio == QStringLiteral("imprim") || !t[inicio.size()].isLetter())
            return r.nomes;
    }
    return {};
}

QIcon iconeBotao(const QString& caption) { return iconeTema(nomesIconePadrao(caption)); }

} // namespace kovra::ui
