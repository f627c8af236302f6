// SPDX-License-Identifier: GPL-3.0-or-later

// 4. What one received message costs the window, through the real link:
// from the serial port's read notification (the kernel says the
// pseudo-terminal has bytes) to the end of Comm1_OnComm; and what drawing
// the board picture costs at device pixel ratios 1 and 2.

#include "medidas.h"
#include "ventanas.h"

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "ui/imagentablero.h"

#include <QImage>

#include <functional>
#include <stdexcept>

namespace {

// Sends `mensaje` from the far end `cuantas` times, each after `preparar`
// has set the window up through its handlers, and times the delivery of the
// event in which the window's receive handler ran for that message (not
// the events of `preparar`).
std::vector<double> recibir(Lado &lado, Pseudoterminal &extremo, const QByteArray &mensaje, int cuantas,
                            const std::function<void()> &preparar)
{
    int recibidos = 0;
    QMetaObject::Connection contar
        = QObject::connect(&lado->Comm1, &EnlaceSerie::OnComm, [&] { ++recibidos; }); // after the handler
    bool midiendo = false;
    int profundidad = 0;
    Reloj::time_point inicio;
    int antes = 0;
    std::vector<double> costes;
    aplicacion().antesDelEvento = [&](QObject *, QEvent *) {
        if (profundidad++ == 0) {
            antes = recibidos;
            inicio = Reloj::now();
        }
    };
    aplicacion().trasElEvento = [&](QObject *, QEvent *) {
        if (--profundidad == 0 && midiendo && recibidos != antes)
            costes.push_back(msEntre(inicio, Reloj::now()) * 1000.0);
    };
    for (int i = 0; i < cuantas; ++i) {
        preparar();
        vaciarEventos();
        (void)extremo.leer(); // what the window sent while being set up
        const int esperados = recibidos + 1;
        midiendo = true;
        extremo.escribir(mensaje);
        if (!esperar([&] { return recibidos >= esperados; }, 2000))
            throw std::runtime_error("a message was not received");
        midiendo = false;
    }
    aplicacion().antesDelEvento = nullptr;
    aplicacion().trasElEvento = nullptr;
    QObject::disconnect(contar);
    return costes;
}

Fila filaMensaje(const QString &caso, const Resumen &r)
{
    return {QStringLiteral("4. One received message, %1 (%2 messages)").arg(caso).arg(r.muestras),
            QStringLiteral("median %1, p99 %2").arg(us(r.mediana), us(r.p99)), QStringLiteral("- (no goal)"),
            QStringLiteral("read notification to end of Comm1_OnComm"), QStringLiteral("-")};
}

std::vector<double> dibujar(qreal proporcion, int cuantas)
{
    std::vector<double> costes;
    for (int i = 0; i < cuantas; ++i) {
        const Reloj::time_point inicio = Reloj::now();
        const QImage imagen = imagenTablero(proporcion);
        costes.push_back(msEntre(inicio, Reloj::now()));
        if (imagen.isNull())
            throw std::runtime_error("the board picture was not drawn");
    }
    return costes;
}

} // namespace

void medirCostes(const Opciones &opciones, std::vector<Fila> &tabla)
{
    Pseudoterminal extremo;
    Lado lado(extremo.dispositivo(), 33, /*relojManual=*/false);
    lado->show();
    frmSerpientes &w = *lado.w;
    // "Nuevo" during a game asks first; the player says yes.
    RespondedorCajas jugador;
    jugador.siempre = QMessageBox::Ok;

    // Each case starts from a new game ("Nuevo" in the menu).
    // The other side's Turno roll comes first: it is stored, nothing decided.
    const Resumen primera
        = resumir(recibir(lado, extremo, " 4", opciones.mensajes, [&] { w.mnuJuego_Nuevo->trigger(); }));
    // This side has rolled 3: the other side's 6 decides the turn.
    const Resumen decisiva = resumir(recibir(lado, extremo, " 6", opciones.mensajes, [&] {
        w.mnuJuego_Nuevo->trigger();
        if (!tirar(lado, extremo, w.cmdturno, 3))
            throw std::runtime_error("the Turno roll did not go out");
    }));
    // In play, the other side having won the turn: a 5 starts token 2's
    // walk, which is walked to its end at once.
    const Resumen enJuego = resumir(recibir(lado, extremo, " 5", opciones.mensajes, [&] {
        terminarPaseo(w.Timer2);
        w.mnuJuego_Nuevo->trigger();
        if (!decidirQuienEmpieza(lado, extremo, false))
            throw std::runtime_error("the other side did not start");
        colocarFichas(w, 10);
    }));
    terminarPaseo(w.Timer2);
    tabla.push_back(filaMensaje(QStringLiteral("negotiation, first roll"), primera));
    tabla.push_back(filaMensaje(QStringLiteral("negotiation, deciding roll"), decisiva));
    tabla.push_back(filaMensaje(QStringLiteral("in play, starts token 2's walk"), enJuego));

    for (const qreal proporcion : {1.0, 2.0}) {
        dibujar(proporcion, 5); // warm-up: fonts and glyph caches
        const Resumen r = resumir(dibujar(proporcion, opciones.imagenes));
        const QSize tamano = QSize(anchoImagen, altoImagen) * proporcion;
        tabla.push_back(
            {QStringLiteral("4. Board picture, imagenTablero(%1) (%2 pictures)")
                 .arg(proporcion, 0, 'f', 1)
                 .arg(r.muestras),
             QStringLiteral("median %1, p99 %2").arg(ms(r.mediana, 3), ms(r.p99, 3)), QStringLiteral("- (no goal)"),
             QStringLiteral("%1x%2 pixels; one frame at 60 Hz = 16.7 ms").arg(tamano.width()).arg(tamano.height()),
             QStringLiteral("-")});
    }
}
