// SPDX-License-Identifier: GPL-3.0-or-later

#include "inicio.h"

#include "intercambioterminal.h"
#include "lineaordenes.h"
#include "ui/dialogoinicio.h"

#include <QApplication>

#include <memory>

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
    // cerrar holds a reference to this local window, so it is reset to nullptr before returning;
    // calling it later would reach a destroyed window.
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
        // Cleared first, so an empty optional after the call means the window did not ask to go
        // back.
        vuelta->reset();
        if (ventana.vueltaAlInicio().vuelve())
            *vuelta = ventana.vueltaAlInicio().razon();
    }
    return ventana.codigoSalida();
}

OpcionesVentana opcionesDelDialogo(DialogoInicio &dialogo)
{
    OpcionesVentana opciones = opcionesVentana(dialogo.enlace());
    opciones.volverAlElegir = true;
    if (std::unique_ptr<Transporte> encontrado = dialogo.tomarTransporte()) {
        // Across the internet the dialog has found the path already: the
        // window plays on it.
        auto guardado = std::make_shared<std::unique_ptr<Transporte>>(std::move(encontrado));
        // std::function needs a copyable callable, hence the shared holder; the first call moves
        // the transport out, and any later call returns an empty pointer.
        opciones.transporte = [guardado] { return std::move(*guardado); };
    }
    return opciones;
}

int elegirYJugar(std::function<void()> &cerrar, const PasosInicio &pasos)
{
    QString razon;
    for (;;) {
        OpcionesVentana opciones;
        {
            DialogoInicio dialogo;
            dialogo.mostrarFallo(razon);
            cerrar = [&dialogo] { dialogo.reject(); };
            const int respuesta = pasos.preguntar ? pasos.preguntar(dialogo) : dialogo.exec();
            cerrar = nullptr;
            if (respuesta != QDialog::Accepted)
                return 0;
            opciones = opcionesDelDialogo(dialogo);
        }
        std::optional<QString> vuelta;
        const int codigo = jugar(opciones, cerrar, pasos.alAbrir, &vuelta);
        if (!vuelta)
            return codigo;
        // The loop builds a fresh dialog that shows this reason.
        razon = *vuelta;
    }
}
