// SPDX-License-Identifier: GPL-3.0-or-later

// One end of the lab's game, in one of its homes: the game's window started
// as the program starts it from the same command line (the codes through
// the terminal, the module from the program's own folder, since this
// player is built beside the program), and a player who presses "Turno"
// once the link is up, rolling the number given by --roll. What the window
// shows of the other side goes to stderr, a line each, after "jugador: ":
//
//   jugador: recibe " 5"             the other side's roll arrived
//   jugador: Comienza la Ficha1      the turn order is decided
//
// A message box is answered as a player would (the program ends after it),
// and the exit status is the window's.

#include "apoyo/cajas.h"
#include "apoyo/lado.h"
#include "inicio.h"
#include "lineaordenes.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void decir(const QString &texto)
{
    std::fprintf(stderr, "jugador: %s\n", qPrintable(texto));
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QStringList argumentos = QCoreApplication::arguments();
    const qsizetype opcion = argumentos.indexOf(QStringLiteral("--roll"));
    const int tirada = opcion > 0 && opcion + 1 < argumentos.size() ? argumentos[opcion + 1].toInt() : 0;
    if (tirada < 1 || tirada > 6) {
        decir(QStringLiteral("falta --roll N, de 1 a 6, y las opciones del juego"));
        return 2;
    }
    argumentos.remove(opcion, 2);

    LineaOrdenes leida = leerLineaOrdenes(argumentos);
    if (const auto *salida = std::get_if<SalidaTemprana>(&leida))
        return salirAntes(*salida);
    auto *eleccion = std::get_if<EleccionEnlace>(&leida);
    if (!eleccion)
        return salirAntes({QStringLiteral("jugador: --choose no vale aquí\n"), 2});
    if (const std::optional<SalidaTemprana> falta = faltaModuloInternet(*eleccion))
        return salirAntes(*falta);
    if (const std::optional<SalidaTemprana> falta = pedirClaveTurn(*eleccion))
        return salirAntes(*falta);

    RespondedorCajas cajas;
    cajas.siempre = QMessageBox::Ok;
    Lado lado(opcionesVentana(*eleccion));
    lado.tiradas = {tirada};

    // The window's own controls, looked at as often as a player would.
    bool pulsado = false;
    QString recibido, orden;
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, &mirar, [&] {
        if (!pulsado && lado->Comm1.canal()) {
            pulsado = true;
            lado->cmdturno->click();
        }
        if (lado->lblRecibe->text() != recibido) {
            recibido = lado->lblRecibe->text();
            decir(QStringLiteral("recibe \"%1\"").arg(recibido));
        }
        if (lado->Label2->text() != orden) {
            orden = lado->Label2->text();
            decir(orden);
        }
        if (lado.codigoFin >= 0)
            QCoreApplication::exit(lado.codigoFin);
    });
    mirar.start(10);
    return QApplication::exec();
}
