// SPDX-License-Identifier: GPL-3.0-or-later

// A real window on a line in memory, the transport that tests and fuzzing
// use: the same events as over a serial port (a receive event while text
// waits, one at a time; a send-complete event from the event loop after a
// send), and the same bound on what waits to be read.

#include "apoyo/cajas.h"
#include "apoyo/enlacememoria.h"
#include "apoyo/lado.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

class PruebaLineaMemoria : public QObject
{
    Q_OBJECT

private slots:
    void unaNegociacionEnMemoria()
    {
        TransporteMemoria *linea = nullptr;
        OpcionesVentana opciones;
        opciones.transporte = transporteMemoria(linea);
        Lado lado(opciones);
        frmSerpientes &w = *lado.w;
        QVERIFY(linea && w.Comm1.PortOpen());
        QVERIFY(w.StatusBar1->currentMessage().isEmpty());
        QSignalSpy eventos(&w.Comm1, &EnlaceSerie::OnComm);

        lado.tiradas = {4};
        w.cmdturno->click();
        const QString propia = w.Label1->text();
        QCOMPARE(linea->linea.sacar(), propia.toLatin1());
        QCOMPARE(eventos.count(), 0); // never inside the click that sent
        QVERIFY(QTest::qWaitFor([&] { return eventos.count() == 1; }, 2000));
        QCOMPARE(w.lblRecibe->text(), QString()); // the send-complete event read nothing

        // The other side's roll: its receive event comes from the event
        // loop, as the serial port's does.
        linea->linea.meter(" 1");
        QVERIFY(QTest::qWaitFor([&] { return eventos.count() == 2; }, 2000));
        QCOMPARE(w.lblRecibe->text(), QStringLiteral(" 1"));
        QCOMPARE(w.Label2->text(), QStringLiteral("Comienza la Ficha1"));
        QCOMPARE(lado.codigoFin, -1);
    }

    // A peer that floods the line: never more than the read buffer waits in
    // the program, one receive event until it is read, and every byte comes
    // through in order.
    void unaInundacionQuedaAcotada()
    {
        EnlaceSerie enlace;
        auto *propio = new TransporteMemoria;
        enlace.setTransporte(std::unique_ptr<Transporte>(propio));
        enlace.setRThreshold(1);
        enlace.setPortOpen(true);
        QSignalSpy eventos(&enlace, &EnlaceSerie::OnComm);

        QByteArray todo;
        for (int i = 0; i < 5000; ++i)
            todo += char('0' + i % 10);
        propio->linea.meter(todo.left(3000));
        propio->linea.meter(todo.mid(3000));
        QVERIFY(QTest::qWaitFor([&] { return eventos.count() == 1; }, 2000));
        QCoreApplication::processEvents();
        QCOMPARE(eventos.count(), 1);
        QCOMPARE(enlace.canal()->bytesAvailable(), qint64(1024));
        QCOMPARE(propio->linea.enLinea(), qint64(5000 - 1024));

        QByteArray leido;
        for (int vuelta = 0; vuelta < 20 && leido.size() < todo.size(); ++vuelta) {
            QVERIFY(QTest::qWaitFor([&] { return eventos.count() > vuelta; }, 2000));
            QVERIFY(enlace.canal()->bytesAvailable() <= 1024);
            leido += enlace.Input().toLatin1();
        }
        QCOMPARE(leido, todo);
    }

    // The line goes: what waits behind an open box finds the lost link.
    void laLineaSeCorta()
    {
        TransporteMemoria *linea = nullptr;
        OpcionesVentana opciones;
        opciones.transporte = transporteMemoria(linea);
        Lado lado(opciones);
        RespondedorCajas jugador({QMessageBox::Ok});
        linea->cortar();
        QVERIFY(QTest::qWaitFor([&] { return lado.codigoFin != -1; }, 2000));
        QCOMPARE(lado.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 1);
        QVERIFY2(jugador.vistas[0].texto.startsWith(QStringLiteral("Se perdió la conexión con el otro equipo")),
                 qPrintable(jugador.vistas[0].texto));
    }
};

QTEST_MAIN(PruebaLineaMemoria)
#include "tst_linea_memoria.moc"
