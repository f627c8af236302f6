// SPDX-License-Identifier: GPL-3.0-or-later

// Rolling the die and walking the tokens: the click on "&Tirar Dado", the
// walks tick by tick with their landings, snakes and ladders, the win, and
// the rolls that arrive while a token is still walking. Each window runs on
// a real pseudo-terminal whose far end the test holds; its timers tick only
// when the test tells them.

#include "apoyo/cajas.h"
#include "apoyo/foto.h"
#include "apoyo/jugadas.h"

#include <QTest>

namespace {

constexpr int casillaInicial = 97;

// Where a button stands, in twips.
QPoint lugar(const BotonComando *boton)
{
    return {boton->Left(), boton->Top()};
}

// Where a token's button stands on square n.
QPoint lugarDe(const frmSerpientes &w, int casilla)
{
    return {w.coordX(casilla), w.coordY(casilla)};
}

QString encendido(bool activo)
{
    return activo ? QStringLiteral("on") : QStringLiteral("off");
}

// Everything that a set-up puts in place, so that two windows can be
// compared whole and a difference reads plainly.
QStringList estadoDePreparacion(const frmSerpientes &w)
{
    return soloLasEntradas(fotoDe(w),
                           {"cmdturno", "cmdTirar1", "Label1", "lblRecibe", "estadoTurno", "juegoIniciado", "nuevo",
                            "direccion", "posFicha1", "cmdFicha1 at", "posFicha2", "cmdFicha2 at", "Timer1", "Timer2",
                            "port open"});
}

enum class Comienzo { EsteLado, ElOtro, PorDecidir };

// One computer of a game, on a pseudo-terminal. Unless told otherwise the
// game is under way with this side to roll: both sides pressed "Turno" and
// this side rolled higher. The player answers the message boxes with
// `respuestas`, in order; a box beyond them is closed and counted.
// `preparada` tells whether the game got where it was asked to.
struct Partida
{
    explicit Partida(QList<QMessageBox::StandardButton> respuestas = {}, Comienzo comienzo = Comienzo::EsteLado)
        : jugador(std::move(respuestas))
        , lado(pty.dispositivo())
        , w(*lado.w)
    {
        if (comienzo != Comienzo::PorDecidir)
            preparada = decidirQuienEmpieza(lado, pty, comienzo == Comienzo::EsteLado);
    }

    // The fields and controls of one token.
    struct Ficha
    {
        Entero16 &casilla;
        BotonComando *boton;
        Temporizador &timer;
    };

    Ficha ficha(int numero)
    {
        if (numero == 1)
            return {w.posFicha1, w.cmdFicha1, w.Timer1};
        return {w.posFicha2, w.cmdFicha2, w.Timer2};
    }

    // Token 1 starts a move of `pasos` from `casilla`: the player clicks
    // "&Tirar Dado" and rolls `pasos`. The square is the test's setting of
    // the board; the rest is the click's.
    bool empezarFicha1(int casilla, int pasos)
    {
        w.posFicha1 = Entero16(casilla);
        return tirar(lado, pty, w.cmdTirar1, pasos);
    }

    // The peer's roll comes down the cable, " 5" for a 5, and the window
    // takes it. False when it was not taken in time.
    bool recibir(int tirada)
    {
        const QByteArray texto = textoTirada(Entero16(tirada)).toLatin1();
        return ::recibir(lado, pty, texto) && w.lblRecibe->text() == QLatin1String(texto);
    }

    // Token 2 starts a move of `pasos` from `casilla`: the peer, whose turn
    // it is, rolls. The square is the test's setting of the board.
    bool empezarFicha2(int casilla, int pasos)
    {
        w.posFicha2 = Entero16(casilla);
        return recibir(pasos);
    }

    // A move of token `numero`, on a game where that token's side rolls.
    bool empezar(int numero, int casilla, int pasos)
    {
        return numero == 1 ? empezarFicha1(casilla, pasos) : empezarFicha2(casilla, pasos);
    }

    // Who starts for a move of token `numero`: the side that rolls it.
    static Comienzo quienTira(int numero) { return numero == 1 ? Comienzo::EsteLado : Comienzo::ElOtro; }

    // What a tick leaves of a walk: the token's square and button, the
    // direction, both timers and the die button.
    QString vista(int numero, int tick)
    {
        const Ficha f = ficha(numero);
        return vistaEsperada(tick, f.casilla, lugar(f.boton), w.direccion, w.Timer1.Enabled(), w.Timer2.Enabled(),
                             w.cmdTirar1->isEnabled(), w.cmdTirar1->Visible());
    }

    static QString vistaEsperada(int tick, int casilla, QPoint boton, int direccion, bool timer1, bool timer2,
                                 bool tirarHabilitado, bool tirarVisible)
    {
        return QStringLiteral(
                   "tick %1: square %2 at %3,%4, direccion %5, Timer1 %6, Timer2 %7, "
                   "Tirar enabled %8 visible %9")
            .arg(tick)
            .arg(casilla)
            .arg(boton.x())
            .arg(boton.y())
            .arg(direccion)
            .arg(encendido(timer1), encendido(timer2))
            .arg(tirarHabilitado)
            .arg(tirarVisible);
    }

    // Ticks the walk of token `numero` to its end and checks every tick:
    // after tick i the token stands on casillas[i] with its button there,
    // and the tick of the last step lands it on `fin`, stops its timer, turns
    // the direction back to +1 and, for token 2 only, offers the die.
    void recorrer(int numero, const QList<int> &casillas, int fin)
    {
        int anterior = ficha(numero).casilla;
        for (int i = 0; i < casillas.size(); ++i) {
            const bool aterriza = i == casillas.size() - 1;
            const int casilla = aterriza ? fin : casillas[i];
            const int direccion = aterriza || casillas[i] > anterior ? 1 : -1;
            const bool camina = !aterriza;
            const bool ofrece = aterriza && numero == 2;
            ficha(numero).timer.disparar();
            QCOMPARE(vista(numero, i + 1),
                     vistaEsperada(i + 1, casilla, lugarDe(w, casilla), direccion, numero == 1 && camina,
                                   numero == 2 && camina, ofrece, ofrece));
            anterior = casillas[i];
        }
    }

    Pseudoterminal pty;
    RespondedorCajas jugador;
    Lado lado;
    frmSerpientes &w;
    bool preparada = false;
};

// A move: its start square and steps, the squares after each tick, and the
// square where it ends once landed.
struct Recorrido
{
    const char *nombre;
    int inicio;
    int pasos;
    QList<int> casillas;
    int fin;
};

const QList<Recorrido> recorridos{
    {"97+5 bounces off 100 and lands on 98", 97, 5, {98, 99, 100, 99, 98}, 98},
    {"98+6 bounces and lands on the snake at 96", 98, 6, {99, 100, 99, 98, 97, 96}, 69},
    {"69+5 passes the ladder at 70 and lands on the one at 74", 69, 5, {70, 71, 72, 73, 74}, 100},
    {"100+2 steps back from 100", 100, 2, {99, 98}, 98},
    {"94+4 passes the snake at 96", 94, 4, {95, 96, 97, 98}, 98},
    {"72+4 passes the snakes at 73 and 75 and the ladder at 74", 72, 4, {73, 74, 75, 76}, 76},
    {"69+1 lands on the ladder at 70", 69, 1, {70}, 92},
    {"97+6 bounces back to where it started", 97, 6, {98, 99, 100, 99, 98, 97}, 97},
};

} // namespace

class PruebaMovimientos : public QObject
{
    Q_OBJECT

private slots:
    void tirarDado()
    {
        Partida p({}, Comienzo::PorDecidir);
        frmSerpientes &w = p.w;
        // A tie asks both to roll again; then this side's 4 beats the peer's 1.
        QVERIFY(decidirQuienEmpieza(p.lado, p.pty, 1, 1));
        QCOMPARE(w.Label2->text(), QStringLiteral("Volver a tirar"));
        QVERIFY(decidirQuienEmpieza(p.lado, p.pty, 4, 1));
        QCOMPARE(w.Label2->text(), QStringLiteral("Comienza la Ficha1"));
        QVERIFY(w.cmdTirar1->isEnabled() && w.cmdTirar1->Visible());
        // A move of 6 by each side, from 97 and back to it, leaves both step
        // counters at 7.
        QVERIFY(tirar(p.lado, p.pty, w.cmdTirar1, 6));
        QCOMPARE(w.Label2->text(), QString()); // the first roll clears "Comienza la Ficha1"
        for (int tick = 0; tick < 6; ++tick)
            w.Timer1.disparar();
        QVERIFY(p.recibir(6));
        for (int tick = 0; tick < 6; ++tick)
            w.Timer2.disparar();
        QCOMPARE(w.contador1, Entero16(7));
        QCOMPARE(w.contador2, Entero16(7));
        QVERIFY(w.cmdTirar1->isEnabled() && w.cmdTirar1->Visible());
        p.lado.tiradas = {3};

        w.cmdTirar1->click();

        // Read before the send completes: its event zeroes `dado`.
        QCOMPARE(w.dado, Entero16(3));
        QCOMPARE(w.dadoFicha1, Entero16(3));
        QCOMPARE(w.aleatorio, sorteoDeTirada(3));
        QCOMPARE(w.Label1->text(), QStringLiteral(" 3"));
        QCOMPARE(w.Label2->text(), QString());
        QCOMPARE(w.contador1, Entero16(1));
        QCOMPARE(w.contador2, Entero16(1));
        QVERIFY(w.Timer1.Enabled());
        QVERIFY(!w.Timer2.Enabled());
        QVERIFY(!w.cmdTirar1->isEnabled());
        QVERIFY(!w.cmdTirar1->Visible());
        QCOMPARE(w.posFicha1, Entero16(casillaInicial)); // the first step waits for a tick
        // The peer gets exactly the text shown: two bytes, nothing after
        // once the port has written everything.
        QVERIFY(QTest::qWaitFor([&] { return w.Comm1.puertoSerie().bytesToWrite() == 0; }, 2000));
        QCOMPARE(p.pty.leerHasta(2), QByteArray(" 3"));
        QCOMPARE(p.pty.leer(), QByteArray());
        QCOMPARE(w.dadoFicha1, Entero16(3));
        QVERIFY(p.jugador.vistas.isEmpty());
    }

    void recorrido_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<int>("pasos");
        QTest::addColumn<QList<int>>("casillas");
        QTest::addColumn<int>("fin");
        for (int numero : {1, 2})
            for (const Recorrido &r : recorridos)
                QTest::addRow("token %d, %s", numero, r.nombre) << numero << r.inicio << r.pasos << r.casillas << r.fin;
    }

    void recorrido()
    {
        QFETCH(int, numero);
        QFETCH(int, inicio);
        QFETCH(int, pasos);
        QFETCH(QList<int>, casillas);
        QFETCH(int, fin);
        Partida p({}, Partida::quienTira(numero));
        QVERIFY(p.preparada);
        QVERIFY(p.empezar(numero, inicio, pasos));
        // Token 2's roll came over the cable.
        if (numero == 2) {
            QCOMPARE(p.w.dadoFicha2, Entero16(pasos));
            QCOMPARE(p.w.contador2, Entero16(1));
        }
        p.recorrer(numero, casillas, fin);
        if (QTest::currentTestFailed())
            return;
        // The other token stayed where it was; no box was shown (the ladder
        // to 100 is no win).
        const Partida::Ficha otra = p.ficha(3 - numero);
        QCOMPARE(otra.casilla, Entero16(casillaInicial));
        QCOMPARE(lugar(otra.boton), numero == 1 ? QPoint(8400, 6100) : QPoint(8400, 5800));
        QVERIFY(p.jugador.vistas.isEmpty());
        // A tick after the landing moves nothing.
        p.ficha(numero).timer.disparar();
        QCOMPARE(p.ficha(numero).casilla, Entero16(fin));
    }

    void victoria_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("respuestas");
        QTest::addColumn<bool>("otraPartida");
        const QList<QMessageBox::StandardButton> ok{QMessageBox::Ok, QMessageBox::Ok};
        const QList<QMessageBox::StandardButton> cancelar{QMessageBox::Ok, QMessageBox::Cancel};
        // Close is no button of these boxes: the player closes the box.
        const QList<QMessageBox::StandardButton> cierraLaPrimera{QMessageBox::Close, QMessageBox::Ok};
        const QList<QMessageBox::StandardButton> cierraLaSegunda{QMessageBox::Ok};
        QTest::newRow("token 1, OK") << 1 << ok << true;
        QTest::newRow("token 2, OK") << 2 << ok << true;
        QTest::newRow("token 1, Cancel") << 1 << cancelar << false;
        QTest::newRow("token 2, Cancel") << 2 << cancelar << false;
        QTest::newRow("token 1, second box closed") << 1 << cierraLaSegunda << false;
        QTest::newRow("token 2, first box closed, then OK") << 2 << cierraLaPrimera << true;
    }

    void victoria()
    {
        QFETCH(int, numero);
        QFETCH(QList<QMessageBox::StandardButton>, respuestas);
        QFETCH(bool, otraPartida);
        Partida p(respuestas, Partida::quienTira(numero));
        QVERIFY(p.preparada);
        const Partida::Ficha f = p.ficha(numero);
        // While a box is open both timers are told to tick.
        QList<int> casillasConCajaAbierta;
        bool algunTimerConCajaAbierta = false;
        p.jugador.mientrasAbierta = [&](const CajaVista &) {
            algunTimerConCajaAbierta = algunTimerConCajaAbierta || p.w.Timer1.Enabled() || p.w.Timer2.Enabled();
            p.w.Timer1.disparar();
            p.w.Timer2.disparar();
            casillasConCajaAbierta << f.casilla;
        };

        QVERIFY(p.empezar(numero, casillaInicial, 3));
        f.timer.disparar();
        f.timer.disparar();
        QCOMPARE(f.casilla, Entero16(99));
        QVERIFY(p.jugador.vistas.isEmpty());
        f.timer.disparar(); // onto 100: the boxes open and are answered in this tick

        QCOMPARE(p.jugador.vistas.size(), 2);
        const CajaVista ganaste = p.jugador.vistas[0];
        const CajaVista otraVez = p.jugador.vistas[1];
        QCOMPARE(ganaste.texto, QStringLiteral("Ganaste Ficha %1").arg(numero));
        QCOMPARE(ganaste.botones, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(otraVez.texto, QStringLiteral("quieres volver a jugar"));
        QCOMPARE(otraVez.botones, QMessageBox::Ok | QMessageBox::Cancel);
        for (const CajaVista &caja : {ganaste, otraVez}) {
            QCOMPARE(caja.titulo, QStringLiteral("Serpientes y Escaleras"));
            QCOMPARE(caja.icono, QMessageBox::NoIcon);
        }
        QCOMPARE(casillasConCajaAbierta, (QList<int>{100, 100}));
        QVERIFY(!algunTimerConCajaAbierta);
        QCOMPARE(p.pty.leer(), QByteArray()); // nothing is told to the peer

        if (otraPartida) {
            QCOMPARE(p.lado.codigoFin, -1);
            QVERIFY(!p.w.terminado());
            QCOMPARE(p.w.posFicha1, Entero16(casillaInicial));
            QCOMPARE(lugar(p.w.cmdFicha1), QPoint(8400, 5800));
            QCOMPARE(lugar(p.w.cmdFicha2), QPoint(8400, 6100));
            Partida nueva({}, Comienzo::PorDecidir);
            nueva.w.mnuJuego_Nuevo->trigger();
            QCOMPARE(estadoDePreparacion(p.w), estadoDePreparacion(nueva.w));
        } else {
            QCOMPARE(p.lado.codigoFin, 0);
            QVERIFY(p.w.terminado());
            QCOMPARE(f.casilla, Entero16(100));
            QVERIFY(!p.w.Timer1.Enabled() && !p.w.Timer2.Enabled());
        }
    }

    // The peer's roll arrives while token 1 is still walking. The peer has
    // walked that move to its end (as its token 2): token 1 ends it here too,
    // at once and landed, and token 2 then walks upwards.
    void tiradaConLaFicha1EnCamino_data()
    {
        QTest::addColumn<int>("inicio1");
        QTest::addColumn<int>("pasos1");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("fin1");
        QTest::addColumn<int>("tirada");
        QTest::addColumn<QList<int>>("casillas2");
        QTest::addColumn<int>("fin2");
        QTest::newRow("97+5 on 99 going up") << 97 << 5 << 2 << 98 << 2 << QList<int>{98, 99} << 99;
        QTest::newRow("97+5 on 99 coming back from 100") << 97 << 5 << 4 << 98 << 2 << QList<int>{98, 99} << 99;
        QTest::newRow("97+2 before its first step")
            << 97 << 2 << 0 << 99 << 6 << QList<int>{98, 99, 100, 99, 98, 97} << 97;
        QTest::newRow("98+6 on 100, ends on the snake at 96")
            << 98 << 6 << 2 << 69 << 4 << QList<int>{98, 99, 100, 99} << 99;
        QTest::newRow("69+5 on the ladder's foot at 70, ends on the ladder at 74")
            << 69 << 5 << 1 << 100 << 1 << QList<int>{98} << 98;
    }

    void tiradaConLaFicha1EnCamino()
    {
        QFETCH(int, inicio1);
        QFETCH(int, pasos1);
        QFETCH(int, ticks);
        QFETCH(int, fin1);
        QFETCH(int, tirada);
        QFETCH(QList<int>, casillas2);
        QFETCH(int, fin2);
        Partida p;
        QVERIFY(p.preparada);
        QVERIFY(p.empezarFicha1(inicio1, pasos1));
        for (int i = 0; i < ticks; ++i)
            p.w.Timer1.disparar();
        QVERIFY(p.w.Timer1.Enabled());

        QVERIFY(p.recibir(tirada));

        QCOMPARE(p.w.posFicha1, Entero16(fin1));
        QCOMPARE(lugar(p.w.cmdFicha1), lugarDe(p.w, fin1));
        QVERIFY(!p.w.Timer1.Enabled());
        QCOMPARE(p.w.direccion, Entero16(1));
        QVERIFY(p.w.Timer2.Enabled());
        QCOMPARE(p.w.posFicha2, Entero16(casillaInicial));
        QCOMPARE(p.w.dadoFicha2, Entero16(tirada));
        QVERIFY(!p.w.cmdTirar1->Visible());
        p.recorrer(2, casillas2, fin2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(p.w.posFicha1, Entero16(fin1));
        QVERIFY(p.jugador.vistas.isEmpty()); // the ladder to 100 is no win either
    }

    void tiradaCuandoLaFicha1GanaAlTerminar()
    {
        // The boards were already apart: here token 1 still had a move of 3
        // from 97 to walk, which ends on 100.
        Partida p({QMessageBox::Ok, QMessageBox::Ok});
        QVERIFY(p.preparada);
        QVERIFY(p.empezarFicha1(casillaInicial, 3));
        p.w.Timer1.disparar();
        QVERIFY(recibir(p.lado, p.pty, " 2"));
        QCOMPARE(p.jugador.vistas.size(), 2);

        QCOMPARE(p.jugador.vistas[0].texto, QStringLiteral("Ganaste Ficha 1"));
        // A new game. The other side saw the same win and set up anew, so a
        // roll that comes after it is its "Turno" of the new game: it walks
        // nothing and stands as the other side's roll of the turn order.
        QVERIFY(!p.w.Timer2.Enabled());
        QCOMPARE(p.w.posFicha2, Entero16(casillaInicial));
        Partida nueva({}, Comienzo::PorDecidir);
        nueva.w.mnuJuego_Nuevo->trigger();
        QVERIFY(nueva.recibir(2));
        QCOMPARE(estadoDePreparacion(p.w), estadoDePreparacion(nueva.w));
    }

    void tirarConLaFicha2EnCamino()
    {
        // A roll of the peer is still walking when the local player, who
        // holds the die, rolls: a peer that rolled twice, or out of turn as
        // here, where this side won the turn.
        Partida p;
        QVERIFY(p.preparada);
        QVERIFY(p.recibir(4));
        p.w.Timer2.disparar();
        QCOMPARE(p.w.posFicha2, Entero16(98));
        QVERIFY(p.w.cmdTirar1->isEnabled() && p.w.cmdTirar1->Visible());

        QVERIFY(tirar(p.lado, p.pty, p.w.cmdTirar1, 5));

        // Token 2 walked the rest of its move, 99, 100, 99, and landed...
        QCOMPARE(p.w.posFicha2, Entero16(99));
        QCOMPARE(lugar(p.w.cmdFicha2), lugarDe(p.w, 99));
        QVERIFY(!p.w.Timer2.Enabled());
        QCOMPARE(p.w.direccion, Entero16(1));
        // ...before token 1 started.
        QVERIFY(p.w.Timer1.Enabled());
        QCOMPARE(p.w.posFicha1, Entero16(casillaInicial));
        QCOMPARE(p.w.contador1, Entero16(1));
        QVERIFY(!p.w.cmdTirar1->isEnabled() && !p.w.cmdTirar1->Visible());
        QCOMPARE(p.w.Label1->text(), QStringLiteral(" 5")); // and went out (tirar)
        // Token 1's first step goes up, whatever the roll.
        p.w.Timer1.disparar();
        QCOMPARE(p.w.posFicha1, Entero16(98));
        QVERIFY(!p.w.Timer2.Enabled());
        QVERIFY(p.jugador.vistas.isEmpty());
    }

    void tirarCuandoLaFicha2GanaAlTerminar()
    {
        Partida p({QMessageBox::Ok, QMessageBox::Ok});
        QVERIFY(p.preparada);
        QVERIFY(p.recibir(3));
        p.w.Timer2.disparar();

        p.w.cmdTirar1->click();

        // Token 2's move ends on 100: the win, a new game, and no roll.
        QCOMPARE(p.jugador.vistas.size(), 2);
        QCOMPARE(p.jugador.vistas[0].texto, QStringLiteral("Ganaste Ficha 2"));
        QVERIFY(!p.w.Timer1.Enabled() && !p.w.Timer2.Enabled());
        QCOMPARE(p.w.Label1->text(), QString());
        QVERIFY(!p.w.cmdTirar1->Visible());
        // Nothing was sent, nor waits to be.
        QCOMPARE(p.w.Comm1.puertoSerie().bytesToWrite(), qint64(0));
        QCOMPARE(p.pty.leer(), QByteArray());
    }
};

QTEST_MAIN(PruebaMovimientos)
#include "tst_movimientos.moc"
