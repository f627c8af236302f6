// SPDX-License-Identifier: GPL-3.0-or-later

// The question before a new game or the end of the program throws away a
// game under way, on the real window over a pseudo-terminal.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "ui/confirmacion.h"

#include <QMetaEnum>
#include <QTest>

namespace Paso {
Q_NAMESPACE

// Where the game stands when the player asks to leave it.
enum class Momento {
    AntesDelTurno, // nothing pressed or received yet
    TurnoPulsado,  // this side's turn-order roll sent
    TurnoRecibido, // the other side's turn-order roll in
    TrasUnEmpate,  // "Volver a tirar"
    Caminando,     // token 1 on its way, one step taken
    TrasGanar,     // token 1 won and a new game began
};
Q_ENUM_NS(Momento)

// How the player asks to leave it.
enum class Camino {
    Nuevo,  // Juego → Nuevo
    Salir,  // Juego → Salir
    Cerrar, // the window's close button
    Senal,  // a signal to end (SIGTERM, SIGINT, SIGHUP)
};
Q_ENUM_NS(Camino)

} // namespace Paso

using Paso::Camino;
using Paso::Momento;

namespace {

template<typename Enum>
const char *clave(Enum valor)
{
    return QMetaEnum::fromType<Enum>().valueToKey(int(valor));
}

// What the player sees of a game and what walks: a question answered with
// "Cancelar" must leave all of it as it was.
QStringList estadoVisible(const frmSerpientes &w)
{
    auto boton = [](const BotonComando *b) {
        return QStringLiteral("%1%2@%3,%4").arg(b->isEnabled()).arg(b->Visible()).arg(b->Left()).arg(b->Top());
    };
    return {w.Label1->text(),
            w.lblRecibe->text(),
            w.Label2->text(),
            boton(w.cmdturno),
            boton(w.cmdTirar1),
            boton(w.cmdFicha1),
            boton(w.cmdFicha2),
            QStringLiteral("timers %1 %2").arg(w.Timer1.Enabled()).arg(w.Timer2.Enabled()),
            QStringLiteral("squares %1 %2").arg(w.posFicha1).arg(w.posFicha2),
            QStringLiteral("turn %1 game %2 new %3").arg(w.estadoTurno).arg(w.juegoIniciado).arg(w.nuevo)};
}

// Plays the window up to `momento`; a failed step fails the test.
void llevarA(Momento momento, Lado &lado, Pseudoterminal &pty)
{
    frmSerpientes &w = *lado.w;
    switch (momento) {
    case Momento::AntesDelTurno: break;
    case Momento::TurnoPulsado: QVERIFY(tirar(lado, pty, w.cmdturno, 3)); break;
    case Momento::TurnoRecibido: QVERIFY(recibir(lado, pty, " 4")); break;
    case Momento::TrasUnEmpate:
        QVERIFY(decidirQuienEmpieza(lado, pty, 3, 3));
        QCOMPARE(w.Label2->text(), QStringLiteral("Volver a tirar"));
        break;
    case Momento::Caminando:
        QVERIFY(decidirQuienEmpieza(lado, pty, true));
        QVERIFY(tirar(lado, pty, w.cmdTirar1, 5));
        w.Timer1.disparar();
        break;
    case Momento::TrasGanar: {
        RespondedorCajas otraPartida({QMessageBox::Ok, QMessageBox::Ok});
        QVERIFY(decidirQuienEmpieza(lado, pty, true));
        QVERIFY(tirar(lado, pty, w.cmdTirar1, 3));
        for (int tick = 0; tick < 3; ++tick)
            w.Timer1.disparar();
        QCOMPARE(otraPartida.vistas.size(), 2);
        break;
    }
    }
}

void pedir(Camino camino, frmSerpientes &w)
{
    switch (camino) {
    case Camino::Nuevo: w.mnuJuego_Nuevo->trigger(); break;
    case Camino::Salir: w.mnuJuego_Salir->trigger(); break;
    case Camino::Cerrar: w.close(); break;
    case Camino::Senal: w.cerrarSinPreguntar(); break;
    }
}

} // namespace

class PruebaConfirmacion : public QObject
{
    Q_OBJECT

private slots:
    // While a game is under way, from the first "Turno" pressed or received
    // until a win, "Nuevo", "Salir" and closing the window ask first; only
    // "Aceptar" goes on, and "Cancelar" leaves everything as it was, a walk
    // under way included. Before the turn order, after a win, and on a
    // signal to end, nothing is asked. Nothing is ever told to the peer.
    void preguntaAntesDePerderLaPartida_data()
    {
        QTest::addColumn<Momento>("momento");
        QTest::addColumn<Camino>("camino");
        QTest::addColumn<int>("respuesta"); // NoButton: nothing may be asked

        const int nada = QMessageBox::NoButton, aceptar = QMessageBox::Ok, cancelar = QMessageBox::Cancel;
        const struct
        {
            Momento momento;
            Camino camino;
            int respuesta;
        } filas[] = {
            {Momento::AntesDelTurno, Camino::Nuevo, nada},    {Momento::AntesDelTurno, Camino::Salir, nada},
            {Momento::AntesDelTurno, Camino::Cerrar, nada},   {Momento::TurnoPulsado, Camino::Nuevo, cancelar},
            {Momento::TurnoPulsado, Camino::Nuevo, aceptar},  {Momento::TurnoRecibido, Camino::Nuevo, cancelar},
            {Momento::TurnoRecibido, Camino::Salir, aceptar}, {Momento::TrasUnEmpate, Camino::Nuevo, cancelar},
            {Momento::Caminando, Camino::Nuevo, cancelar},    {Momento::Caminando, Camino::Nuevo, aceptar},
            {Momento::Caminando, Camino::Salir, cancelar},    {Momento::Caminando, Camino::Salir, aceptar},
            {Momento::Caminando, Camino::Cerrar, cancelar},   {Momento::Caminando, Camino::Cerrar, aceptar},
            {Momento::Caminando, Camino::Senal, nada},        {Momento::TurnoPulsado, Camino::Senal, nada},
            {Momento::TrasGanar, Camino::Nuevo, nada},        {Momento::TrasGanar, Camino::Cerrar, nada},
        };
        for (const auto &fila : filas)
            QTest::addRow("%s, %s, %s", clave(fila.momento), clave(fila.camino),
                          fila.respuesta == nada          ? "not asked"
                              : fila.respuesta == aceptar ? "Aceptar"
                                                          : "Cancelar")
                << fila.momento << fila.camino << fila.respuesta;
    }

    void preguntaAntesDePerderLaPartida()
    {
        QFETCH(Momento, momento);
        QFETCH(Camino, camino);
        QFETCH(int, respuesta);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        if (camino == Camino::Cerrar || camino == Camino::Senal) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
        llevarA(momento, lado, pty);
        if (QTest::currentTestFailed())
            return;
        pty.leer();
        const QStringList antes = estadoVisible(w);
        const Entero16 casillaAntes = w.posFicha1;

        const bool pregunta = respuesta != QMessageBox::NoButton;
        RespondedorCajas jugador;
        if (pregunta)
            jugador.siempre = QMessageBox::StandardButton(respuesta);
        pedir(camino, w);

        QCOMPARE(jugador.vistas.size(), pregunta ? 1 : 0);
        if (pregunta) {
            const CajaVista &caja = jugador.vistas[0];
            QCOMPARE(caja.titulo, QStringLiteral("Serpientes y Escaleras"));
            QCOMPARE(caja.icono, QMessageBox::Question);
            QCOMPARE(caja.botones, QMessageBox::Ok | QMessageBox::Cancel);
            QCOMPARE(caja.porDefecto, QMessageBox::Cancel);
            QCOMPARE(caja.texto, camino == Camino::Nuevo ? preguntaNuevo() : preguntaSalir());
        }
        QCOMPARE(pty.leer(), QByteArray());

        const bool sigue = respuesta != QMessageBox::Cancel;
        if (!sigue) {
            QCOMPARE(estadoVisible(w), antes);
            QCOMPARE(lado.codigoFin, -1);
            QVERIFY(w.isVisible() || camino != Camino::Cerrar);
            if (w.Timer1.Enabled()) { // the walk goes on
                w.Timer1.disparar();
                QCOMPARE(w.posFicha1, Entero16(casillaAntes + 1));
            }
        } else if (camino == Camino::Nuevo) {
            QCOMPARE(lado.codigoFin, -1);
            QCOMPARE(w.nuevo, Entero16(1));
            QVERIFY(w.cmdturno->isEnabled() && w.cmdturno->Visible() && !w.cmdTirar1->Visible());
            QCOMPARE(w.juegoIniciado, Entero16(0));
            QCOMPARE(w.Label1->text(), QString());
            QVERIFY(!w.Timer1.Enabled() && !w.Timer2.Enabled());
            QCOMPARE(w.posFicha1, Entero16(97));
            // A new game before its turn order asks nothing again.
            w.mnuJuego_Nuevo->trigger();
            QCOMPARE(jugador.vistas.size(), pregunta ? 1 : 0);
        } else {
            QCOMPARE(lado.codigoFin, 0);
            QVERIFY(w.terminado());
            QVERIFY(!w.Timer1.Enabled() && !w.Timer2.Enabled());
        }
        QCOMPARE(jugador.sinRespuesta, 0);
    }

    // After a win the game is over: "Cancelar" to playing again ends the
    // program at once, with no question of its own.
    void cancelarTrasGanarNoPregunta()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        RespondedorCajas jugador({QMessageBox::Ok, QMessageBox::Cancel});
        QVERIFY(decidirQuienEmpieza(lado, pty, false));
        QVERIFY(recibir(lado, pty, " 3"));
        for (int tick = 0; tick < 3; ++tick)
            w.Timer2.disparar();
        QCOMPARE(jugador.vistas.size(), 2);
        QCOMPARE(jugador.vistas[0].texto, QStringLiteral("Ganaste Ficha 2"));
        QCOMPARE(lado.codigoFin, 0);
        QCOMPARE(jugador.sinRespuesta, 0);
    }
};

QTEST_MAIN(PruebaConfirmacion)
#include "tst_confirmacion.moc"
