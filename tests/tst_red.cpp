// SPDX-License-Identifier: GPL-3.0-or-later

// The game over loopback TCP: two windows in one process, one listening and
// one connecting (or one on a pseudo-terminal that socat bridges to TCP),
// through the same table and whole-game driving as over a cable; the start
// in either order, with a roll made before the connection exists; a second
// connection refused; and the real program over the network, its failures
// told on stderr. (Its command line is tested in tst_lineaordenes.cpp.)

#include "apoyo/cabletcp.h"
#include "apoyo/cajas.h"
#include "apoyo/mesa.h"
#include "apoyo/programa.h"
#include "ui/avisorechazos.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <limits>

namespace {

// The first seed, counting from `desde`, with which a window rolls `tirada` first.
std::uint64_t semillaQueTira(int tirada, std::uint64_t desde = 1)
{
    for (std::uint64_t semilla = desde;; ++semilla) {
        FuenteAleatoria fuente;
        fuente.sembrar(semilla);
        if (valorDado(fuente.sacar()) == tirada)
            return semilla;
    }
}

std::unique_ptr<Cable> cableDe(const QString &tipo)
{
    if (tipo == QLatin1String("socat"))
        return std::make_unique<CableTcp>(CableTcp::LadoA::PorSocat);
    if (tipo == QLatin1String("ipv6"))
        return std::make_unique<CableTcp>(CableTcp::LadoA::Escucha, QHostAddress::LocalHostIPv6);
    return std::make_unique<CableTcp>(CableTcp::LadoA::Escucha);
}

// A window of its own on a TCP transport, its transport left in `donde`.
OpcionesVentana porRed(std::function<std::unique_ptr<TransporteTcp>()> crear, TransporteTcp *&donde)
{
    OpcionesVentana opciones;
    opciones.transporte = [crear, &donde]() -> std::unique_ptr<Transporte> {
        auto transporte = crear();
        donde = transporte.get();
        return transporte;
    };
    return opciones;
}

Destino local(quint16 puerto)
{
    Destino destino;
    destino.equipo = QStringLiteral("127.0.0.1");
    destino.puerto = puerto;
    return destino;
}

// What the program has said on stderr once it said `hasta`, within 10 s.
QString stderrHasta(QProcess &programa, const QString &hasta)
{
    QString texto;
    (void)QTest::qWaitFor(
        [&] {
            texto += QString::fromUtf8(programa.readAllStandardError());
            return texto.contains(hasta);
        },
        10000);
    return texto;
}

// Two windows joined directly, A listening, B connecting, ready to play:
// A wins the turn order (5 against 3), moves 2, and B moves 1, the boards
// mirrored after each move.
void jugarDosMovimientos(Lado &a, Lado &b, bool aYaTiro = false)
{
    a.tiradas = aYaTiro ? QList<int>{2} : QList<int>{5, 2};
    b.tiradas = {3, 1};
    if (!aYaTiro)
        a->cmdturno->click();
    QVERIFY(QTest::qWaitFor([&] { return b->lblRecibe->text() == QLatin1String(" 5"); }, 5000));
    b->cmdturno->click();
    QVERIFY(QTest::qWaitFor([&] { return a->Label2->text() == QLatin1String("Comienza la Ficha1"); }, 5000));
    QCOMPARE(b->Label2->text(), QStringLiteral("Comienza la Ficha2"));
    for (Lado *tira : {&a, &b}) {
        Lado &recibe = tira == &a ? b : a;
        QVERIFY(QTest::qWaitFor([&] { return ofrece((*tira)->cmdTirar1); }, 5000));
        (*tira)->cmdTirar1->click();
        QVERIFY(QTest::qWaitFor([&] { return recibe->Timer2.Enabled(); }, 5000));
        for (int tick = 0; tick < 10 && ((*tira)->Timer1.Enabled() || recibe->Timer2.Enabled()); ++tick) {
            (*tira)->Timer1.disparar();
            recibe->Timer2.disparar();
        }
        QVERIFY(!(*tira)->Timer1.Enabled() && !recibe->Timer2.Enabled());
        QCOMPARE(tableroPropio(a), tableroDelOtro(b));
    }
    QCOMPARE(a.codigoFin, -1);
    QCOMPARE(b.codigoFin, -1);
}

bool hayIpv6()
{
    QTcpServer prueba;
    return prueba.listen(QHostAddress::LocalHostIPv6, 0);
}

} // namespace

class PruebaRed : public QObject
{
    Q_OBJECT

private slots:
    // Who starts, over the network: A higher, B higher, a tie and again.
    void quienEmpieza_data()
    {
        QTest::addColumn<int>("tiradaA");
        QTest::addColumn<int>("tiradaB");
        QTest::newRow("A rolls higher") << 5 << 2;
        QTest::newRow("B rolls higher") << 1 << 4;
        QTest::newRow("a tie") << 3 << 3;
    }

    void quienEmpieza()
    {
        QFETCH(int, tiradaA);
        QFETCH(int, tiradaB);
        const std::uint64_t semillaA = semillaQueTira(tiradaA);
        Mesa mesa(std::make_unique<CableTcp>(), semillaA, semillaQueTira(tiradaB, semillaA + 1));
        QVERIFY(mesa.unidos);
        QVERIFY(mesa.pulsar(mesa.a, mesa.a->cmdturno));
        QVERIFY(mesa.llevarTodo());
        QVERIFY(mesa.pulsar(mesa.b, mesa.b->cmdturno));
        QVERIFY(mesa.llevarTodo());
        QCOMPARE(mesa.cable.deAaB, QStringLiteral(" %1").arg(tiradaA).toLatin1());
        QCOMPARE(mesa.cable.deBaA, QStringLiteral(" %1").arg(tiradaB).toLatin1());
        const QString a = tiradaA > tiradaB ? "Comienza la Ficha1"
            : tiradaA < tiradaB             ? "Comienza la Ficha2"
                                            : "Volver a tirar";
        const QString b = tiradaA > tiradaB ? "Comienza la Ficha2"
            : tiradaA < tiradaB             ? "Comienza la Ficha1"
                                            : "Volver a tirar";
        QCOMPARE(mesa.a->Label2->text(), a);
        QCOMPARE(mesa.b->Label2->text(), b);
        comprobarPuntoQuieto(mesa);
        if (tiradaA == tiradaB) {
            // Both roll again, and the game goes on.
            QVERIFY(mesa.negociar());
            comprobarPuntoQuieto(mesa);
        }
    }

    // --connect started first: it says it waits and tries again; a roll
    // pressed meanwhile is held, without its send-complete event, and both
    // arrive once the listener appears.
    void conectarAntesDeEscuchar()
    {
        const quint16 puerto = puertoLibre();
        TransporteTcp *transporteB = nullptr;
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        QSignalSpy eventosB(&b->Comm1, &EnlaceSerie::OnComm);
        QVERIFY(QTest::qWaitFor([&] { return transporteB->esperandoReintento(); }, 5000));
        QVERIFY2(b->StatusBar1->currentMessage().contains(QStringLiteral("se reintenta cada segundo")),
                 qPrintable(b->StatusBar1->currentMessage()));
        QVERIFY(b->Comm1.PortOpen());

        b->cmdturno->click();
        const QString tirada = b->Label1->text();
        QVERIFY(!tirada.isEmpty());
        QCoreApplication::processEvents(); // whatever the click raised later
        QCOMPARE(eventosB.count(), 0);     // nothing written yet, so nothing sent

        TransporteTcp *transporteA = nullptr;
        Lado a(porRed([puerto] { return TransporteTcp::escuchar(puerto, QHostAddress::LocalHost); }, transporteA), 1);
        QVERIFY2(a->StatusBar1->currentMessage().startsWith(
                     QStringLiteral("Esperando en el puerto %1; en el otro equipo: serpientes --connect ").arg(puerto)),
                 qPrintable(a->StatusBar1->currentMessage()));
        transporteB->reintentar(); // the retry timer's tick, now
        QVERIFY(QTest::qWaitFor([&] { return a->lblRecibe->text() == tirada; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return eventosB.count() == 1; }, 2000));
        QCOMPARE(a->estadoTurno, Entero16(1));
        QCOMPARE(b->lblRecibe->text(), QString());
        QVERIFY(b->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con 127.0.0.1")));
        QVERIFY(a->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con 127.0.0.1")));

        // And the game goes on: A's roll decides who starts.
        a->cmdturno->click();
        QVERIFY(QTest::qWaitFor([&] { return !b->Label2->text().isEmpty(); }, 5000));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
    }

    // Over the network a game needs the other computer: a "Turno" pressed
    // while nothing is connected yet begins none, so leaving (from the menu
    // or by closing the window) asks nothing.
    void sinOtroEquipoNoHayPartida_data()
    {
        QTest::addColumn<bool>("cerrando");
        QTest::newRow("Salir") << false;
        QTest::newRow("closing the window") << true;
    }

    void sinOtroEquipoNoHayPartida()
    {
        QFETCH(bool, cerrando);
        const quint16 puerto = puertoLibre();
        TransporteTcp *transporte = nullptr;
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporte), 2);
        QVERIFY(QTest::qWaitFor([&] { return transporte->esperandoReintento(); }, 5000));
        b->cmdturno->click();
        QVERIFY(!b->Label1->text().isEmpty());
        RespondedorCajas cajas; // any box is closed, and counted: none is expected
        if (cerrando)
            b->close();
        else
            b->mnuJuego_Salir->trigger();
        QCOMPARE(b.codigoFin, 0);
        QVERIFY(cajas.vistas.isEmpty());
    }

    // A send that fails over the network names the other computer, not a
    // serial device that is not in use.
    void unEnvioFallidoNombraAlOtroEquipo()
    {
        const quint16 puerto = puertoLibre();
        TransporteTcp *transporteA = nullptr;
        TransporteTcp *transporteB = nullptr;
        Lado a(porRed([puerto] { return TransporteTcp::escuchar(puerto, QHostAddress::LocalHost); }, transporteA), 1);
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        QVERIFY(QTest::qWaitFor([&] { return transporteA->conectado() && transporteB->conectado(); }, 5000));
        // The connection closed under the link without its knowing: the
        // next write is refused by the socket itself.
        QIODevice *canal = b->Comm1.canal();
        QVERIFY(canal);
        QObject::disconnect(canal, nullptr, transporteB, nullptr);
        canal->close();
        QString mensaje;
        try {
            b->Comm1.setOutput(QStringLiteral(" 3"));
        } catch (const std::exception &error) {
            mensaje = QString::fromUtf8(error.what());
        }
        QVERIFY2(mensaje.startsWith(QStringLiteral("No se pudo enviar por la red, a 127.0.0.1:%1: ").arg(puerto)),
                 qPrintable(mensaje));
        QVERIFY(!mensaje.contains(QStringLiteral("/dev/")));
    }

    // A second computer that connects is turned away at once: its bytes
    // never reach the game, and the listener says from where it came.
    void unaSegundaConexionSeRechaza()
    {
        TransporteTcp *transporteA = nullptr;
        Lado a(porRed([] { return TransporteTcp::escuchar(0, QHostAddress::LocalHost); }, transporteA), 1);
        TransporteTcp *transporteB = nullptr;
        const quint16 puerto = transporteA->puertoEscucha();
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        QVERIFY(QTest::qWaitFor([&] { return transporteA->conectado() && transporteB->conectado(); }, 5000));
        QSignalSpy eventosA(&a->Comm1, &EnlaceSerie::OnComm);

        QTcpSocket intruso;
        intruso.connectToHost(QHostAddress::LocalHost, puerto);
        QVERIFY(intruso.waitForConnected(5000));
        intruso.write(" 6 6 6");
        intruso.flush();
        QVERIFY(QTest::qWaitFor([&] { return intruso.state() == QAbstractSocket::UnconnectedState; }, 5000));
        // The status bar still says with whom the game is, and adds the refusal.
        QVERIFY2(
            a->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con 127.0.0.1."))
                && a->StatusBar1->currentMessage().contains(QStringLiteral("Se rechazó una conexión desde 127.0.0.1")),
            qPrintable(a->StatusBar1->currentMessage()));
        QCoreApplication::processEvents();
        QCOMPARE(eventosA.count(), 0);
        QCOMPARE(a->lblRecibe->text(), QString());
        QCOMPARE(a->estadoTurno, Entero16(0));

        // The first computer still plays, and its roll, sent after the
        // intruder was gone, is the one event that reaches the game: the
        // intruder's bytes came earlier and would have been seen first.
        b->cmdturno->click();
        QVERIFY(QTest::qWaitFor([&] { return a->lblRecibe->text() == b->Label1->text(); }, 5000));
        QCoreApplication::processEvents();
        QCOMPARE(eventosA.count(), 1);
        QCOMPARE(a->estadoTurno, Entero16(1));
        QCOMPARE(a.codigoFin, -1);
    }

    // The computer a window connected to goes away mid-game: the window
    // reports the lost connection, naming it, and the program ends with
    // status 1.
    void elOtroEquipoSeVa()
    {
        QTcpServer otroPrograma;
        QVERIFY(otroPrograma.listen(QHostAddress::LocalHost, 0));
        TransporteTcp *transporteB = nullptr;
        const quint16 puerto = otroPrograma.serverPort();
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        QVERIFY(otroPrograma.waitForNewConnection(5000));
        QTcpSocket *otro = otroPrograma.nextPendingConnection();
        QVERIFY(QTest::qWaitFor([&] { return transporteB->conectado(); }, 5000));
        otro->write(" 3");
        otro->flush();
        QVERIFY(QTest::qWaitFor([&] { return b->lblRecibe->text() == QLatin1String(" 3"); }, 5000));

        RespondedorCajas jugador({QMessageBox::Ok});
        otro->close();
        QVERIFY(QTest::qWaitFor([&] { return b.codigoFin != -1; }, 5000));
        QCOMPARE(b.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 1);
        QCOMPARE(jugador.vistas[0].icono, QMessageBox::Critical);
        QVERIFY2(
            jugador.vistas[0].texto.startsWith(QStringLiteral("Se perdió la conexión con el otro equipo, 127.0.0.1")),
            qPrintable(jugador.vistas[0].texto));
        QVERIFY(!b->Comm1.PortOpen());
    }

    // A port check (nc -z), or a scanner, that connects and closes without
    // sending a byte is no game: the window that waits says nothing, keeps
    // waiting, and the roll it had sent meanwhile reaches the computer that
    // comes next, with which it plays.
    void laEsperaSigueTrasUnaPruebaDePuerto()
    {
        TransporteTcp *transporteA = nullptr;
        Lado a(porRed([] { return TransporteTcp::escuchar(0, QHostAddress::LocalHost); }, transporteA), 1);
        const quint16 puerto = transporteA->puertoEscucha();
        const QString esperando = a->StatusBar1->currentMessage();
        QVERIFY2(esperando.startsWith(QStringLiteral("Esperando en el puerto")), qPrintable(esperando));
        RespondedorCajas jugador;
        a.tiradas = {5};
        a->cmdturno->click(); // held until someone connects

        QTcpSocket sonda;
        sonda.connectToHost(QHostAddress::LocalHost, puerto);
        QVERIFY(sonda.waitForConnected(5000));
        QVERIFY(QTest::qWaitFor([&] { return sonda.bytesAvailable() == 2; }, 5000)); // the held roll came
        sonda.abort();
        QVERIFY(QTest::qWaitFor([&] { return !transporteA->conectado(); }, 5000));
        QCOMPARE(a->StatusBar1->currentMessage(), esperando);
        QVERIFY(a->Comm1.PortOpen());
        QCOMPARE(a.codigoFin, -1);

        TransporteTcp *transporteB = nullptr;
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        jugarDosMovimientos(a, b, true);
        QVERIFY(jugador.vistas.isEmpty());
        QVERIFY(a->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con 127.0.0.1")));
    }

    // The other computer leaves mid-game: the window that waits says so,
    // naming it, sets up a new game and waits for the next computer, which
    // plays that game from the start.
    void laEsperaSigueCuandoElOtroSeVa()
    {
        TransporteTcp *transporteA = nullptr;
        Lado a(porRed([] { return TransporteTcp::escuchar(0, QHostAddress::LocalHost); }, transporteA), 1);
        const quint16 puerto = transporteA->puertoEscucha();
        TransporteTcp *transporteB = nullptr;
        auto primero = std::make_unique<Lado>(
            porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        jugarDosMovimientos(a, *primero);
        QCOMPARE(a->juegoIniciado, Entero16(1));

        RespondedorCajas jugador({QMessageBox::Ok});
        primero.reset(); // its window closes
        QVERIFY(QTest::qWaitFor([&] { return !jugador.vistas.isEmpty() && ofrece(a->cmdturno); }, 5000));
        QCOMPARE(jugador.vistas.size(), 1);
        QCOMPARE(jugador.vistas[0].icono, QMessageBox::Information);
        QVERIFY2(jugador.vistas[0].texto.startsWith(QStringLiteral("El otro equipo, 127.0.0.1, dejó la partida")),
                 qPrintable(jugador.vistas[0].texto));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(a->nuevo, Entero16(1));
        QCOMPARE(a->juegoIniciado, Entero16(0));
        QCOMPARE(a->posFicha1, Entero16(97));
        QCOMPARE(a->posFicha2, Entero16(97));
        QVERIFY(!a->cmdTirar1->Visible());
        QVERIFY(a->StatusBar1->currentMessage().startsWith(QStringLiteral("Esperando en el puerto")));

        Lado segundo(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 3);
        jugarDosMovimientos(a, segundo);
        QCOMPARE(jugador.vistas.size(), 1);
    }

    // Computers that connect, send a roll and leave, one after another
    // while the box about the first one that left is open (or waits behind
    // another box): they are turned away unread, and the player reads one
    // box and gets one new game. Once it is answered the status bar says
    // that the window waits, and the next computer is taken in and plays.
    void unaRafagaDeMarchasDaUnaCaja_data()
    {
        QTest::addColumn<bool>("trasOtraCaja");
        QTest::newRow("the box opens at once") << false;
        QTest::newRow("the box waits behind the About box") << true;
    }

    void unaRafagaDeMarchasDaUnaCaja()
    {
        QFETCH(bool, trasOtraCaja);
        constexpr int rafaga = 50;
        QTcpSocket siguiente; // the computer that comes after; outlives the window
        TransporteTcp *transporteA = nullptr;
        Lado a(porRed([] { return TransporteTcp::escuchar(0, QHostAddress::LocalHost); }, transporteA), 1);
        const quint16 puerto = transporteA->puertoEscucha();
        const std::uint64_t semillaAntes = a.siguienteSemilla; // one more at every set-up
        int marchas = 0;
        int rechazadas = 0;
        QObject contexto;
        connect(transporteA, &Transporte::suceso, &contexto, [&](const SucesoEnlace &suceso) {
            marchas += suceso.tipo == SucesoEnlace::Tipo::Marcho;
            rechazadas += suceso.tipo == SucesoEnlace::Tipo::Rechazada;
        });
        auto llegaYSeVa = [&] {
            QTcpSocket otro;
            otro.connectToHost(QHostAddress::LocalHost, puerto);
            if (!otro.waitForConnected(5000))
                return false;
            otro.write(" 3");
            (void)otro.waitForBytesWritten(2000);
            otro.disconnectFromHost();
            return true;
        };
        auto primeroSeVa = [&] {
            QVERIFY(llegaYSeVa());
            QVERIFY(QTest::qWaitFor([&] { return marchas == 1; }, 5000));
        };

        RespondedorCajas jugador({QMessageBox::Ok, QMessageBox::Ok});
        bool rafagaHecha = false;
        jugador.mientrasAbierta = [&](const CajaVista &) {
            if (rafagaHecha)
                return;
            rafagaHecha = true;
            if (trasOtraCaja)
                primeroSeVa();
            for (int i = 0; i < rafaga; ++i)
                QVERIFY(llegaYSeVa());
            QVERIFY(QTest::qWaitFor([&] { return rechazadas == rafaga; }, 10000));
        };
        if (trasOtraCaja)
            a->mnu_Ayuda_Acercade->trigger();
        else
            primeroSeVa();
        QVERIFY(QTest::qWaitFor([&] { return a.siguienteSemilla == semillaAntes + 1; }, 10000));
        QVERIFY(rafagaHecha);
        QCOMPARE(rechazadas, rafaga);
        QCOMPARE(marchas, 1);

        const int cajas = trasOtraCaja ? 2 : 1;
        QCOMPARE(jugador.vistas.size(), cajas);
        QVERIFY2(jugador.vistas.last().texto.startsWith(QStringLiteral("El otro equipo, 127.0.0.1, dejó la partida")),
                 qPrintable(jugador.vistas.last().texto));
        QCOMPARE(a->juegoIniciado, Entero16(0));
        QCOMPARE(a->estadoTurno, Entero16(0));
        QVERIFY2(a->StatusBar1->currentMessage().startsWith(QStringLiteral("Esperando en el puerto %1").arg(puerto)),
                 qPrintable(a->StatusBar1->currentMessage()));

        // The next computer is taken in, and its roll is the new game's.
        siguiente.connectToHost(QHostAddress::LocalHost, puerto);
        QVERIFY(siguiente.waitForConnected(5000));
        siguiente.write(" 4");
        QVERIFY(QTest::qWaitFor([&] { return a->lblRecibe->text() == QLatin1String(" 4"); }, 5000));
        QVERIFY2(a->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con 127.0.0.1.")),
                 qPrintable(a->StatusBar1->currentMessage()));
        QCOMPARE(a->estadoTurno, Entero16(1));
        QCOMPARE(jugador.vistas.size(), cajas);
        QCOMPARE(a.siguienteSemilla, semillaAntes + 1);
        QCOMPARE(a.codigoFin, -1);
    }

    // A computer that holds the game without playing (a squatter): the
    // player who comes next is turned away, and told that the other
    // computer closed before the game began, as it plays with another. The
    // window that waits still says with whom it plays, and waits again once
    // the squatter goes.
    void unOcupanteYElRechazado()
    {
        TransporteTcp *transporteA = nullptr;
        Lado a(porRed([] { return TransporteTcp::escuchar(0, QHostAddress::LocalHost); }, transporteA), 1);
        const quint16 puerto = transporteA->puertoEscucha();
        QTcpSocket ocupante;
        ocupante.connectToHost(QHostAddress::LocalHost, puerto);
        QVERIFY(ocupante.waitForConnected(5000));
        QVERIFY(QTest::qWaitFor([&] { return transporteA->conectado(); }, 5000));

        RespondedorCajas jugador({QMessageBox::Ok});
        TransporteTcp *transporteB = nullptr;
        Lado b(porRed([puerto] { return TransporteTcp::conectar(local(puerto)); }, transporteB), 2);
        QVERIFY(QTest::qWaitFor([&] { return b.codigoFin != -1; }, 5000));
        QCOMPARE(b.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 1);
        QVERIFY2(jugador.vistas[0].texto.startsWith(
                     QStringLiteral("El otro equipo, 127.0.0.1:%1, cerró la conexión antes de que empezara la partida: "
                                    "ya juega con otro equipo")
                         .arg(puerto)),
                 qPrintable(jugador.vistas[0].texto));
        const QString estado = a->StatusBar1->currentMessage();
        QVERIFY2(estado.startsWith(QStringLiteral("Conectado con 127.0.0.1."))
                     && estado.contains(QStringLiteral("Se rechazó una conexión desde 127.0.0.1")),
                 qPrintable(estado));

        ocupante.abort();
        QVERIFY(QTest::qWaitFor([&] { return !transporteA->conectado(); }, 5000));
        QVERIFY(a->StatusBar1->currentMessage().startsWith(QStringLiteral("Esperando en el puerto")));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(jugador.vistas.size(), 1);
    }

    // Refused connections in the terminal: the first at once, then how many
    // more, one line at most each time the quiet second ends.
    void rechazosEnLaTerminal()
    {
        QStringList lineas;
        AvisoRechazos aviso([&](const QString &linea) { lineas << linea; });
        for (int i = 1; i <= 5000; ++i)
            aviso.rechazada(QStringLiteral("desde %1").arg(i));
        QCOMPARE(lineas, QStringList{QStringLiteral("desde 1")});
        QVERIFY(aviso.temporizador().isActive());
        aviso.alCumplirse();
        QCOMPARE(lineas.size(), 2);
        QCOMPARE(lineas[1], QStringLiteral("4999 conexiones rechazadas más; la última: desde 5000"));
        aviso.rechazada(QStringLiteral("desde 5001"));
        aviso.alCumplirse();
        QCOMPARE(lineas.last(), QStringLiteral("1 conexión rechazada más; la última: desde 5001"));
        aviso.alCumplirse(); // a quiet second: nothing to tell, and the next is told at once
        QCOMPARE(lineas.size(), 3);
        QVERIFY(!aviso.temporizador().isActive());
        aviso.rechazada(QStringLiteral("desde 5002"));
        QCOMPARE(lineas.last(), QStringLiteral("desde 5002"));
    }

    // The real program over the network: the computer it connected to
    // closes mid-game, or closes at once (it plays with another), a name
    // that does not resolve, a port already taken. Each is reported on
    // stderr with what to do; the program waits at its box and a signal to
    // end it then leaves it with status 1, a failure still.
    void elProgramaInforma_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("the other computer closes") << "cierra"
                                                   << "Se perdió la conexión con el otro equipo, 127.0.0.1";
        QTest::newRow("the other computer turns it away")
            << "rechaza"
            << "cerró la conexión antes de que empezara la partida: ya juega con otro equipo";
        // A name that no computer can have: refused before any name server
        // is asked, so that the test asks none outside this machine.
        QTest::newRow("a name that does not resolve") << "nombre"
                                                      << "No se encontró el equipo no-such-host..invalid";
        QTest::newRow("a port already taken") << "ocupado"
                                              << "otro programa lo está usando";
    }

    void elProgramaInforma()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensaje);
        const quint16 puerto = puertoLibre();
        QTcpServer otroPrograma;
        QProcess programa;
        auto terminarAlSalir = qScopeGuard([&] {
            programa.kill();
            programa.waitForFinished(2000);
        });
        const bool conecta = caso == QLatin1String("cierra") || caso == QLatin1String("rechaza");
        if (caso == QLatin1String("nombre")) {
            arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE),
                     {QStringLiteral("--connect"), QStringLiteral("no-such-host..invalid")});
        } else if (conecta) {
            QVERIFY(otroPrograma.listen(QHostAddress::LocalHost, puerto));
            arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE),
                     {QStringLiteral("--connect"), QStringLiteral("127.0.0.1"), QStringLiteral("--tcp-port"),
                      QString::number(puerto)});
        } else {
            QVERIFY(otroPrograma.listen(QHostAddress::Any, puerto));
            arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE),
                     {QStringLiteral("--listen"), QStringLiteral("--tcp-port"), QString::number(puerto)});
        }
        QVERIFY(programa.waitForStarted(5000));
        if (conecta) {
            QVERIFY(otroPrograma.waitForNewConnection(10000));
            QTcpSocket *otro = otroPrograma.nextPendingConnection();
            if (caso == QLatin1String("cierra")) {
                otro->write(" 4");
                QVERIFY(otro->waitForBytesWritten(2000));
            }
            otro->close();
        }
        const QString texto = stderrHasta(programa, mensaje);
        QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("(^|\n)serpientes: "))) && texto.contains(mensaje),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("El juego se cerrará."))
                     || texto.contains(QStringLiteral("La partida no puede empezar.")),
                 qPrintable(texto));
        QCOMPARE(programa.state(), QProcess::Running); // at its box
        programa.terminate();
        QVERIFY(programa.waitForFinished(5000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 1);
    }

    // The real program waiting with --listen: port checks that connect and
    // close leave it waiting; a storm of connections turned away while a
    // computer plays is told in a few lines, which count them all.
    void elProgramaQueEsperaAguanta()
    {
        const quint16 puerto = puertoLibre();
        QProcess programa;
        auto terminarAlSalir = qScopeGuard([&] {
            programa.kill();
            programa.waitForFinished(2000);
        });
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE),
                 {QStringLiteral("--listen"), QStringLiteral("--tcp-port"), QString::number(puerto)});
        QVERIFY(programa.waitForStarted(5000));
        // Port checks, as nc -z makes them, once the program listens.
        QVERIFY(QTest::qWaitFor([&] { return hayEscuchaEn(puerto); }, 10000));
        int comprobaciones = 0;
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
            QTcpSocket sonda;
            sonda.connectToHost(QHostAddress::LocalHost, puerto);
            if (sonda.waitForConnected(5000)) {
                ++comprobaciones;
                sonda.disconnectFromHost();
                (void)sonda.waitForDisconnected(2000);
            }
        }
        QCOMPARE(comprobaciones, 5);

        // A computer that plays. A port check the program has not seen
        // close yet may still hold the game and turn it away: tried again
        // then. Once it holds the game, a second connection is turned away.
        QTcpSocket jugador;
        bool tieneLaPartida = false;
        for (int intento = 0; intento < 10 && !tieneLaPartida; ++intento) {
            jugador.abort();
            jugador.connectToHost(QHostAddress::LocalHost, puerto);
            QVERIFY(jugador.waitForConnected(5000));
            QTcpSocket otro;
            otro.connectToHost(QHostAddress::LocalHost, puerto);
            QVERIFY(otro.waitForConnected(5000));
            const bool rechazado
                = QTest::qWaitFor([&] { return otro.state() == QAbstractSocket::UnconnectedState; }, 2000);
            tieneLaPartida = rechazado && jugador.state() == QAbstractSocket::ConnectedState;
        }
        QVERIFY(tieneLaPartida);
        jugador.write(" 4");
        QVERIFY(jugador.waitForBytesWritten(2000));
        constexpr int avalancha = 300;
        for (int i = 0; i < avalancha; ++i) {
            QTcpSocket intruso;
            intruso.connectToHost(QHostAddress::LocalHost, puerto);
            QVERIFY(intruso.waitForConnected(5000));
            // Turned away at once.
            QVERIFY(QTest::qWaitFor([&] { return intruso.state() == QAbstractSocket::UnconnectedState; }, 5000));
        }
        // Every refusal counted: the first alone, the rest in the lines that follow.
        static const QRegularExpression cuenta(QStringLiteral("(\\d+) conexi(ón|ones) rechazadas? más"));
        QString texto;
        int contadas = 0;
        int lineas = 0;
        (void)QTest::qWaitFor(
            [&] {
                texto += QString::fromUtf8(programa.readAllStandardError());
                contadas = 0;
                lineas = 0;
                for (const QString &linea : texto.split(QLatin1Char('\n'))) {
                    if (linea.startsWith(QStringLiteral("serpientes: Se rechazó una conexión")))
                        ++contadas, ++lineas;
                    const QRegularExpressionMatch hallada = cuenta.match(linea);
                    if (hallada.hasMatch())
                        contadas += hallada.captured(1).toInt(), ++lineas;
                }
                return contadas >= avalancha;
            },
            10000);
        QVERIFY2(contadas >= avalancha, qPrintable(texto));
        QVERIFY2(lineas < 20, qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("Se perdió")), qPrintable(texto));
        QCOMPARE(programa.state(), QProcess::Running);
        programa.terminate();
        QVERIFY(programa.waitForFinished(5000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
    }

    // A peer that floods the connection: as over a cable, never more than
    // the 1024-byte read buffer waits in the program, one receive event
    // until it is read, and every byte comes through in order.
    void unaInundacionPorRedQuedaAcotada()
    {
        EnlaceSerie enlace;
        auto transporte = TransporteTcp::escuchar(0, QHostAddress::LocalHost);
        TransporteTcp *escucha = transporte.get();
        enlace.setTransporte(std::move(transporte));
        enlace.setRThreshold(1);
        enlace.setPortOpen(true);
        QSignalSpy eventos(&enlace, &EnlaceSerie::OnComm);
        QTcpSocket otro;
        otro.connectToHost(QHostAddress::LocalHost, escucha->puertoEscucha());
        QVERIFY(otro.waitForConnected(5000));
        QVERIFY(QTest::qWaitFor([&] { return escucha->conectado(); }, 5000));

        QByteArray todo;
        for (int i = 0; i < 100000; ++i)
            todo += char('0' + i % 10);
        otro.write(todo);
        // Everything has left this end, and all but the 1024 bytes the link
        // took waits unread at the other: then one more pass of events.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return enlace.canal()->bytesAvailable() == 1024 && otro.bytesToWrite() == 0
                    && sinLeerAlOtroLado(otro) == todo.size() - 1024;
            },
            5000));
        QCoreApplication::processEvents();
        QCOMPARE(enlace.canal()->bytesAvailable(), qint64(1024));
        QCOMPARE(eventos.count(), 1);

        QByteArray leido;
        for (int vuelta = 0; vuelta < 1000 && leido.size() < todo.size(); ++vuelta) {
            QVERIFY(QTest::qWaitFor([&] { return eventos.count() > vuelta; }, 5000));
            QVERIFY(enlace.canal()->bytesAvailable() <= 1024);
            leido += enlace.Input().toLatin1();
        }
        QCOMPARE(leido.size(), todo.size());
        QVERIFY(leido == todo);
    }

    // Whole games, the boards mirrored after every step, over a listening
    // window, over IPv6, and over a pseudo-terminal bridged by socat; whole
    // messages, and one byte at a time.
    void partidasCompletas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<qsizetype>("trozo");
        QTest::addColumn<int>("partidas");
        constexpr qsizetype todo = std::numeric_limits<qsizetype>::max();
        QTest::newRow("--listen and --connect") << "escucha" << todo << 4;
        QTest::newRow("--listen and --connect, byte by byte") << "escucha" << qsizetype(1) << 2;
        QTest::newRow("over IPv6") << "ipv6" << todo << 1;
        QTest::newRow("a serial window bridged by socat") << "socat" << todo << 2;
        QTest::newRow("a serial window bridged by socat, byte by byte") << "socat" << qsizetype(1) << 1;
    }

    void partidasCompletas()
    {
        QFETCH(QString, tipo);
        QFETCH(qsizetype, trozo);
        QFETCH(int, partidas);
        if (tipo == QLatin1String("ipv6") && !hayIpv6())
            QSKIP("no IPv6 loopback here");
        Mesa mesa(cableDe(tipo), 7, 8, QList<QMessageBox::StandardButton>(4 * partidas, QMessageBox::Ok));
        QVERIFY(mesa.unidos);
        mesa.entrega = [trozo] { return trozo; };
        for (int partida = 0; partida < partidas; ++partida) {
            jugarPartida(mesa, partida);
            if (QTest::currentTestFailed())
                return;
        }
        comprobarPuntoQuieto(mesa);
        QCOMPARE(mesa.cajas.vistas.size(), 4 * partidas);
        QCOMPARE(mesa.cifras.divergencias, 0);
        // Over the network the status bar says with whom the game is.
        QVERIFY2(mesa.b->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con ")),
                 qPrintable(mesa.b->StatusBar1->currentMessage()));
        if (tipo != QLatin1String("socat"))
            QVERIFY2(mesa.a->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con ")),
                     qPrintable(mesa.a->StatusBar1->currentMessage()));
        else
            QVERIFY(mesa.a->StatusBar1->currentMessage().isEmpty());
        qInfo("%d games, %d moves, %lld bytes", partidas, mesa.cifras.movimientos,
              qlonglong(mesa.cable.deAaB.size() + mesa.cable.deBaA.size()));
    }
};

QTEST_MAIN(PruebaRed)
#include "tst_red.moc"
