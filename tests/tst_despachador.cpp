// SPDX-License-Identifier: GPL-3.0-or-later

// One event at a time: the dispatcher on its own, and the window that runs
// every event through it while a message box holds a nested event loop.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "game/errorejecucion.h"
#include "ui/despachador.h"

#include <QSignalSpy>
#include <QTest>

class PruebaDespachador : public QObject
{
    Q_OBJECT

private slots:
    // What arrives while a handler runs waits, in arrival order, until it
    // returns; two ticks of one timer meanwhile wait as one.
    void unoTrasOtroEnOrdenDeLlegada()
    {
        DespachadorEventos eventos;
        QStringList registro;
        bool timerEncendido = true;
        auto tick = [&] {
            eventos.atenderTick(
                &timerEncendido, [&] { return timerEncendido; }, [&] { registro << "tick"; });
        };
        eventos.atender([&] {
            registro << "first";
            eventos.atender([&] { registro << "second"; });
            tick();
            tick();
            eventos.atender([&] { registro << "third"; });
            registro << "first ends";
        });
        QCOMPARE(registro, (QStringList{"first", "first ends", "second", "tick", "third"}));
    }

    void unTickDeUnTimerApagadoSePierde()
    {
        DespachadorEventos eventos;
        QStringList registro;
        bool timerEncendido = true;
        eventos.atender([&] {
            eventos.atenderTick(
                &timerEncendido, [&] { return timerEncendido; }, [&] { registro << "tick"; });
            timerEncendido = false;
        });
        QVERIFY(registro.isEmpty());
    }

    // A failing handler is reported; one that ends the program stops
    // everything still waiting, and everything that comes later.
    void unFalloSeInformaYElFinLoDetieneTodo()
    {
        DespachadorEventos eventos;
        QStringList registro;
        QString fallo;
        eventos.alFallar = [&](const std::exception &error) { fallo = QString::fromUtf8(error.what()); };
        eventos.atender([] { throw ErrorEjecucion("boom"); });
        QCOMPARE(fallo, QStringLiteral("boom"));
        eventos.atender([&] {
            eventos.atender([&] { registro << "after the end"; });
            throw FinDelPrograma{};
        });
        eventos.atender([&] { registro << "after the end"; });
        QVERIFY(registro.isEmpty());
    }

    // The window's own events, on a real pseudo-terminal: while the help
    // box is open, neither the walk's ticks nor what arrives on the line
    // are handled; after it, one tick, not three, then the text received.
    void unEventoALaVezConUnaCajaAbierta()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        // Token 1 is walking a move of 5 when the player opens the help.
        QVERIFY(decidirQuienEmpieza(lado, pty, true));
        QVERIFY(tirar(lado, pty, w.cmdTirar1, 5));

        RespondedorCajas jugador({QMessageBox::Ok});
        Entero16 casillaConLaCajaAbierta = -1;
        QString recibidoConLaCajaAbierta = QStringLiteral("?");
        bool llegoConLaCajaAbierta = false;
        jugador.mientrasAbierta = [&](const CajaVista &) {
            for (int tick = 0; tick < 3; ++tick)
                w.Timer1.disparar();
            // A zero, which walks nothing: the line's event, not a move,
            // is what waits.
            QSignalSpy eventos(&w.Comm1, &EnlaceSerie::OnComm);
            pty.escribir(" 0");
            llegoConLaCajaAbierta = esperarEventos([&] { return !eventos.isEmpty(); });
            casillaConLaCajaAbierta = w.posFicha1;
            recibidoConLaCajaAbierta = w.lblRecibe->text();
        };
        w.mnu_Ayuda_Instrucciones->trigger();

        QCOMPARE(jugador.vistas.size(), 1);
        QVERIFY(llegoConLaCajaAbierta);
        QCOMPARE(casillaConLaCajaAbierta, Entero16(97));
        QCOMPARE(recibidoConLaCajaAbierta, QString());
        QCOMPARE(w.posFicha1, Entero16(98));
        QCOMPARE(w.contador1, Entero16(2));
        QCOMPARE(w.lblRecibe->text(), QStringLiteral(" 0"));
        QVERIFY(w.Timer1.Enabled());
        QVERIFY(!w.Timer2.Enabled());
    }
};

QTEST_MAIN(PruebaDespachador)
#include "tst_despachador.moc"
