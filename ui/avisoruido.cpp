// SPDX-License-Identifier: GPL-3.0-or-later

#include "avisoruido.h"

QString AvisoRuido::llego(const QString &ruido, bool esperaAlOtro)
{
    // The noise adds up until `quitar`, so one notice covers every piece since the last roll.
    acumulado += ruido;
    // Only the last `maximoMostrado` raw characters are kept: 20 characters followed by 10 more
    // leave the last 24. From then on `cortado` stays true until `quitar`.
    if (acumulado.size() > maximoMostrado) {
        acumulado = acumulado.right(maximoMostrado);
        cortado = true;
    }
    // The cut is made before the characters are turned into readable form, so the shown text may
    // be longer than 24 symbols.
    const QString caracteres = (cortado ? QStringLiteral("…") : QString()) + textoLegible(acumulado);
    const QString queHacer = esperaAlOtro ? QStringLiteral("si el otro jugador ya tiró, elijan los dos Juego → Nuevo")
                                          : QStringLiteral("no cuenta, y la partida sigue");
    aviso = QStringLiteral("Llegó del otro equipo algo que no es una tirada: «%1»; %2.").arg(caracteres, queHacer);
    return aviso;
}

void AvisoRuido::quitar()
{
    acumulado.clear();
    cortado = false;
    aviso.clear();
}

QString textoLegible(const QString &caracteres)
{
    QString legible;
    for (QChar c : caracteres) {
        const char16_t u = c.unicode();
        // A space is tested on its own because, at 0x20, it would otherwise pass as a plain
        // printable character.
        if (u == u' ')
            legible += QChar(0x2423); // ␣
        else if (u < 0x20)
            legible += QChar(0x2400 + u); // ␀ .. ␟
        else if (u == 0x7f)
            legible += QChar(0x2421); // ␡
        else if (u < 0x7f)
            legible += c;
        else
            legible += QStringLiteral("‹%1›").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return legible;
}
