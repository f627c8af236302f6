// SPDX-License-Identifier: GPL-3.0-or-later

#include "inicio.h"
#include "lineaordenes.h"
#include "link/transportetcp.h"
#include "senales.h"
#include "ui/traduccion.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

// The names also say where the game keeps its settings:
// ~/.config/serpientes/serpientes.conf on Linux.
void nombrarAplicacion()
{
    QCoreApplication::setOrganizationName(QStringLiteral("serpientes"));
    QCoreApplication::setApplicationName(QStringLiteral("serpientes"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SERPIENTES_VERSION));
}

// No display: --help and --version still answer, a wrong command line is
// told as such, and anything else is told why no window can open.
int sinPantalla(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    nombrarAplicacion();
    const LineaOrdenes leida = leerLineaOrdenes(QCoreApplication::arguments());
    const auto *salida = std::get_if<SalidaTemprana>(&leida);
    return salirAntes(salida ? *salida : faltaPantalla());
}

// What the desktop shows of the game: its icon, the name of its desktop
// entry (by which Wayland desktops match the window to the entry), and Qt's
// own texts, such as the message boxes' buttons, in Spanish.
void presentarAplicacion(QApplication &aplicacion)
{
    QIcon icono;
    for (const int lado : {32, 64, 128})
        icono.addFile(QStringLiteral(":/icono/serpientes-%1.png").arg(lado), QSize(lado, lado));
    QApplication::setWindowIcon(icono);
    QGuiApplication::setDesktopFileName(QStringLiteral(SERPIENTES_ID));
    traducirTextosDeQt(aplicacion);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hayPantalla(argc, argv))
        return sinPantalla(argc, argv);

    QApplication aplicacion(argc, argv);
    nombrarAplicacion();
    LineaOrdenes leida = leerLineaOrdenes(QCoreApplication::arguments());
    if (const auto *salida = std::get_if<SalidaTemprana>(&leida))
        return salirAntes(*salida);
    if (auto *eleccion = std::get_if<EleccionEnlace>(&leida)) {
        if (const std::optional<SalidaTemprana> falta = faltaModuloInternet(*eleccion))
            return salirAntes(*falta);
        if (const std::optional<SalidaTemprana> falta = pedirClaveTurn(*eleccion))
            return salirAntes(*falta);
    }
    presentarAplicacion(aplicacion);

    // A signal to end closes the window (or the start dialog) without
    // asking: the port is released as the window goes. The exit status
    // tells the signal (128 + its number), unless an error was being
    // reported: that stays a failure.
    int codigoSenal = 0;
    std::function<void()> cerrar;
    AvisoDeSenales senales([&](int senal) {
        codigoSenal = 128 + senal;
        if (cerrar)
            cerrar();
    });
    const int codigo = std::holds_alternative<EleccionEnDialogo>(leida)
        ? elegirYJugar(cerrar)
        : jugar(opcionesVentana(std::get<EleccionEnlace>(leida)), cerrar);
    const int salida = codigoSenal && codigo == 0 ? codigoSenal : codigo;
    // The window is gone and its link closed. A lookup of the other
    // computer's name may still wait for a name server that does not
    // answer; it cannot be cancelled, and Qt would wait for it as the
    // application ends, with nothing on the screen.
    if (quedaUnaBusquedaDeNombre()) {
        std::fflush(nullptr);
        std::_Exit(salida);
    }
    return salida;
}
