// SPDX-License-Identifier: GPL-3.0-or-later

// The two computers never fall out of step, whatever the line does: rolls
// that waited on the line and are read together, line noise during the turn
// order, and a player who starts anew during it. Two windows on a virtual
// null-modem cable of real pseudo-terminals; the test carries the bytes one
// way at a time, so that it decides when each side reads.

#include "apoyo/jugadas.h"
#include "apoyo/mesa.h"

#include <QTest>

namespace {

// A player presses a button with the die set to roll `tirada`; what it
// sends stays on the cable.
bool pulsar(Mesa &mesa, Lado &lado, BotonComando *boton, int tirada)
{
    lado.tiradas = {tirada};
    return mesa.pulsar(lado, boton);
}

// Carries what `desde` has sent to the other side, all at once.
bool llevar(Mesa &mesa, Lado &desde)
{
    return entregar(mesa, mesa.otro(desde), enviadoPor(mesa, desde), Mesa::todo);
}

// Both windows agree on who starts: one offers "Tirar Dado", the other
// nothing, and their messages mirror each other.
void comprobarDecididoEnEspejo(Mesa &mesa)
{
    Lado &a = mesa.a;
    Lado &b = mesa.b;
    QCOMPARE(a->juegoIniciado, Entero16(1));
    QCOMPARE(b->juegoIniciado, Entero16(1));
    QVERIFY(a->Label2->text() != b->Label2->text());
    QVERIFY(ofrece(a->cmdTirar1) != ofrece(b->cmdTirar1));
}

} // namespace

class PruebaDesfase : public QObject
{
    Q_OBJECT

private slots:
    // A presses "Turno" and does not read for a while (a box open). B gets
    // A's roll, rolls, and at once rolls again: its first move after
    // rolling higher, or its second "Turno" after a tie. Both rolls wait
    // on the line and A reads them together, or a byte at a time: each is
    // taken as if it had come alone.
    void tiradasLeidasJuntas_data()
    {
        QTest::addColumn<int>("tiradaA");
        QTest::addColumn<int>("tiradaB");
        QTest::addColumn<int>("segundaB");
        QTest::addColumn<qsizetype>("trozo");
        for (qsizetype trozo : {Mesa::todo, qsizetype(1), qsizetype(3)}) {
            const QString como
                = trozo == Mesa::todo ? QStringLiteral("together") : QStringLiteral("in pieces of %1").arg(trozo);
            QTest::addRow("higher roll, then its first move, %s", qPrintable(como)) << 3 << 6 << 2 << trozo;
            QTest::addRow("a tie, then Turno again, %s", qPrintable(como)) << 4 << 4 << 2 << trozo;
        }
    }

    void tiradasLeidasJuntas()
    {
        QFETCH(int, tiradaA);
        QFETCH(int, tiradaB);
        QFETCH(int, segundaB);
        QFETCH(qsizetype, trozo);
        Mesa mesa(1, 2);
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(pulsar(mesa, a, a->cmdturno, tiradaA));
        QVERIFY(llevar(mesa, a));
        QVERIFY(pulsar(mesa, b, b->cmdturno, tiradaB));
        const bool empate = tiradaA == tiradaB;
        QCOMPARE(b->Label2->text(), empate ? QStringLiteral("Volver a tirar") : QStringLiteral("Comienza la Ficha1"));
        QVERIFY(pulsar(mesa, b, empate ? b->cmdturno : b->cmdTirar1, segundaB));

        const QByteArray juntas = enviadoPor(mesa, b);
        QCOMPARE(juntas, QByteArray(" ") + QByteArray::number(tiradaB) + " " + QByteArray::number(segundaB));
        QVERIFY(entregar(mesa, a, juntas, trozo));
        QCOMPARE(a->lblRecibe->text(), QLatin1Char(' ') + QString::number(segundaB));
        if (empate) {
            // A tied as B did, and B's new roll stands as B's roll of the
            // new attempt: A's "Turno" decides at once, and B agrees.
            QCOMPARE(a->Label2->text(), QStringLiteral("Volver a tirar"));
            QCOMPARE(a->estadoTurno, turnoUnaTirada);
            QVERIFY(ofrece(a->cmdturno));
            QVERIFY(pulsar(mesa, a, a->cmdturno, 5));
            QVERIFY(llevar(mesa, a));
            comprobarDecididoEnEspejo(mesa);
            QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha1"));
            return;
        }
        // A knows that B starts, and token 2 walks B's first move.
        QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha2"));
        QCOMPARE(a->dadoFicha2, Entero16(segundaB));
        QVERIFY(a->Timer2.Enabled());
        QVERIFY(mesa.caminar(b, a));
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));
        QVERIFY(ofrece(a->cmdTirar1));
        QVERIFY(!ofrece(b->cmdTirar1));
    }

    // Line noise during the turn order is no roll: shown, perhaps, but it
    // neither stands as the other side's roll nor starts a comparison, nor
    // drops the roll already in; nor does an event with nothing received.
    // Whatever came, the turn is decided by the two real rolls, the same on
    // both sides.
    void ruidoAlDecidir_data()
    {
        QTest::addColumn<QByteArray>("ruido"); // empty: an event with nothing received
        QTest::addColumn<int>("momento");      // index into `momentos`
        const QList<QPair<const char *, QByteArray>> ruidos{{"NUL", QByteArray(1, '\0')},
                                                            {"0xFF", QByteArray(1, '\xff')},
                                                            {"x", QByteArray("x")},
                                                            {"a number that is no roll", QByteArray(" 34")},
                                                            {"nothing received", QByteArray()}};
        const char *momentos[] = {"before anybody rolled", "after A rolled", "after B's roll came, before A rolled",
                                  "after the turn was decided"};
        for (const auto &[nombre, bytes] : ruidos)
            for (int momento = 0; momento < 4; ++momento)
                QTest::addRow("%s %s", nombre, momentos[momento]) << bytes << momento;
    }

    void ruidoAlDecidir()
    {
        QFETCH(QByteArray, ruido);
        QFETCH(int, momento);
        Mesa mesa(1, 2);
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        const auto llegaRuido = [&] {
            if (ruido.isEmpty()) {
                a->Comm1_OnComm();
                return true;
            }
            return entregar(mesa, a, ruido);
        };

        if (momento == 0)
            QVERIFY(llegaRuido());
        const bool bPrimero = momento >= 2;
        if (bPrimero) {
            QVERIFY(pulsar(mesa, b, b->cmdturno, 2));
            QVERIFY(llevar(mesa, b));
        }
        if (momento == 2) {
            QVERIFY(llegaRuido());
            QCOMPARE(a->estadoTurno, turnoUnaTirada); // B's roll is still in
            QCOMPARE(a->dadoFicha2, Entero16(2));
        }
        QVERIFY(pulsar(mesa, a, a->cmdturno, 5));
        if (momento == 1)
            QVERIFY(llegaRuido());
        if (momento == 3)
            QVERIFY(llegaRuido()); // A decided in its "Turno"; noise now changes nothing
        if (!bPrimero) {
            QCOMPARE(a->Label2->text(), QString());
            QCOMPARE(a->estadoTurno, turnoUnaTirada);
            QCOMPARE(a->juegoIniciado, Entero16(0));
            QVERIFY(pulsar(mesa, b, b->cmdturno, 2));
            QVERIFY(llevar(mesa, b));
        }
        QVERIFY(llevar(mesa, a));
        comprobarDecididoEnEspejo(mesa);
        QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha1"));
        QCOMPARE(a.codigoFin, -1);
    }

    // Noise read together with a roll (a NUL or 0xFF as a cable is plugged
    // in, a DEL), or stray text (a relay that puts "x" before a roll, "x"
    // then the roll read together after a box was open), leaves the roll
    // whole: in the turn order and in play.
    void ruidoJuntoALaTirada_data()
    {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QByteArray>("entre"); // between the roll's blank and its digit
        QTest::addColumn<QByteArray>("despues");
        const QByteArray nada;
        const QByteArray del(1, '\x7f');
        QTest::newRow("NUL before") << QByteArray(1, '\0') << nada << nada;
        QTest::newRow("0xFF before") << QByteArray(1, '\xff') << nada << nada;
        QTest::newRow("0xFF after") << nada << nada << QByteArray(1, '\xff');
        QTest::newRow("NUL on both sides") << QByteArray(2, '\0') << nada << QByteArray(1, '\0');
        QTest::newRow("DEL before") << del << nada << nada;
        QTest::newRow("DEL after") << nada << nada << del;
        QTest::newRow("DEL between the blank and the digit") << nada << del << nada;
        QTest::newRow("x before") << QByteArray("x") << nada << nada;
        QTest::newRow("x after") << nada << nada << QByteArray("x");
        QTest::newRow("a sign before") << QByteArray("-") << nada << nada;
        QTest::newRow("a point before") << QByteArray(".") << nada << nada;
        QTest::newRow("a digit before") << QByteArray("7") << nada << nada;
        QTest::newRow("stray text on both sides") << QByteArray("&H") << nada << QByteArray("?-");
    }

    void ruidoJuntoALaTirada()
    {
        QFETCH(QByteArray, antes);
        QFETCH(QByteArray, entre);
        QFETCH(QByteArray, despues);
        Mesa mesa(1, 2);
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        const auto conRuido
            = [&](const QByteArray &tirada) { return antes + tirada.left(1) + entre + tirada.mid(1) + despues; };
        QVERIFY(pulsar(mesa, a, a->cmdturno, 2));
        QVERIFY(llevar(mesa, a));
        QVERIFY(pulsar(mesa, b, b->cmdturno, 5));
        QVERIFY(entregar(mesa, a, conRuido(enviadoPor(mesa, b)), Mesa::todo));
        comprobarDecididoEnEspejo(mesa);
        QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha2"));

        QVERIFY(pulsar(mesa, b, b->cmdTirar1, 2));
        QVERIFY(entregar(mesa, a, conRuido(enviadoPor(mesa, b)), Mesa::todo));
        QCOMPARE(a->lblRecibe->text(), QStringLiteral(" 2"));
        QVERIFY(a->Timer2.Enabled());
        QVERIFY(mesa.caminar(b, a));
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));
        QVERIFY(ofrece(a->cmdTirar1));
    }

    // B presses "Turno", then "Nuevo", then "Turno" again before A has
    // rolled: B's second roll replaces its first on A, and A compares its
    // own roll with that one, read alone or together with the first.
    void elOtroEmpiezaDeNuevo_data()
    {
        QTest::addColumn<bool>("juntas");
        QTest::newRow("each roll read alone") << false;
        QTest::newRow("both rolls read together") << true;
    }

    void elOtroEmpiezaDeNuevo()
    {
        QFETCH(bool, juntas);
        Mesa mesa(1, 2, {QMessageBox::Ok}); // B's player accepts ending the game under way
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(pulsar(mesa, b, b->cmdturno, 3));
        if (!juntas)
            QVERIFY(llevar(mesa, b));
        b->mnuJuego_Nuevo->trigger();
        QCOMPARE(mesa.cajas.vistas.size(), 1);
        QVERIFY(pulsar(mesa, b, b->cmdturno, 6));
        QVERIFY(llevar(mesa, b));
        QCOMPARE(a->Label2->text(), QString());
        QCOMPARE(a->estadoTurno, turnoUnaTirada);
        QCOMPARE(a->dadoFicha2, Entero16(6));

        QVERIFY(pulsar(mesa, a, a->cmdturno, 4));
        QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha2"));
        QVERIFY(llevar(mesa, a));
        comprobarDecididoEnEspejo(mesa);
    }

    // B's token wins, and B's player starts a new game and presses "Turno"
    // before A has walked that winning move: B's roll for the new turn
    // order ends the walk on A at once, A's win boxes open, and the roll
    // stands as B's first of the new turn order. Both sides then agree on
    // who starts and play on.
    void laTiradaQueTerminaLaVictoriaDelOtro()
    {
        Mesa mesa(1, 2, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(pulsar(mesa, a, a->cmdturno, 2));
        QVERIFY(llevar(mesa, a));
        QVERIFY(pulsar(mesa, b, b->cmdturno, 5));
        QVERIFY(llevar(mesa, b));
        comprobarDecididoEnEspejo(mesa);
        a->posFicha2 = 98; // where the test puts B's token, on both sides
        b->posFicha1 = 98;

        QVERIFY(pulsar(mesa, b, b->cmdTirar1, 2));
        QVERIFY(llevar(mesa, b));
        QVERIFY(a->Timer2.Enabled());
        for (int tick = 0; tick < maximoTicks && b->Timer1.Enabled(); ++tick)
            b->Timer1.disparar();
        QCOMPARE(b->juegoIniciado, Entero16(0)); // B won and began a new game
        QVERIFY(pulsar(mesa, b, b->cmdturno, 6));
        QVERIFY(llevar(mesa, b));

        QVERIFY(!a->Timer2.Enabled());
        QStringList textos;
        for (const CajaVista &caja : std::as_const(mesa.cajas.vistas))
            textos << caja.texto;
        QCOMPARE(
            textos,
            (QStringList{"Ganaste Ficha 1", "quieres volver a jugar", "Ganaste Ficha 2", "quieres volver a jugar"}));
        QCOMPARE(a->juegoIniciado, Entero16(0));
        QCOMPARE(a->estadoTurno, turnoUnaTirada);
        QCOMPARE(a->lblRecibe->text(), QStringLiteral(" 6"));
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));

        QVERIFY(pulsar(mesa, a, a->cmdturno, 3));
        QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha2"));
        QVERIFY(llevar(mesa, a));
        comprobarDecididoEnEspejo(mesa);
        QCOMPARE(b->Label2->text(), QStringLiteral("Comienza la Ficha1"));
        jugarMovimiento(mesa);
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
    }

    // A roll ends token 2's winning walk at once, so the win's boxes open
    // while that roll is being received. What arrives while they are open
    // (the other side, done with the same win, rolls for the new game) is
    // read once they close, not left waiting on the port.
    void loQueLlegaConLaVictoriaAbierta()
    {
        Pseudoterminal pty;
        RespondedorCajas jugador({QMessageBox::Ok, QMessageBox::Ok});
        Lado lado(pty.dispositivo());
        QVERIFY(decidirQuienEmpieza(lado, pty, false));
        lado->posFicha2 = 98; // where the test puts token 2
        QVERIFY(recibir(lado, pty, " 2"));
        QVERIFY(lado->Timer2.Enabled());
        jugador.mientrasAbierta = [&](const CajaVista &caja) {
            if (caja.texto == QLatin1String("Ganaste Ficha 2"))
                pty.escribir(" 3");
        };
        QVERIFY(recibir(lado, pty, " 5"));
        QCOMPARE(jugador.vistas.size(), 2);
        QVERIFY(esperarEventos([&] { return lado->lblRecibe->text() == QLatin1String(" 3") && todoLeido(lado); }));
        QCOMPARE(lado->estadoTurno, turnoUnaTirada);
        QCOMPARE(lado.codigoFin, -1);
    }
};

QTEST_MAIN(PruebaDesfase)
#include "tst_desfase.moc"
