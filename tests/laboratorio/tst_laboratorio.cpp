// SPDX-License-Identifier: GPL-3.0-or-later

// The game across the internet in a lab on this one machine (red.sh builds
// it, in network namespaces): two homes behind two routers that translate
// addresses, an internet between them with a STUN and TURN server. The two
// ends are the game's own window, started in each home from the program's
// command line as a player starts it (laboratorio-jugador), or the program
// itself; they send each other their codes through this test, as two
// players through a chat.
//
// Needs root, for the namespaces; without it the test says so and is
// skipped, but under CI (CI=true) a missing right or tool fails it.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The namespaces' names start with this, then the test's process id.
const QString base = QStringLiteral("serpientes-lab");
constexpr int plazoCodigo = 20000;      // ms: finding a home's candidates, server included
constexpr int plazoBusqueda = 30000;    // ms: the game's own, from both codes in to a path
constexpr int margen = 5000;            // ms: on top of it, for a loaded machine
constexpr int plazoPerdida = 60000;     // ms: a cut path noticed by both ends
constexpr int olvidoRouters = 30;       // s: a silent mapping forgotten by a router
constexpr int esperaInvitacion = 90000; // ms: the invitation waiting for the other player
constexpr int esperaRespuesta = 20000;  // ms: the answer on its way back through a chat
constexpr int plazoPartida = 60000;     // ms: a whole game, its walks ticked at once (seconds, in fact)
const QString usuarioTurn = QStringLiteral("jugador");
const QString claveTurn = QStringLiteral("clave-del-laboratorio");

bool enCi()
{
    return qgetenv("CI") == "true";
}

// What this test needs of the machine, or why it cannot run.
QString faltaParaElLaboratorio()
{
    if (::geteuid() != 0)
        return QStringLiteral("the lab builds network namespaces: run it as root");
    const QStringList sistema{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};
    for (const QString &herramienta : {QStringLiteral("ip"), QStringLiteral("nft"), QStringLiteral("turnserver")})
        if (QStandardPaths::findExecutable(herramienta).isEmpty()
            && QStandardPaths::findExecutable(herramienta, sistema).isEmpty())
            return QStringLiteral("%1 is missing (Debian packages iproute2, nftables, coturn)").arg(herramienta);
    return QString();
}

// The processes that the test starts die with it, even when it is killed
// (as CTest kills a test out of time) and runs no clean-up of its own.
void morirConLaPrueba(QProcess &programa)
{
    programa.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Runs red.sh; its errors, if any, in `error`, and what it printed in `salida`.
bool red(const QStringList &argumentos, QString *error = nullptr, QString *salida = nullptr)
{
    QProcess guion;
    morirConLaPrueba(guion);
    guion.setProcessChannelMode(QProcess::MergedChannels);
    guion.start(QStringLiteral("bash"), QStringList{QStringLiteral(RED_LABORATORIO)} + argumentos);
    const bool bien
        = guion.waitForFinished(60000) && guion.exitStatus() == QProcess::NormalExit && guion.exitCode() == 0;
    const QString dicho = QString::fromUtf8(guion.readAll());
    if (!bien && error)
        *error = QStringLiteral("red.sh %1: %2").arg(argumentos.join(QLatin1Char(' ')), dicho);
    if (salida)
        *salida = dicho.trimmed();
    return bien;
}

// One end of the game in a home, and what it said on stderr.
struct Extremo
{
    QProcess proceso;
    QString dicho;

    // Waits until it has said `texto`; false after `plazo` ms.
    bool esperarA(const QString &texto, int plazo)
    {
        return QTest::qWaitFor(
            [&] {
                dicho += QString::fromUtf8(proceso.readAllStandardError());
                return dicho.contains(texto);
            },
            plazo);
    }
};

// One lab: its namespaces, its server, its two ends. Everything goes when
// it goes; what a killed run left is cleared by the next one.
class Laboratorio
{
public:
    // How the routers translate: "igual" or "aleatorio" (red.sh).
    explicit Laboratorio(const QString &modo)
        : prefijo(QStringLiteral("%1-%2").arg(base).arg(QCoreApplication::applicationPid()))
    {
        (void)red({QStringLiteral("limpiar"), base});
        if (red({QStringLiteral("montar"), prefijo, modo}, &error))
            montado = true;
    }

    ~Laboratorio()
    {
        for (QProcess *proceso : {&a.proceso, &b.proceso, &servidor}) {
            proceso->kill();
            proceso->waitForFinished(5000);
        }
        (void)red({QStringLiteral("quitar"), prefijo});
    }

    bool montado = false;
    QString error;
    QElapsedTimer respuestaPegada; // started as the answer is pasted
    const QString prefijo;
    Extremo a, b; // in casa-a and casa-b

    QString espacio(const QString &nombre) const { return prefijo + QLatin1Char('-') + nombre; }

    // The STUN and TURN server on the internet's 10.0.0.1, with its own
    // settings in a folder of its own; false when it does not start.
    bool arrancarServidor()
    {
        const QString ajustes = carpeta.filePath(QStringLiteral("turnserver.conf"));
        QFile archivo(ajustes);
        if (!archivo.open(QIODevice::WriteOnly))
            return false;
        archivo.write(QStringLiteral("listening-ip=10.0.0.1\n"
                                     "relay-ip=10.0.0.1\n"
                                     "listening-port=3478\n"
                                     "lt-cred-mech\n"
                                     "realm=laboratorio\n"
                                     "user=%1:%2\n"
                                     "userdb=%3\n"
                                     "pidfile=%4\n"
                                     "no-tls\nno-dtls\nno-cli\nno-rfc5780\n"
                                     "log-file=stdout\nsimple-log\n")
                          .arg(usuarioTurn, claveTurn, carpeta.filePath(QStringLiteral("turndb")),
                               carpeta.filePath(QStringLiteral("turnserver.pid")))
                          .toUtf8());
        archivo.close();
        arrancarEn(servidor, QStringLiteral("internet"), QStringLiteral("turnserver"), {QStringLiteral("-c"), ajustes});
        servidor.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray registro;
        return QTest::qWaitFor(
                   [&] {
                       registro += servidor.readAll();
                       return registro.contains("Total General servers") || servidor.state() == QProcess::NotRunning;
                   },
                   10000)
            && servidor.state() == QProcess::Running;
    }

    // Starts `programa` in namespace `nombre`.
    void arrancarEn(QProcess &proceso, const QString &nombre, const QString &programa, const QStringList &argumentos)
    {
        morirConLaPrueba(proceso);
        proceso.start(QStringLiteral("ip"),
                      QStringList{QStringLiteral("netns"), QStringLiteral("exec"), espacio(nombre), programa}
                          + argumentos);
    }

    // How many packets reached a home straight from the other's router, not
    // through the server; -1 when it cannot be told.
    int directos() const
    {
        QString cuantos;
        bool esNumero = false;
        const int numero
            = red({QStringLiteral("directos"), prefijo}, nullptr, &cuantos) ? cuantos.toInt(&esNumero) : -1;
        return esNumero ? numero : -1;
    }

    // One end, the game's window with a player who presses "Turno", in its
    // home: a invites from casa-a and rolls 5, b joins from casa-b and rolls
    // 3; both with the lab's server for STUN, and `opciones` on top (the
    // program's, or the player's --whole-game).
    // `primeraLinea`, when given, goes to its standard input before any code.
    void arrancarJugador(Extremo &extremo, const QStringList &opciones = {}, const QByteArray &primeraLinea = {})
    {
        const bool invita = &extremo == &a;
        arrancarEn(extremo.proceso, invita ? QStringLiteral("casa-a") : QStringLiteral("casa-b"),
                   QStringLiteral(JUGADOR),
                   QStringList{invita ? QStringLiteral("--invite") : QStringLiteral("--join"), QStringLiteral("--roll"),
                               invita ? QStringLiteral("5") : QStringLiteral("3"), QStringLiteral("--stun"),
                               QStringLiteral("10.0.0.1:3478")}
                       + opciones);
        if (!primeraLinea.isEmpty())
            extremo.proceso.write(primeraLinea);
    }

    // The two codes handed over, as the players would: the invitation from
    // a's stdout to b's stdin, the answer back. `alInvitar`, when given,
    // runs once the invitation is out (b may start only then); the answer
    // is pasted `antesDePegar` ms after b wrote it. The clock starts as the
    // answer is pasted.
    bool intercambiarCodigos(QElapsedTimer &desdeLaRespuesta, const std::function<void()> &alInvitar = {},
                             int antesDePegar = 0)
    {
        const QByteArray invitacion = primeraLinea(a.proceso);
        if (invitacion.isEmpty())
            return false;
        if (alInvitar)
            alInvitar();
        b.proceso.write(invitacion);
        const QByteArray respuesta = primeraLinea(b.proceso);
        if (respuesta.isEmpty())
            return false;
        QTest::qWait(antesDePegar);
        a.proceso.write(respuesta);
        desdeLaRespuesta.start();
        return true;
    }

private:
    static QByteArray primeraLinea(QProcess &proceso)
    {
        if (!QTest::qWaitFor([&] { return proceso.canReadLine(); }, plazoCodigo))
            return {};
        return proceso.readLine();
    }

    QTemporaryDir carpeta;
    QProcess servidor;
};

// Both ends connected, within the game's time from the answer pasted; a
// roll crossed each way, and both agree on who starts. The time from the
// answer pasted to both connected in `tiempo`.
void jugarElOrden(Laboratorio &lab, qint64 &tiempo, const std::function<void()> &alInvitar = {}, int antesDePegar = 0)
{
    QElapsedTimer reloj;
    QVERIFY(lab.intercambiarCodigos(reloj, alInvitar, antesDePegar));
    lab.respuestaPegada = reloj;
    for (Extremo *extremo : {&lab.a, &lab.b})
        QVERIFY2(extremo->esperarA(QStringLiteral("Conectado con"), plazoBusqueda + margen),
                 qPrintable(extremo->dicho));
    tiempo = reloj.elapsed();
    static const QRegularExpression conQuien(QStringLiteral("Conectado con ([^:]+)"));
    qInfo("a connected with %s, b with %s", qPrintable(conQuien.match(lab.a.dicho).captured(1)),
          qPrintable(conQuien.match(lab.b.dicho).captured(1)));
    QVERIFY2(lab.a.esperarA(QStringLiteral("jugador: recibe \" 3\""), plazoCodigo), qPrintable(lab.a.dicho));
    QVERIFY2(lab.b.esperarA(QStringLiteral("jugador: recibe \" 5\""), plazoCodigo), qPrintable(lab.b.dicho));
    QVERIFY2(lab.a.esperarA(QStringLiteral("jugador: Comienza la Ficha1"), plazoCodigo), qPrintable(lab.a.dicho));
    QVERIFY2(lab.b.esperarA(QStringLiteral("jugador: Comienza la Ficha2"), plazoCodigo), qPrintable(lab.b.dicho));
}

// The player's options for a whole game: its die seeded with `semilla`,
// and the offer of another game at the win taken ("again") or declined on
// the test's word ("quit"). With seeds 1 for a and 2 for b the game takes 16
// rolls, two of them down a snake, and b wins; with 2 and 1, 15 rolls and a
// wins.
QStringList partidaEntera(const QString &final, int semilla)
{
    return {QStringLiteral("--whole-game"), final, QStringLiteral("--seed"), QString::number(semilla)};
}

// What one end said of its whole game.
struct Partida
{
    QStringList tiradas; // its rolls, as sent
    QStringList delOtro; // the other side's, as they arrived
    QStringList cajas;   // the message boxes it showed
    int ficha1 = -1;     // the squares of its tokens at the win
    int ficha2 = -1;

    explicit Partida(const QString &dicho)
    {
        static const QRegularExpression tira(QStringLiteral("^jugador: tira \"(.*)\"$"),
                                             QRegularExpression::MultilineOption);
        static const QRegularExpression otro(QStringLiteral("^jugador: el otro tira \"(.*)\"$"),
                                             QRegularExpression::MultilineOption);
        static const QRegularExpression caja(QStringLiteral("^jugador: caja \"(.*)\"$"),
                                             QRegularExpression::MultilineOption);
        static const QRegularExpression final(QStringLiteral("^jugador: final Ficha1 en (\\d+), Ficha2 en (\\d+)$"),
                                              QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch &linea : tira.globalMatch(dicho))
            tiradas << linea.captured(1);
        for (const QRegularExpressionMatch &linea : otro.globalMatch(dicho))
            delOtro << linea.captured(1);
        for (const QRegularExpressionMatch &linea : caja.globalMatch(dicho))
            cajas << linea.captured(1);
        const QRegularExpressionMatch tablero = final.match(dicho);
        if (tablero.hasMatch()) {
            ficha1 = tablero.captured(1).toInt();
            ficha2 = tablero.captured(2).toInt();
        }
    }
};

// Both ends, the turn order decided (a starts), play on by themselves to
// the win, each walk ticked at once. Every roll that one sent reached the
// other, in order; the boards agree (token 1 on one screen is token 2 on
// the other), and exactly one side won, the other showing that win as the
// other's. `conectados`: the ms from the answer pasted to both connected.
void jugarHastaGanar(Laboratorio &lab, qint64 conectados)
{
    for (Extremo *extremo : {&lab.a, &lab.b})
        QVERIFY2(extremo->esperarA(QStringLiteral("jugador: final Ficha1"), plazoPartida), qPrintable(extremo->dicho));
    const qint64 alGanar = lab.respuestaPegada.elapsed();
    const Partida a(lab.a.dicho);
    const Partida b(lab.b.dicho);
    QVERIFY(!a.tiradas.isEmpty());
    QCOMPARE(b.delOtro, a.tiradas);
    QCOMPARE(a.delOtro, b.tiradas);
    for (const QStringList &tiradas : {a.tiradas, b.tiradas})
        for (const QString &tirada : tiradas)
            QVERIFY2(QStringList({" 1", " 2", " 3", " 4", " 5", " 6"}).contains(tirada), qPrintable(tirada));

    // The win, then the offer of another game: no other box on either side.
    const bool ganaA = a.cajas.value(0) == QLatin1String("Ganaste Ficha 1");
    const QString otra = QStringLiteral("quieres volver a jugar");
    QCOMPARE(a.cajas,
             QStringList({ganaA ? QStringLiteral("Ganaste Ficha 1") : QStringLiteral("Ganaste Ficha 2"), otra}));
    QCOMPARE(b.cajas,
             QStringList({ganaA ? QStringLiteral("Ganaste Ficha 2") : QStringLiteral("Ganaste Ficha 1"), otra}));
    QCOMPARE(a.ficha1, b.ficha2);
    QCOMPARE(a.ficha2, b.ficha1);
    QCOMPARE(ganaA ? a.ficha1 : a.ficha2, 100);
    QVERIFY(ganaA ? a.ficha2 < 100 : a.ficha1 < 100);
    // a started, the rolls took turns, and the winner's roll was the last.
    QCOMPARE(a.tiradas.size(), b.tiradas.size() + (ganaA ? 1 : 0));
    qInfo(
        "a whole game: %lld rolls of a, %lld of b, won by %s (a's board: token 1 on %d, token 2 on %d); from the "
        "answer pasted to both ends at the win: %lld ms, of which the game, from both connected: %lld ms",
        qlonglong(a.tiradas.size()), qlonglong(b.tiradas.size()), ganaA ? "a" : "b", a.ficha1, a.ficha2, alGanar,
        alGanar - conectados);
}

} // namespace

class PruebaLaboratorio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString falta = faltaParaElLaboratorio();
        if (falta.isEmpty())
            return;
        if (enCi())
            QFAIL(qPrintable(falta));
        QSKIP(qPrintable(falta));
    }

    // Routers that keep one outside port for one inside port, as most home
    // routers: a direct path between the two routers' addresses (what the
    // server showed each home), a whole game played over it to the win,
    // and both players take up the offer of another. Then the internet
    // stops carrying the homes' packets, and both ends report the lost link.
    void caminoDirecto()
    {
        Laboratorio lab(QStringLiteral("igual"));
        QVERIFY2(lab.montado, qPrintable(lab.error));
        QVERIFY(lab.arrancarServidor());
        lab.arrancarJugador(lab.a, partidaEntera(QStringLiteral("again"), 1));
        lab.arrancarJugador(lab.b, partidaEntera(QStringLiteral("again"), 2));
        qint64 tiempo = 0;
        jugarElOrden(lab, tiempo);
        if (QTest::currentTestFailed())
            return;
        qInfo("from the answer pasted to both ends connected: %lld ms", tiempo);
        jugarHastaGanar(lab, tiempo);
        if (QTest::currentTestFailed())
            return;
        // Each sees the other at its router's address, and packets went
        // straight from one router to the other.
        QVERIFY2(lab.a.dicho.contains(QStringLiteral("Conectado con 10.0.2.2")), qPrintable(lab.a.dicho));
        QVERIFY2(lab.b.dicho.contains(QStringLiteral("Conectado con 10.0.1.2")), qPrintable(lab.b.dicho));
        QVERIFY(lab.directos() > 0);

        QString error;
        QVERIFY2(red({QStringLiteral("cortar"), lab.prefijo}, &error), qPrintable(error));
        QElapsedTimer reloj;
        reloj.start();
        for (Extremo *extremo : {&lab.a, &lab.b})
            QVERIFY2(extremo->esperarA(QStringLiteral("Se perdió la conexión con el otro equipo"), plazoPerdida),
                     qPrintable(extremo->dicho));
        qInfo("from the path cut to both ends told: %lld ms", reloj.elapsed());
    }

    // The one who invites pastes the answer 20 s after the other wrote it
    // (the time a chat takes): the one who joins, whose checks ended long
    // before, still takes the checks that come then, within its own 30 s.
    void respuestaPegadaMasTarde()
    {
        Laboratorio lab(QStringLiteral("igual"));
        QVERIFY2(lab.montado, qPrintable(lab.error));
        QVERIFY(lab.arrancarServidor());
        lab.arrancarJugador(lab.a);
        lab.arrancarJugador(lab.b);
        qint64 tiempo = 0;
        jugarElOrden(lab, tiempo, {}, esperaRespuesta);
        if (QTest::currentTestFailed())
            return;
        qInfo("answer pasted %d s after it was written: from then to both ends connected: %lld ms",
              esperaRespuesta / 1000, tiempo);
        QVERIFY(lab.directos() > 0);
    }

    // Routers that give a new outside port for every destination: what the
    // server saw of a home is no way in for the other home. The relay
    // carries a whole game to the win, and nothing goes straight from
    // router to router. The relay's password comes on standard input,
    // before the codes. Once both have seen the win, each player declines
    // another game ("Cancelar") and its program ends as a player ends it.
    void porElRelevo()
    {
        Laboratorio lab(QStringLiteral("aleatorio"));
        QVERIFY2(lab.montado, qPrintable(lab.error));
        QVERIFY(lab.arrancarServidor());
        const QStringList relevo{QStringLiteral("--turn"), usuarioTurn + QStringLiteral("@10.0.0.1:3478")};
        lab.arrancarJugador(lab.a, relevo + partidaEntera(QStringLiteral("quit"), 2), claveTurn.toUtf8() + '\n');
        lab.arrancarJugador(lab.b, relevo + partidaEntera(QStringLiteral("quit"), 1), claveTurn.toUtf8() + '\n');
        qint64 tiempo = 0;
        jugarElOrden(lab, tiempo);
        if (QTest::currentTestFailed())
            return;
        qInfo("from the answer pasted to both ends connected: %lld ms", tiempo);
        jugarHastaGanar(lab, tiempo);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lab.directos(), 0);

        // Both end as "Cancelar" ends the program: cleanly, status 0.
        for (Extremo *extremo : {&lab.a, &lab.b})
            extremo->proceso.terminate();
        for (Extremo *extremo : {&lab.a, &lab.b}) {
            QVERIFY2(extremo->proceso.waitForFinished(plazoCodigo), qPrintable(extremo->dicho));
            extremo->dicho += QString::fromUtf8(extremo->proceso.readAllStandardError());
            QCOMPARE(extremo->proceso.exitStatus(), QProcess::NormalExit);
            QVERIFY2(extremo->proceso.exitCode() == 0, qPrintable(extremo->dicho));
        }
    }

    // The invitation waits 90 s for the other player to join, while the
    // routers forget a mapping that carried nothing for 30 s and give a new
    // outside port for every destination. Only the one who invites has a
    // relay account: the game can go only through the relay address that
    // the invitation carries, which its router must still map as it did.
    void invitacionQueEspera()
    {
        Laboratorio lab(QStringLiteral("aleatorio"));
        QVERIFY2(lab.montado, qPrintable(lab.error));
        QString error;
        QVERIFY2(red({QStringLiteral("olvido"), lab.prefijo, QString::number(olvidoRouters)}, &error),
                 qPrintable(error));
        QVERIFY(lab.arrancarServidor());
        lab.arrancarJugador(lab.a, {QStringLiteral("--turn"), usuarioTurn + QStringLiteral("@10.0.0.1:3478")},
                            claveTurn.toUtf8() + '\n');
        qint64 tiempo = 0;
        jugarElOrden(lab, tiempo, [&] {
            QTest::qWait(esperaInvitacion);
            lab.arrancarJugador(lab.b);
        });
        if (QTest::currentTestFailed())
            return;
        qInfo("invitation answered after %d s: from the answer pasted to both ends connected: %lld ms",
              esperaInvitacion / 1000, tiempo);
        QCOMPARE(lab.directos(), 0);
    }

    // No server to ask and both homes behind translation: no path. Both
    // programs say so, with the reason, within the game's own time.
    void sinServidores()
    {
        Laboratorio lab(QStringLiteral("igual"));
        QVERIFY2(lab.montado, qPrintable(lab.error));
        lab.arrancarEn(lab.a.proceso, QStringLiteral("casa-a"), QStringLiteral(SERPIENTES_EJECUTABLE),
                       {QStringLiteral("--invite")});
        lab.arrancarEn(lab.b.proceso, QStringLiteral("casa-b"), QStringLiteral(SERPIENTES_EJECUTABLE),
                       {QStringLiteral("--join")});
        QElapsedTimer reloj;
        QVERIFY(lab.intercambiarCodigos(reloj));
        // The terminal's player is told where to set a relay.
        const QString razon = QStringLiteral(
            "no se encontró ningún camino hasta el otro equipo, ni directo ni por un "
            "servidor de retransmisión: configure uno con --turn");
        for (Extremo *extremo : {&lab.a, &lab.b}) {
            QVERIFY2(extremo->esperarA(razon, plazoBusqueda + margen), qPrintable(extremo->dicho));
            QVERIFY2(extremo->dicho.contains(QStringLiteral("La partida no puede empezar.")),
                     qPrintable(extremo->dicho));
            QVERIFY2(!extremo->dicho.contains(QStringLiteral("Conectado con")), qPrintable(extremo->dicho));
        }
        qInfo("from the answer pasted to both ends told there is no path: %lld ms", reloj.elapsed());
    }
};

QTEST_MAIN(PruebaLaboratorio)
#include "tst_laboratorio.moc"
