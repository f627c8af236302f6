// SPDX-License-Identifier: GPL-3.0-or-later

// The texts of the "Ayuda" menu. Every blank belongs to the text: the blank
// lines and the blanks at either end of a line are written out by count.

#include "textosayuda.h"

#include <QStringList>

namespace {

QString blancos(int cuantos)
{
    return QString(cuantos, QLatin1Char(' '));
}

QString unirLineas(const QStringList &lineas)
{
    return lineas.join(QStringLiteral("\r\n"));
}

} // namespace

QString textoInstrucciones()
{
    return unirLineas({
        QStringLiteral(" Instrucciones de Juego: "),
        blancos(53),
        // One line: the text runs on from "casillas " into "un dado".
        QStringLiteral("El área de juego consta de un tablero de cien casillas ")
            + QStringLiteral("un dado y dos fichas "),
        blancos(53),
        blancos(2) + QStringLiteral("Para mover una ficha, haga clic en el botón TIRAR "),
        QStringLiteral(" * La ficha # 1 se moverá tantas casillas según el número indicado por el dado"),
        QStringLiteral(" * Se repetirá la misma secuencia de pasos para la ficha # 2 "),
        blancos(53),
        QStringLiteral(" Y así sucesivamente hasta llegar a la última casilla"),
        blancos(53),
        QStringLiteral(" Si la ficha cae en una casilla con escalera "),
        blancos(3) + QStringLiteral("- La ficha ascenderá hasta el final de la escalera "),
        blancos(53),
        QStringLiteral(" Si la ficha cae en una casilla con serpiente") + blancos(2),
        blancos(3) + QStringLiteral("- La ficha descenderá hasta el extremo contrario de la serpiente") + blancos(2),
        blancos(53),
        QStringLiteral(" !!!! El jugador que llegue primero a la casilla final será el GANADOR ¡¡¡"),
    });
}

QString textoAcercaDe()
{
    return unirLineas({
        QStringLiteral("Este juego fue diseñado  por :") + blancos(3),
        blancos(43),
        QStringLiteral(" * El equipo de diseño del juego"),
        QStringLiteral(" * El equipo de programación"),
        QStringLiteral(" * El equipo de dibujo del tablero"),
        QStringLiteral(" * El equipo de pruebas"),
        QStringLiteral(" * Los jugadores que lo probaron por cable serie"),
        blancos(39),
        blancos(33) + QStringLiteral("VERANO DEL 2003") + blancos(3),
    });
}
