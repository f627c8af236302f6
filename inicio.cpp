// SPDX-License-Identifier: GPL-3.0-or-later

#include "inicio.h"

#include "intercambioterminal.h"
#include "lineaordenes.h"
#include "ui/dialogoinicio.h"

#include <QApplication>

OpcionesVentana opcionesVentana(const EleccionEnlace &eleccion)
{
    OpcionesVentana opciones;
    opciones.dispositivo = eleccion.dispositivo;
    opciones.transporte = fabricaDeTransporte(eleccion);
    if (esPorInternet(eleccion)) {
        // The codes go through the terminal.
        opciones.transporte = [fabrica = opciones.transporte] {
            std::unique_ptr<Transporte> transporte = fabrica();
            intercambiarPorTerminal(static_cast<TransporteInternet &>(*transporte));
            return transporte;
        };
    }
    return opciones;
}

int jugar(const OpcionesVentana &opciones, std::function<void()> &cerrar,
          const std::function<void(frmSerpientes &)> &alAbrir, std::optional<QString> *vuelta)
{
    frmSerpientes ventana(opciones);
    cerrar = [&ventana] { ventana.cerrarSinPreguntar(); };
    // A window that fails as it loads ends before the event loop runs, and
    // asks no loop to end: it is never shown.
    ventana.cargar();
    if (!ventana.terminado()) {
        if (alAbrir)
            alAbrir(ventana);
        ventana.show();
        (void)QApplication::exec();
    }
    cerrar = nullptr;
    if (vuelta) {
        vuelta->reset();
        if (ventana.vueltaAlInicio().vuelve())
            *vuelta = ventana.vueltaAlInicio().razon();
    }
    return ventana.codigoSalida();
}

int elegirYJugar(std::function<void()> &cerrar, const PasosInicio &pasos)
{
    QString razon;
    for (;;) {
        EleccionEnlace elegido;
        {
            DialogoInicio dialogo;
            dialogo.mostrarFallo(razon);
            cerrar = [&dialogo] { dialogo.reject(); };
            const int respuesta = pasos.preguntar ? pasos.preguntar(dialogo) : dialogo.exec();
            cerrar = nullptr;
            if (respuesta != QDialog::Accepted)
                return 0;
            elegido = dialogo.enlace();
        }
        OpcionesVentana opciones = opcionesVentana(elegido);
        opciones.volverAlElegir = true;
        std::optional<QString> vuelta;
        const int codigo = jugar(opciones, cerrar, pasos.alAbrir, &vuelta);
        if (!vuelta)
            return codigo;
        razon = *vuelta;
    }
}
