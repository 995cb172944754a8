// The picture a tool-bar caption gets: its first word, whatever function key or mnemonic it
// carries; the page arrows as signs; nothing for a caption no picture fits.
#include "platform/ui/icons.h"

#include <gtest/gtest.h>

using namespace kovra::ui;

TEST(IconeBotao, StandardNameFromTheCaptionsFirstWord)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<F1> &Sair", "application-exit"},
        {"F2-&Sair", "application-exit"},
        {"F3 - Encerrar", ""},
        {"&Imprime", "document-print"},
        {"Imprimir Etiqueta", "document-print"},
        {"Salvar &PDF", "document-save-as"},
        {"Salvar", "document-save"},
        {"<F8> Configurar", "preferences-system"},
        {"CodBar &Manual", "input-keyboard"},
        {"<F2> &Consulta", "edit-find"},
        {"&Porta", "printer"},
        {"Portaria", ""},
        {"|<", "go-first"},
        {"<", "go-previous"},
        {">|", "go-last"},
        {"<<", ""},
        {"Confirma", ""},
        {"", ""},
    };
    for (const auto& [caption, name] : cases) {
        const QStringList names = nomesIconePadrao(QString::fromUtf8(caption));
        EXPECT_EQ(names.isEmpty() ? QString() : names.first(), QString::fromLatin1(name)) << caption;
    }
}

TEST(IconeBotao, TheThemeGivesThePicturesOfTheToolBars)
{
    // The theme is installed by the setup script; each caption of the preview and the addressing
    // window finds a picture in it (a fallback name where the theme lacks the first).
    for (const char* caption :
         {"Sair", "Imprime", "Salvar PDF", "|<", "<", ">", ">|", "<F8> Configurar", "CodBar Manual"})
        EXPECT_FALSE(iconeBotao(QString::fromUtf8(caption)).isNull()) << caption;
    EXPECT_TRUE(iconeBotao(QStringLiteral("Confirma")).isNull());
    EXPECT_TRUE(iconeTema({QStringLiteral("no-such-standard-icon")}).isNull());
}
