#include "QtFonts.h"

#include <QStringList>

QFont MinchoFont()
{
    QFont Font;
    Font.setFamilies({QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝"),
                      QStringLiteral("Noto Serif CJK JP")});
    return Font;
}

QFont CanvasGlyphFont()
{
    QFont Font = MinchoFont();
    Font.setPixelSize(12);
    Font.setStyleStrategy(QFont::NoAntialias);
    // Qt turns hinting off for every font once it scales for a high-density
    // screen; the labels' pixels must not depend on the screen.
    Font.setHintingPreference(QFont::PreferFullHinting);
    return Font;
}
