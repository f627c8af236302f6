// SPDX-License-Identifier: GPL-3.0-or-later

#include "accesibilidad.h"

#include "game/tablero.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The same starting square is used in the text for a waiting token and in the board description,
// so the two always agree.
constexpr int casillaDeSalida = 97;

// "de 11 a 39, de 17 a 67, ...", in the order of the squares they start on.
QString listaDeAtajos(bool escaleras)
{
    // Ladders or snakes only, depending on the flag; with none of that kind the result is an empty
    // string.
    std::vector<Atajo> elegidos;
    for (const Atajo &atajo : atajos)
        if (atajo.esEscalera() == escaleras)
            elegidos.push_back(atajo);
    // Sorting by the starting square makes the list read in board order whatever order `atajos`
    // keeps.
    std::sort(elegidos.begin(), elegidos.end(), [](const Atajo &x, const Atajo &y) { return x.desde < y.desde; });
    QStringList partes;
    for (const Atajo &atajo : elegidos)
        partes << QStringLiteral("de %1 a %2").arg(atajo.desde).arg(atajo.hasta);
    return partes.join(QStringLiteral(", "));
}

} // namespace

QString descripcionFichaJuntoAlTablero()
{
    return QStringLiteral("Espera junto al tablero; su primer movimiento cuenta desde la casilla %1")
        .arg(casillaDeSalida);
}

QString descripcionFichaEnCasilla(int casilla, int casillaDeAterrizaje)
{
    const QString donde = QStringLiteral("En la casilla %1").arg(casilla);
    // A final square above the landing square means a ladder was climbed: landing on 11 and ending
    // on 39 gives "En la casilla 39, tras subir por la escalera de la casilla 11". Equal squares
    // mean no shortcut was taken.
    if (casilla > casillaDeAterrizaje)
        return donde + QStringLiteral(", tras subir por la escalera de la casilla %1").arg(casillaDeAterrizaje);
    if (casilla < casillaDeAterrizaje)
        return donde + QStringLiteral(", tras bajar por la serpiente de la casilla %1").arg(casillaDeAterrizaje);
    return donde;
}

QString nombreTablero()
{
    return QStringLiteral("Tablero");
}

QString descripcionTablero()
{
    int escaleras = 0;
    for (const Atajo &atajo : atajos)
        escaleras += atajo.esEscalera() ? 1 : 0;
    // Every shortcut that is not a ladder is counted as a snake.
    const int serpientes = int(atajos.size()) - escaleras;
    return QStringLiteral(
               "Tablero de %1 casillas; las fichas empiezan en la casilla %2. "
               "%3 escaleras: %4. %5 serpientes: %6.")
        .arg(casillas)
        .arg(casillaDeSalida)
        .arg(escaleras)
        .arg(listaDeAtajos(true))
        .arg(serpientes)
        .arg(listaDeAtajos(false));
}
