// SPDX-License-Identifier: GPL-3.0-or-later

// Two windows on a virtual null-modem cable of real pseudo-terminals: the
// turn-order negotiation, step by step on both sides, and what a window does
// with whatever the cable brings, split messages and garbage included.

#include "apoyo/foto.h"
#include "apoyo/mesa.h"

#include <QStatusBar>
#include <QTest>

#include <algorithm>

namespace {

// The part of a window that the negotiation is about.
QStringList estadoDe(const Lado &lado)
{
    return soloLasEntradas(fotoDe(*lado.w),
                           {"estadoTurno", "juegoIniciado", "dadoFicha1", "dadoFicha2", "dado", "Label1", "lblRecibe",
                            "Label2", "cmdturno", "cmdTirar1"});
}

// The same part as a test expects it.
QStringList estado(int estadoTurno, int juegoIniciado, int dadoFicha1, int dadoFicha2, int dado, const QString &label1,
                   const QString &lblRecibe, const QString &label2, Boton turno, Boton tirar)
{
    // In the snapshot's order.
    return {entrada(QStringLiteral("dado"), dado),
            entrada(QStringLiteral("estadoTurno"), estadoTurno),
            entrada(QStringLiteral("juegoIniciado"), juegoIniciado),
            entrada(QStringLiteral("dadoFicha1"), dadoFicha1),
            entrada(QStringLiteral("dadoFicha2"), dadoFicha2),
            entradaDeTexto(QStringLiteral("Label1"), label1),
            entradaDeTexto(QStringLiteral("Label2"), label2),
            entradaDeTexto(QStringLiteral("lblRecibe"), lblRecibe),
            entradaDeBoton(QStringLiteral("cmdturno"), turno),
            entradaDeBoton(QStringLiteral("cmdTirar1"), tirar)};
}

// How a negotiation ended on one side: its message, when the whole state
// agrees with it (which button is offered, the progress of the negotiation);
// otherwise the whole state.
QString desenlace(const Lado &lado)
{
    const QStringList e = estadoDe(lado);
    const auto muestra = [&](const QStringList &entradas) {
        return std::all_of(entradas.cbegin(), entradas.cend(), [&](const QString &x) { return e.contains(x); });
    };
    const QStringList decidido{entrada(QStringLiteral("estadoTurno"), 4), entrada(QStringLiteral("juegoIniciado"), 1),
                               entradaDeBoton(QStringLiteral("cmdturno"), Boton::Oculto)};
    for (const auto &[mensaje, tirar] :
         {std::pair{"Comienza la Ficha1", Boton::Ofrecido}, std::pair{"Comienza la Ficha2", Boton::Oculto}}) {
        if (muestra(decidido
                    + QStringList{entradaDeTexto(QStringLiteral("Label2"), QLatin1String(mensaje)),
                                  entradaDeBoton(QStringLiteral("cmdTirar1"), tirar)}))
            return QLatin1String(mensaje);
    }
    if (muestra({entradaDeTexto(QStringLiteral("Label2"), QStringLiteral("Volver a tirar")),
                 entrada(QStringLiteral("estadoTurno"), 0), entrada(QStringLiteral("juegoIniciado"), 0),
                 entradaDeBoton(QStringLiteral("cmdturno"), Boton::Ofrecido),
                 entradaDeBoton(QStringLiteral("cmdTirar1"), Boton::Oculto),
                 entradaDeTexto(QStringLiteral("Label1"), QString()),
                 entradaDeTexto(QStringLiteral("lblRecibe"), QString())}))
        return QStringLiteral("Volver a tirar");
    return e.join(QStringLiteral(", "));
}

// The messages of the two sides for a pair of rolls, this side's first.
QStringList desenlacesPara(int tiradaPropia, int tiradaOtra)
{
    if (tiradaPropia > tiradaOtra)
        return {"Comienza la Ficha1", "Comienza la Ficha2"};
    if (tiradaPropia < tiradaOtra)
        return {"Comienza la Ficha2", "Comienza la Ficha1"};
    return {"Volver a tirar", "Volver a tirar"};
}

// Token 2 has not moved: square 97, its button at its start spot beside
// the board, its timer off.
bool ficha2SinMover(const Lado &lado)
{
    return lado->posFicha2 == 97 && lado->cmdFicha2->Left() == 8400 && lado->cmdFicha2->Top() == 6100
        && !lado->Timer2.Enabled();
}

} // namespace

class PruebaNegociacion : public QObject
{
    Q_OBJECT

private slots:
    // A presses "Turno" first and rolls 5; B's roll of 3 arrives after.
    // On B the peer's roll arrives before the local "Turno": it waits in
    // lblRecibe and the comparison runs inside B's click.
    void cincoContraTres()
    {
        Mesa mesa(1, 1);
        mesa.a.tiradas = {5, 2};
        mesa.b.tiradas = {3};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        using B = Boton;
        // estado(): estadoTurno, juegoIniciado, dadoFicha1, dadoFicha2, dado,
        // Label1, lblRecibe, Label2, "Turno", "Tirar Dado".
        const QStringList esperando = estado(0, 0, 0, 0, 0, "", "", "", B::Ofrecido, B::Oculto);
        QCOMPARE(estadoDe(a), esperando);
        QCOMPARE(estadoDe(b), esperando);

        a->cmdturno->click();
        QCOMPARE(estadoDe(a), estado(1, 0, 5, 0, 5, " 5", "", "", B::Inactivo, B::Oculto));
        QVERIFY(mesa.siguienteEvento(a)); // send-complete
        QCOMPARE(estadoDe(a), estado(1, 0, 5, 0, 0, " 5", "", "", B::Inactivo, B::Oculto));
        QCOMPARE(estadoDe(b), esperando);

        QVERIFY(mesa.llevar());
        QCOMPARE(mesa.cable.deAaB, QByteArray(" 5"));
        QCOMPARE(estadoDe(b), estado(1, 0, 0, 5, 5, "", " 5", "", B::Ofrecido, B::Oculto));
        QVERIFY(ficha2SinMover(b));

        b->cmdturno->click();
        QCOMPARE(estadoDe(b), estado(4, 1, 3, 5, 3, " 3", " 5", "Comienza la Ficha2", B::Oculto, B::Oculto));
        QVERIFY(mesa.siguienteEvento(b));
        QCOMPARE(estadoDe(b), estado(4, 1, 3, 0, 0, " 3", "", "Comienza la Ficha2", B::Oculto, B::Oculto));
        QVERIFY(ficha2SinMover(b));

        QVERIFY(mesa.llevar());
        QCOMPARE(mesa.cable.deBaA, QByteArray(" 3"));
        QCOMPARE(estadoDe(a), estado(4, 1, 5, 3, 3, " 5", " 3", "Comienza la Ficha1", B::Oculto, B::Ofrecido));
        QVERIFY(ficha2SinMover(a));
        QCOMPARE(a->contador2, Entero16(0));

        // A's first move: on B that roll walks token 2.
        QVERIFY(mesa.pulsar(a, a->cmdTirar1));
        QCOMPARE(a->Label1->text(), QStringLiteral(" 2"));
        QVERIFY(mesa.llevar());
        QCOMPARE(b->lblRecibe->text(), QStringLiteral(" 2"));
        QCOMPARE(b->dadoFicha2, Entero16(2));
        QCOMPARE(b->contador2, Entero16(1));
        QVERIFY(b->Timer2.Enabled());
        QCOMPARE(b->estadoTurno, Entero16(4));
        QCOMPARE(b->Label2->text(), QStringLiteral("Comienza la Ficha2"));
    }

    // A rolls 4 first, B rolls 4: both roll again, and the next attempt
    // compares only the new rolls, this time with B pressing first.
    void empateYOtraVez()
    {
        Mesa mesa(1, 1);
        mesa.a.tiradas = {4, 2};
        mesa.b.tiradas = {4, 6};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        using B = Boton;

        QVERIFY(mesa.pulsar(a, a->cmdturno));
        QCOMPARE(estadoDe(a), estado(1, 0, 4, 0, 0, " 4", "", "", B::Inactivo, B::Oculto));
        QVERIFY(mesa.llevar());
        QCOMPARE(estadoDe(b), estado(1, 0, 0, 4, 4, "", " 4", "", B::Ofrecido, B::Oculto));

        b->cmdturno->click();
        QCOMPARE(estadoDe(b), estado(0, 0, 4, 0, 4, "", "", "Volver a tirar", B::Ofrecido, B::Oculto));
        QVERIFY(mesa.siguienteEvento(b));
        QCOMPARE(estadoDe(b), estado(0, 0, 4, 0, 0, "", "", "Volver a tirar", B::Ofrecido, B::Oculto));

        QVERIFY(mesa.llevar());
        QCOMPARE(estadoDe(a), estado(0, 0, 4, 0, 4, "", "", "Volver a tirar", B::Ofrecido, B::Oculto));
        QVERIFY(ficha2SinMover(a) && ficha2SinMover(b));

        // Again, B first: B rolls 6, A rolls 2.
        b->cmdturno->click();
        QCOMPARE(estadoDe(b), estado(1, 0, 6, 0, 6, " 6", "", "Volver a tirar", B::Inactivo, B::Oculto));
        QVERIFY(mesa.siguienteEvento(b));
        QVERIFY(mesa.llevar());
        QCOMPARE(estadoDe(a), estado(1, 0, 4, 6, 6, "", " 6", "Volver a tirar", B::Ofrecido, B::Oculto));
        a->cmdturno->click();
        QCOMPARE(estadoDe(a), estado(4, 1, 2, 6, 2, " 2", " 6", "Comienza la Ficha2", B::Oculto, B::Oculto));
        QVERIFY(mesa.siguienteEvento(a));
        QVERIFY(mesa.llevar());
        QCOMPARE(estadoDe(b), estado(4, 1, 6, 2, 2, " 6", " 2", "Comienza la Ficha1", B::Oculto, B::Ofrecido));
    }

    // Both press "Turno" before either roll has arrived: each compares when
    // the other's roll comes.
    void ambosPulsanAntesDeRecibir()
    {
        Mesa mesa(1, 1);
        mesa.a.tiradas = {2};
        mesa.b.tiradas = {5};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        using B = Boton;

        a->cmdturno->click();
        b->cmdturno->click();
        QVERIFY(mesa.siguienteEvento(a));
        QVERIFY(mesa.siguienteEvento(b));
        QCOMPARE(estadoDe(a), estado(1, 0, 2, 0, 0, " 2", "", "", B::Inactivo, B::Oculto));
        QCOMPARE(estadoDe(b), estado(1, 0, 5, 0, 0, " 5", "", "", B::Inactivo, B::Oculto));

        QVERIFY(mesa.llevar());
        QCOMPARE(estadoDe(a), estado(4, 1, 2, 5, 5, " 2", " 5", "Comienza la Ficha2", B::Oculto, B::Oculto));
        QCOMPARE(estadoDe(b), estado(4, 1, 5, 2, 2, " 5", " 2", "Comienza la Ficha1", B::Oculto, B::Ofrecido));
        QVERIFY(ficha2SinMover(a) && ficha2SinMover(b));
    }

    // For every pair of rolls and every order of events, the two sides
    // reach mirror results.
    void resultadosEnEspejo_data()
    {
        QTest::addColumn<int>("tiradaA");
        QTest::addColumn<int>("tiradaB");
        QTest::addColumn<QString>("orden");
        for (const char *orden : {"A first", "B first", "both before either arrives"})
            for (int tiradaA = 1; tiradaA <= 6; ++tiradaA)
                for (int tiradaB = 1; tiradaB <= 6; ++tiradaB)
                    QTest::addRow("%d-%d, %s", tiradaA, tiradaB, orden)
                        << tiradaA << tiradaB << QString::fromLatin1(orden);
    }

    void resultadosEnEspejo()
    {
        QFETCH(int, tiradaA);
        QFETCH(int, tiradaB);
        QFETCH(QString, orden);
        Mesa mesa(1, 1);
        mesa.a.tiradas = {tiradaA};
        mesa.b.tiradas = {tiradaB};
        Lado &a = mesa.a;
        Lado &b = mesa.b;

        if (orden == QLatin1String("A first")) {
            QVERIFY(mesa.pulsar(a, a->cmdturno));
            QVERIFY(mesa.llevar());
            QVERIFY(mesa.pulsar(b, b->cmdturno));
        } else if (orden == QLatin1String("B first")) {
            QVERIFY(mesa.pulsar(b, b->cmdturno));
            QVERIFY(mesa.llevar());
            QVERIFY(mesa.pulsar(a, a->cmdturno));
        } else {
            QVERIFY(mesa.pulsar(a, a->cmdturno));
            QVERIFY(mesa.pulsar(b, b->cmdturno));
        }
        QVERIFY(mesa.llevar());
        QCOMPARE(a->dadoFicha1, Entero16(tiradaA)); // the roll made, shown or emptied after a tie
        QCOMPARE(b->dadoFicha1, Entero16(tiradaB));

        QCOMPARE((QStringList{desenlace(a), desenlace(b)}), desenlacesPara(tiradaA, tiradaB));
        QVERIFY(ficha2SinMover(a) && ficha2SinMover(b));
    }

    // A roll whose blank and digit arrive in two reads is still one roll.
    // B rolled 3 first and waits; A's 5 comes one byte at a time. The lone
    // blank must not count as a roll of 0, which B's 3 would beat.
    void tiradaPartidaEnLaNegociacion()
    {
        Mesa mesa(1, 1);
        mesa.a.tiradas = {5};
        mesa.b.tiradas = {3};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        using B = Boton;
        QVERIFY(mesa.pulsar(b, b->cmdturno));
        QVERIFY(mesa.llevar());
        QVERIFY(mesa.pulsar(a, a->cmdturno));
        QCOMPARE(a->Label2->text(), QStringLiteral("Comienza la Ficha1"));

        QVERIFY(mesa.llevar(1));
        QCOMPARE(mesa.cable.deAaB, QByteArray(" "));
        QCOMPARE(estadoDe(b), estado(1, 0, 3, 0, 0, " 3", "", "", B::Inactivo, B::Oculto));
        QVERIFY(mesa.llevar(1));
        QCOMPARE(mesa.cable.deAaB, QByteArray(" 5"));
        QCOMPARE(estadoDe(b), estado(4, 1, 3, 5, 5, " 3", " 5", "Comienza la Ficha2", B::Oculto, B::Oculto));
        QVERIFY(ficha2SinMover(b));
    }

    // During play the same split roll walks token 2 five steps, in step
    // with token 1 on the side that rolled.
    void tiradaPartidaEnElJuego()
    {
        Mesa mesa(1, 1);
        mesa.a.tiradas = {4, 5};
        mesa.b.tiradas = {2};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(mesa.negociar());
        QVERIFY(mesa.pulsar(a, a->cmdTirar1));
        QCOMPARE(a->Label1->text(), QStringLiteral(" 5"));

        QVERIFY(mesa.llevar(1));
        QCOMPARE(b->lblRecibe->text(), QString());
        QCOMPARE(b->dadoFicha2, Entero16(0));
        QVERIFY(ficha2SinMover(b));
        QVERIFY(mesa.llevar(1));
        QCOMPARE(b->lblRecibe->text(), QStringLiteral(" 5"));
        QCOMPARE(b->dadoFicha2, Entero16(5));
        QCOMPARE(b->contador2, Entero16(1));
        QVERIFY(b->Timer2.Enabled());

        QVERIFY(mesa.caminar(a, b));
        QCOMPARE(a->posFicha1, Entero16(98)); // 98, 99, 100, 99, 98
        QCOMPARE(b->posFicha2, Entero16(98));
        QCOMPARE(b->cmdFicha2->Left(), a->cmdFicha1->Left());
        QCOMPARE(b->cmdFicha2->Top(), a->cmdFicha1->Top());
        QCOMPARE(botonDe(b->cmdTirar1), Boton::Ofrecido);
        QCOMPARE(botonDe(a->cmdTirar1), Boton::Oculto);
    }

    // During play only a roll message walks token 2. Whatever else the
    // line brings, a fault or a misbehaving peer, is shown, read as no
    // number, moves nothing and is told in the status bar; the game goes on.
    void numeroQueNoEsTiradaEnElJuego_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("legible"); // as the status bar shows it
        QTest::newRow("34") << QByteArray("34") << "34";
        QTest::newRow("9") << QByteArray(" 9") << "␣9";
        QTest::newRow("7") << QByteArray(" 7") << "␣7";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        QTest::newRow("zero") << QByteArray(" 0") << "␣0";
        QTest::newRow("not a number") << QByteArray("x") << "x";
        QTest::newRow("beyond 16 bits") << QByteArray("99999") << "99999";
        QTest::newRow("largest 16-bit") << QByteArray("32767") << "32767";
    }

    void numeroQueNoEsTiradaEnElJuego()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, legible);
        Mesa mesa(1, 1);
        mesa.a.tiradas = {4, 2};
        mesa.b.tiradas = {2};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QVERIFY(mesa.negociar());
        QCOMPARE(b->Label2->text(), QStringLiteral("Comienza la Ficha2"));

        mesa.cable.llegaAB(bytes); // arrives at B as if A had sent it
        QVERIFY(mesa.siguienteEvento(b));
        QCOMPARE(b->lblRecibe->text(), QString::fromLatin1(bytes));
        QCOMPARE(b->dadoFicha2, Entero16(0));
        QCOMPARE(b->StatusBar1->currentMessage(),
                 QStringLiteral("Llegó del otro equipo algo que no es una tirada: «%1»; si el otro jugador ya "
                                "tiró, elijan los dos Juego → Nuevo.")
                     .arg(legible));
        QVERIFY(ficha2SinMover(b));
        QCOMPARE(botonDe(b->cmdTirar1), Boton::Oculto);
        QCOMPARE(b->estadoTurno, Entero16(4));
        QCOMPARE(b.codigoFin, -1);

        // A's real roll still walks token 2, in step with A's token 1.
        QVERIFY(mesa.pulsar(a, a->cmdTirar1));
        QVERIFY(mesa.llevar());
        QCOMPARE(b->dadoFicha2, Entero16(2));
        QVERIFY(b->Timer2.Enabled());
        QCOMPARE(b->StatusBar1->currentMessage(), QString()); // the roll ends the notice
        QVERIFY(mesa.caminar(a, b));
        QCOMPARE(a->posFicha1, Entero16(99));
        QCOMPARE(b->posFicha2, Entero16(99));
        QCOMPARE(botonDe(b->cmdTirar1), Boton::Ofrecido);
        QCOMPARE(b.codigoFin, -1);
    }

    // During the negotiation only a roll counts as the other side's: any
    // other text (line noise, a number that is no roll) is shown, but reads
    // as no number, neither stands as the roll nor starts a comparison, and
    // is told in the status bar. B's own roll then waits for the real one.
    void textoExtranoEnLaNegociacion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("beyond 16 bits") << QByteArray("99999");
        QTest::newRow("not a number") << QByteArray("x");
        QTest::newRow("negative") << QByteArray("-3");
        QTest::newRow("34") << QByteArray(" 34");
        QTest::newRow("NUL") << QByteArray(1, '\0');
        QTest::newRow("0xFF") << QByteArray(1, '\xff');
    }

    void textoExtranoEnLaNegociacion()
    {
        QFETCH(QByteArray, bytes);
        Mesa mesa(1, 1);
        Lado &b = mesa.b;
        using B = Boton;
        mesa.cable.llegaAB(bytes);
        QVERIFY(mesa.siguienteEvento(b));
        QCOMPARE(estadoDe(b), estado(0, 0, 0, 0, 0, "", QString::fromLatin1(bytes), "", B::Ofrecido, B::Oculto));
        // "Turno" is offered: nothing waits on the other side yet.
        QVERIFY2(b->StatusBar1->currentMessage().endsWith(QStringLiteral("»; no cuenta, y la partida sigue.")),
                 qPrintable(b->StatusBar1->currentMessage()));
        QCOMPARE(b.codigoFin, -1);

        b->cmdturno->click();
        QCOMPARE(b->Label2->text(), QString());
        QCOMPARE(b->estadoTurno, Entero16(1));
        QCOMPARE(b->juegoIniciado, Entero16(0));
        QVERIFY(ficha2SinMover(b));
        QCOMPARE(b.codigoFin, -1);
    }

    // A wins with its first move while B watches. B answers its win
    // messages first and presses "Turno" for the next game; its roll reaches
    // A while A's messages are still open. It waits, and after OK it stands
    // as B's roll of the new negotiation: token 2 walks nothing.
    void unaTiradaMientrasLaVictoriaSeMuestra()
    {
        Mesa mesa(1, 1, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
        mesa.a.tiradas = {4, 3};
        mesa.b.tiradas = {2};
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        RespondedorCajas &jugadores = mesa.cajas;
        QVERIFY(mesa.negociar());
        QVERIFY(mesa.pulsar(a, a->cmdTirar1)); // 3 from 97 ends on 100
        QVERIFY(mesa.llevar());
        for (int tick = 0; tick < 2; ++tick) {
            a->Timer1.disparar();
            b->Timer2.disparar();
        }

        QString recibidoConLaCajaAbierta = QStringLiteral("?");
        Entero16 ficha2ConLaCajaAbierta = -1;
        bool llegoConLaCajaAbierta = false;
        jugadores.mientrasAbierta = [&](const CajaVista &caja) {
            if (caja.texto != QLatin1String("Ganaste Ficha 1"))
                return;
            const qsizetype eventosAntes = mesa.eventosA.count();
            mesa.cable.pasar();
            llegoConLaCajaAbierta = esperarEventos(
                [&] { return mesa.eventosA.count() > eventosAntes && a->Comm1.puertoSerie().bytesAvailable() == 2; });
            recibidoConLaCajaAbierta = a->lblRecibe->text();
            ficha2ConLaCajaAbierta = a->posFicha2;
        };

        b->Timer2.disparar(); // B: "Ganaste Ficha 2", OK, "quieres volver a jugar", OK
        QCOMPARE(jugadores.vistas.size(), 2);
        QVERIFY(mesa.pulsar(b, b->cmdturno));
        const Entero16 tiradaB = b->dadoFicha1;

        a->Timer1.disparar(); // A: "Ganaste Ficha 1" with B's roll arriving, OK, then OK
        QCOMPARE(jugadores.vistas.size(), 4);
        QCOMPARE(jugadores.vistas[2].texto, QStringLiteral("Ganaste Ficha 1"));
        QCOMPARE(jugadores.vistas[3].texto, QStringLiteral("quieres volver a jugar"));
        QCOMPARE(jugadores.sinRespuesta, 0);
        QVERIFY(llegoConLaCajaAbierta);
        QCOMPARE(recibidoConLaCajaAbierta, QString());
        QCOMPARE(ficha2ConLaCajaAbierta, Entero16(97));
        mesa.vistosA = mesa.eventosA.count();

        // A's new game, with B's roll in.
        QCOMPARE(a->lblRecibe->text(), textoTirada(tiradaB));
        QCOMPARE(a->dadoFicha2, tiradaB);
        QCOMPARE(a->estadoTurno, Entero16(1));
        QCOMPARE(a->juegoIniciado, Entero16(0));
        QCOMPARE(a->posFicha1, Entero16(97));
        QVERIFY(ficha2SinMover(a));
        QCOMPARE(botonDe(a->cmdturno), Boton::Ofrecido);
        QCOMPARE(botonDe(a->cmdTirar1), Boton::Oculto);

        // The new negotiation ends in mirror results.
        QVERIFY(mesa.pulsar(a, a->cmdturno));
        QVERIFY(mesa.llevar());
        QCOMPARE((QStringList{desenlace(a), desenlace(b)}), desenlacesPara(a->dadoFicha1, tiradaB));
        QVERIFY(ficha2SinMover(a) && ficha2SinMover(b));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
    }
};

QTEST_MAIN(PruebaNegociacion)
#include "tst_negociacion.moc"
