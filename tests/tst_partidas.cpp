// Whole games between two windows on a virtual null-modem cable of real
// pseudo-terminals, driven as two players would: "Turno" until one side
// starts, then "Tirar Dado" in turns, the walks ticked in step on both
// windows, to a win and "quieres volver a jugar", and again. After every
// step both boards must mirror each other, and at every quiet moment some
// button must lead the game on.

#include "apoyo/cajas.h"
#include "apoyo/lado.h"
#include "apoyo/pseudoterminal.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <sys/ioctl.h>

namespace {

constexpr int partidasPorMesa = 10;
constexpr int maximoIntentosDeTurno = 50; // ties in a row before the test gives up
constexpr int maximoMovimientos = 1000;   // moves of both players in one game
constexpr int maximoTicks = 7;            // a move is 1 to 6 steps

bool ofrece(const BotonComando *boton)
{
    return boton->isEnabled() && boton->Visible();
}

// The side's port has read everything that reached it.
bool todoLeido(const Lado &lado)
{
    const QSerialPort &puerto = lado->Comm1.puertoSerie();
    int enEspera = 0;
    ::ioctl(int(puerto.handle()), FIONREAD, &enEspera);
    return enEspera == 0 && puerto.bytesAvailable() == 0;
}

// One token as a side shows it: its square, and where its button stands,
// on the board or still at its start spot beside it.
QString ficha(Entero16 casilla, const BotonComando *boton, QPoint inicio)
{
    const QPoint lugar(boton->Left(), boton->Top());
    const QString donde = lugar == inicio ? QStringLiteral("beside the board")
                                          : QStringLiteral("at %1,%2").arg(lugar.x()).arg(lugar.y());
    return QStringLiteral("square %1, %2").arg(casilla).arg(donde);
}

// A side's board: its own token first, then the other player's.
QString tableroPropio(const Lado &lado)
{
    return ficha(lado->posFicha1, lado->cmdFicha1, {8400, 5800}) + QStringLiteral(" / ")
        + ficha(lado->posFicha2, lado->cmdFicha2, {8400, 6100});
}

// The same board with the tokens in the other order: as the other side
// must show it.
QString tableroDelOtro(const Lado &lado)
{
    return ficha(lado->posFicha2, lado->cmdFicha2, {8400, 6100}) + QStringLiteral(" / ")
        + ficha(lado->posFicha1, lado->cmdFicha1, {8400, 5800});
}

// Two computers joined by the cable, the players answering every message
// box with OK. Bytes wait on the cable until llevar() carries them, at most
// `trozo` bytes at a time.
struct Mesa
{
    Mesa(std::uint64_t semillaA, std::uint64_t semillaB, qsizetype trozo)
        : trozo(trozo)
        , cajas(QList<QMessageBox::StandardButton>(4 * partidasPorMesa, QMessageBox::Ok))
        , a(cable.extremoA(), semillaA)
        , b(cable.extremoB(), semillaB)
        , eventosA(&a->Comm1, &EnlaceSerie::OnComm)
        , eventosB(&b->Comm1, &EnlaceSerie::OnComm)
    {
    }

    Lado &otro(const Lado &lado) { return &lado == &a ? b : a; }
    QSignalSpy &eventos(const Lado &lado) { return &lado == &a ? eventosA : eventosB; }
    qsizetype &vistos(const Lado &lado) { return &lado == &a ? vistosA : vistosB; }

    // Processes events until `lado` has had its next link event and has
    // read what came.
    bool siguienteEvento(Lado &lado)
    {
        const bool hubo = esperarEventos([&] { return eventos(lado).count() > vistos(lado) && todoLeido(lado); });
        vistos(lado) = eventos(lado).count();
        return hubo;
    }

    // Carries what waits on the cable, chunk after chunk, each time waiting
    // until every side that got bytes has handled them.
    bool llevar()
    {
        bool llevado = false;
        for (;;) {
            const qsizetype haciaB = cable.deAaB.size();
            const qsizetype haciaA = cable.deBaA.size();
            if (cable.pasar(trozo) == 0)
                return llevado;
            llevado = (cable.deAaB.size() == haciaB || siguienteEvento(b))
                && (cable.deBaA.size() == haciaA || siguienteEvento(a));
            if (!llevado)
                return false;
        }
    }

    // Presses a side's button and waits for the send-complete event of the
    // roll it sent.
    bool pulsar(Lado &lado, BotonComando *boton)
    {
        boton->click();
        return siguienteEvento(lado);
    }

    qsizetype trozo;
    CableVirtual cable;
    RespondedorCajas cajas;
    Lado a;
    Lado b;
    QSignalSpy eventosA;
    QSignalSpy eventosB;
    qsizetype vistosA = 0; // link events the test has waited for, on each side
    qsizetype vistosB = 0;
};

} // namespace

class PruebaPartidas : public QObject
{
    Q_OBJECT

    // Nothing walks, both programs run and some button leads on: both
    // offer "Turno" while they negotiate; in play exactly one side offers
    // "Tirar Dado" and neither "Turno".
    void comprobarPuntoQuieto(Mesa &mesa)
    {
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
        QVERIFY(!a->Timer1.Enabled() && !a->Timer2.Enabled() && !b->Timer1.Enabled() && !b->Timer2.Enabled());
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));
        QCOMPARE(a->juegoIniciado, b->juegoIniciado);
        if (a->juegoIniciado == 0) {
            QVERIFY(ofrece(a->cmdturno) && ofrece(b->cmdturno));
            QVERIFY(!a->cmdTirar1->Visible() && !b->cmdTirar1->Visible());
        } else {
            QVERIFY(!a->cmdturno->Visible() && !b->cmdturno->Visible());
            QVERIFY2(ofrece(a->cmdTirar1) != ofrece(b->cmdTirar1), ofrece(a->cmdTirar1) ? "both roll" : "nobody rolls");
        }
    }

    // Both players press "Turno" until one side starts, A or B first, in
    // orders that change from attempt to attempt.
    void negociar(Mesa &mesa, int partida)
    {
        Lado &a = mesa.a;
        Lado &b = mesa.b;
        for (int intento = 0; intento < maximoIntentosDeTurno; ++intento) {
            comprobarPuntoQuieto(mesa);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(a->juegoIniciado, Entero16(0));
            Lado &primero = (partida + intento) % 2 == 0 ? a : b;
            Lado &segundo = mesa.otro(primero);
            QVERIFY(mesa.pulsar(primero, primero->cmdturno));
            // Every third attempt both press before either roll arrives;
            // otherwise the first roll reaches the other side before its
            // player presses.
            if ((partida + intento) % 3 != 2)
                QVERIFY(mesa.llevar());
            QVERIFY2(ofrece(segundo->cmdturno), "the side still to roll is not offered \"Turno\"");
            QVERIFY(mesa.pulsar(segundo, segundo->cmdturno));
            QVERIFY(mesa.llevar());

            const Entero16 tiradaA = a->dadoFicha1;
            const Entero16 tiradaB = b->dadoFicha1;
            if (tiradaA == tiradaB) {
                QCOMPARE(a->Label2->text(), QStringLiteral("Volver a tirar"));
                QCOMPARE(b->Label2->text(), QStringLiteral("Volver a tirar"));
                continue;
            }
            Lado &empieza = tiradaA > tiradaB ? a : b;
            QCOMPARE(empieza->Label2->text(), QStringLiteral("Comienza la Ficha1"));
            QCOMPARE(mesa.otro(empieza)->Label2->text(), QStringLiteral("Comienza la Ficha2"));
            return;
        }
        QFAIL("no side started");
    }

    // One move: the side that may roll rolls, the roll crosses the cable,
    // and both windows walk it tick by tick, mirroring each other.
    void mover(Mesa &mesa)
    {
        Lado &tira = ofrece(mesa.a->cmdTirar1) ? mesa.a : mesa.b;
        Lado &recibe = mesa.otro(tira);
        QVERIFY(mesa.pulsar(tira, tira->cmdTirar1));
        QVERIFY(mesa.llevar());
        const Entero16 tirada = tira->dadoFicha1;
        QCOMPARE(recibe->lblRecibe->text(), tira->Label1->text());
        QCOMPARE(recibe->dadoFicha2, tirada);
        QVERIFY(tira->Timer1.Enabled() && recibe->Timer2.Enabled());

        const qsizetype cajasAntes = mesa.cajas.vistas.size();
        for (int tick = 0; tick < maximoTicks && tira->Timer1.Enabled(); ++tick) {
            tira->Timer1.disparar();
            recibe->Timer2.disparar();
            QCOMPARE(tableroPropio(tira), tableroDelOtro(recibe));
            QCOMPARE(recibe->Timer2.Enabled(), tira->Timer1.Enabled());
        }
        QVERIFY2(!tira->Timer1.Enabled(), "a move of 1 to 6 steps did not land");

        // A win shows its messages on both sides, the roller's first.
        const QList<CajaVista> cajas = mesa.cajas.vistas.mid(cajasAntes);
        QStringList textos;
        for (const CajaVista &caja : cajas)
            textos << caja.texto;
        if (!textos.isEmpty())
            QCOMPARE(textos, (QStringList{"Ganaste Ficha 1", "quieres volver a jugar", "Ganaste Ficha 2",
                                          "quieres volver a jugar"}));
    }

private slots:
    void partidasCompletas_data()
    {
        QTest::addColumn<quint64>("semillaA");
        QTest::addColumn<quint64>("semillaB");
        QTest::addColumn<qsizetype>("trozo");
        constexpr qsizetype todo = std::numeric_limits<qsizetype>::max();
        for (quint64 mesa = 0; mesa < 8; ++mesa) {
            const quint64 semillaA = 1 + 1000 * mesa;
            const quint64 semillaB = 2 + 7919 * mesa;
            // Every other table gets its rolls one byte at a time, as a slow
            // line delivers them: the blank first, then the digit.
            const bool porBytes = mesa % 2 == 1;
            QTest::addRow("seeds %llu and %llu%s", semillaA, semillaB, porBytes ? ", byte by byte" : "")
                << semillaA << semillaB << (porBytes ? qsizetype(1) : todo);
        }
    }

    void partidasCompletas()
    {
        QFETCH(quint64, semillaA);
        QFETCH(quint64, semillaB);
        QFETCH(qsizetype, trozo);
        Mesa mesa(semillaA, semillaB, trozo);

        int todosLosMovimientos = 0;
        for (int partida = 0; partida < partidasPorMesa; ++partida) {
            negociar(mesa, partida);
            if (QTest::currentTestFailed())
                return;
            const qsizetype cajasAntes = mesa.cajas.vistas.size();
            int movimientos = 0;
            while (mesa.cajas.vistas.size() == cajasAntes) {
                QVERIFY2(++movimientos <= maximoMovimientos, "a game that never ends");
                comprobarPuntoQuieto(mesa);
                if (QTest::currentTestFailed())
                    return;
                mover(mesa);
                if (QTest::currentTestFailed())
                    return;
            }
            todosLosMovimientos += movimientos;
            // Both start again: "Turno" on both, tokens beside the board.
            QCOMPARE(mesa.a->posFicha1, Entero16(97));
            QCOMPARE(mesa.b->posFicha1, Entero16(97));
        }
        comprobarPuntoQuieto(mesa);
        QCOMPARE(mesa.cajas.vistas.size(), 4 * partidasPorMesa);
        QCOMPARE(mesa.cajas.sinRespuesta, 0);
        qInfo("%d games, %d moves, %lld bytes on the cable", partidasPorMesa, todosLosMovimientos,
              qlonglong(mesa.cable.deAaB.size() + mesa.cable.deBaA.size()));
    }
};

QTEST_MAIN(PruebaPartidas)
#include "tst_partidas.moc"
