// SPDX-License-Identifier: GPL-3.0-or-later

// Noise next to a roll is never taken as a roll, and never goes unseen. A
// relay between the two computers changes the roll that one sends: the
// receiving window takes only the roll messages in what came, and tells in
// its status bar of anything that holds none, with what to do when the game
// then waits for the other side. Two windows on a virtual null-modem cable
// of real pseudo-terminals, and one window on a real loopback connection.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "apoyo/mesa.h"
#include "link/transportetcp.h"

#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString consejo = QStringLiteral("si el otro jugador ya tiró, elijan los dos Juego → Nuevo");
const QString sigue = QStringLiteral("no cuenta, y la partida sigue");

// The status bar's notice for `legible`, the noise as it shows it, followed
// by what to do.
QString aviso(const QString &legible, const QString &queHacer)
{
    return QStringLiteral("Llegó del otro equipo algo que no es una tirada: «%1»; %2.").arg(legible, queHacer);
}

QString barraDe(const Lado &lado)
{
    return lado->StatusBar1->currentMessage();
}

// A player presses a button with the die set to roll `tirada`; what it
// sends stays on the cable.
bool pulsar(Mesa &mesa, Lado &lado, BotonComando *boton, int tirada)
{
    lado.tiradas = {tirada};
    return mesa.pulsar(lado, boton);
}

// A wins the turn order; B's token starts.
bool empiezaB(Mesa &mesa)
{
    Lado &a = mesa.a;
    Lado &b = mesa.b;
    return pulsar(mesa, a, a->cmdturno, 1) && entregar(mesa, b, enviadoPor(mesa, a)) && pulsar(mesa, b, b->cmdturno, 6)
        && entregar(mesa, a, enviadoPor(mesa, b)) && a->juegoIniciado == 1 && b->juegoIniciado == 1
        && ofrece(b->cmdTirar1);
}

} // namespace

class PruebaRuido : public QObject
{
    Q_OBJECT

private slots:
    // B rolls 2 in play; a relay hands A something else in its place, in
    // one write or a byte at a time. A walks exactly the rolls that what
    // came holds, and tells of the rest: a fraction or an exponent is never
    // rounded or scaled into a roll, and a digit right after noise is noise.
    void unReleCambiaLaTirada_data()
    {
        QTest::addColumn<QByteArray>("llega");   // what the relay made of B's " 2"
        QTest::addColumn<qsizetype>("trozo");    // bytes a write
        QTest::addColumn<QList<int>>("caminos"); // the walks of token 2 on A, in order
        QTest::addColumn<QString>("ruido");      // the noise the status bar tells, as it shows it; empty: none
        const qsizetype deUnaVez = Mesa::todo;
        const qsizetype deUnoEnUno = 1;
        const QList<int> nada;
        const QList<int> laEnviada{2};

        QTest::newRow("' 27' in one write") << QByteArray(" 27") << deUnaVez << nada << "␣27";
        QTest::newRow("'2e1' in one write") << QByteArray("2e1") << deUnaVez << nada << "2e1";
        QTest::newRow("' 2e1' in one write") << QByteArray(" 2e1") << deUnaVez << nada << "␣2e1";
        QTest::newRow("' 3.5' in one write") << QByteArray(" 3.5") << deUnaVez << nada << "␣3.5";
        QTest::newRow("' 2.5' byte by byte") << QByteArray(" 2.5") << deUnoEnUno << laEnviada << ".5";
        QTest::newRow("'2e1' byte by byte") << QByteArray("2e1") << deUnoEnUno << laEnviada << "e1";

        QTest::newRow("'x 2'") << QByteArray("x 2") << deUnaVez << laEnviada << "";
        QTest::newRow("'- 2'") << QByteArray("- 2") << deUnaVez << laEnviada << "";
        QTest::newRow("DEL, then ' 2'") << QByteArray("\x7f 2") << deUnoEnUno << laEnviada << "";
        QTest::newRow("' 2' CR LF") << QByteArray(" 2\r\n") << deUnaVez << laEnviada << "";
        QTest::newRow("' 27' byte by byte") << QByteArray(" 27") << deUnoEnUno << laEnviada << "7";
        // A roll message added to the one sent cannot be told from a real
        // one: it walks too.
        QTest::newRow("'&H 2 3'") << QByteArray("&H 2 3") << deUnaVez << QList<int>{2, 3} << "";
        QTest::newRow("' 2 3'") << QByteArray(" 2 3") << deUnaVez << QList<int>{2, 3} << "";
    }

    void unReleCambiaLaTirada()
    {
        QFETCH(QByteArray, llega);
        QFETCH(qsizetype, trozo);
        QFETCH(QList<int>, caminos);
        QFETCH(QString, ruido);
        Mesa mesa(1, 2);
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(empiezaB(mesa));

        QVERIFY(pulsar(mesa, b, b->cmdTirar1, 2));
        QCOMPARE(enviadoPor(mesa, b), QByteArray(" 2"));
        // entregar waits after each write until A has read all of it.
        QVERIFY(entregar(mesa, a, llega, trozo));
        QCOMPARE(a->Timer2.Enabled(), !caminos.isEmpty());
        if (!caminos.isEmpty())
            QCOMPARE(a->dadoFicha2, Entero16(caminos.last()));
        // Noise that leaves A waiting for B's roll tells the players how to
        // go on; noise during a walk, which gives A the die, does not.
        const QString esperado = ruido.isEmpty() ? QString() : aviso(ruido, caminos.isEmpty() ? consejo : sigue);
        QCOMPARE(barraDe(a), esperado);
        QCOMPARE(barraDe(b), QString()); // the sender never sees the noise

        QVERIFY(mesa.caminar(b, a));
        if (caminos.isEmpty()) {
            QCOMPARE(a->posFicha2, Entero16(97));
            QCOMPARE(a->cmdFicha2->Left(), 8400); // beside the board
            QVERIFY(!ofrece(a->cmdTirar1));
        } else if (caminos == QList<int>{2}) {
            QCOMPARE(tableroPropio(a), tableroDelOtro(b));
            QVERIFY(ofrece(a->cmdTirar1));
        } else {
            // Both boards agreed when the roll sent landed, 97 to 99; the
            // added 3 then walks 99, 100, 99, 98 on A alone.
            QCOMPARE(b->posFicha1, Entero16(99));
            QCOMPARE(a->posFicha2, Entero16(98));
            QCOMPARE(a->posFicha1, b->posFicha2);
        }
        QCOMPARE(barraDe(a), esperado); // the walk leaves the notice alone
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
    }

    // The notice gathers the noise that comes until the next roll, which
    // ends it, as a new game does; a serial cable's panel is empty again
    // after it.
    void elAvisoDuraHastaLaTiradaOLaPartidaNueva()
    {
        Mesa mesa(1, 2, {QMessageBox::Ok}); // A's player accepts ending the game under way
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(empiezaB(mesa));

        QVERIFY(entregar(mesa, a, QByteArray("\0x", 2)));
        QCOMPARE(barraDe(a), aviso("␀x", consejo));
        QVERIFY(entregar(mesa, a, "\xff-"));
        QCOMPARE(barraDe(a), aviso("␀x‹FF›-", consejo));
        a->Comm1_OnComm(); // an event with nothing received
        QCOMPARE(barraDe(a), aviso("␀x‹FF›-", consejo));
        // A long burst shows its last characters.
        QVERIFY(entregar(mesa, a, QByteArray(40, 'z') + "!"));
        QCOMPARE(barraDe(a), aviso("…" + QString(23, QLatin1Char('z')) + "!", consejo));

        QVERIFY(pulsar(mesa, b, b->cmdTirar1, 1));
        QVERIFY(entregar(mesa, a, enviadoPor(mesa, b)));
        QCOMPARE(barraDe(a), QString());
        QVERIFY(mesa.caminar(b, a));
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));

        // A's turn: noise now costs nothing, and starts a fresh notice.
        QVERIFY(entregar(mesa, a, "?"));
        QCOMPARE(barraDe(a), aviso("?", sigue));
        a->mnuJuego_Nuevo->trigger();
        QCOMPARE(mesa.cajas.vistas.size(), 1);
        QCOMPARE(a->juegoIniciado, Entero16(0));
        QCOMPARE(barraDe(a), QString());
        QCOMPARE(a.codigoFin, -1);
    }

    // Over the network the status bar says with whom the game is played:
    // the notice stands over it, the link's state comes back after the
    // roll, and a lost connection's report replaces the notice.
    void sobreElEstadoDeLaConexion()
    {
        QTcpServer otroPrograma;
        QVERIFY(otroPrograma.listen(QHostAddress::LocalHost, 0));
        const quint16 puerto = otroPrograma.serverPort();
        TransporteTcp *transporte = nullptr;
        OpcionesVentana opciones;
        opciones.transporte = [puerto, &transporte]() -> std::unique_ptr<Transporte> {
            Destino destino;
            destino.equipo = QStringLiteral("127.0.0.1");
            destino.puerto = puerto;
            auto nuevo = TransporteTcp::conectar(destino);
            transporte = nuevo.get();
            return nuevo;
        };
        Lado lado(opciones, 2);
        QVERIFY(otroPrograma.waitForNewConnection(5000));
        QTcpSocket *otro = otroPrograma.nextPendingConnection();
        QVERIFY(QTest::qWaitFor([&] { return transporte->conectado(); }, 5000));
        const QString conectado = barraDe(lado);
        QVERIFY2(conectado.startsWith(QStringLiteral("Conectado con 127.0.0.1")), qPrintable(conectado));

        const auto llega = [&](const QByteArray &bytes) {
            otro->write(bytes);
            otro->flush();
            return QTest::qWaitFor([&] { return lado->lblRecibe->text() == QString::fromLatin1(bytes); }, 5000);
        };
        QVERIFY(llega(" 3.5"));
        QCOMPARE(barraDe(lado), aviso("␣3.5", sigue)); // "Turno" is still offered
        QCOMPARE(lado->estadoTurno, Entero16(0));
        QVERIFY(llega(" 3"));
        QCOMPARE(barraDe(lado), conectado);
        QCOMPARE(lado->estadoTurno, Entero16(1));

        QVERIFY(llega("2e1"));
        QCOMPARE(barraDe(lado), aviso("2e1", sigue));
        RespondedorCajas jugador({QMessageBox::Ok});
        QString barraConLaCaja;
        jugador.mientrasAbierta = [&](const CajaVista &) { barraConLaCaja = barraDe(lado); };
        otro->close();
        QVERIFY(QTest::qWaitFor([&] { return lado.codigoFin != -1; }, 5000));
        QCOMPARE(jugador.vistas.size(), 1);
        QVERIFY2(barraConLaCaja.startsWith(QStringLiteral("Se perdió la conexión con 127.0.0.1")),
                 qPrintable(barraConLaCaja));
    }
};

QTEST_MAIN(PruebaRuido)
#include "tst_ruido.moc"
