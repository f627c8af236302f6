// SPDX-License-Identifier: GPL-3.0-or-later

// The command line. Read as the program reads it: the link each choice
// makes (across the internet, where it looks for addresses and where the
// relay's password is read), the status and text of each way to end before
// a window opens (a word that belongs to no option names the option meant),
// and the computers that --connect names. Then given to the real program:
// options that do not go together, and a computer with no display at all,
// where --help and --version still answer and anything else says why no
// window can open instead of aborting inside Qt.

#include "apoyo/programa.h"
#include "inicio.h"
#include "intercambioterminal.h"
#include "lineaordenes.h"

#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(EleccionEnlace::Via)

namespace {

// What the real program said and the status it ended with.
struct Final
{
    QProcess::ExitStatus estado = QProcess::CrashExit;
    int codigo = -1;
    QString salida;  // stdout
    QString errores; // stderr
};

// Waits for the started program to end, within 10 s; a program that has
// not ended by then is killed, and the test fails on its status.
Final alTerminar(QProcess &programa)
{
    auto matar = qScopeGuard([&] {
        programa.kill();
        programa.waitForFinished(2000);
    });
    if (!programa.waitForFinished(10000))
        return {};
    matar.dismiss();
    return {programa.exitStatus(), programa.exitCode(), QString::fromLocal8Bit(programa.readAllStandardOutput()),
            QString::fromLocal8Bit(programa.readAllStandardError())};
}

} // namespace

class PruebaLineaOrdenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("serpientes"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    }

    // Each way to choose the link, and what the window is then told.
    void enlaceElegido_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<EleccionEnlace::Via>("via");
        QTest::addColumn<QString>("dispositivo");
        QTest::addColumn<int>("puertoEscucha");
        QTest::addColumn<QString>("otroEquipo"); // the computer to connect to, as reports name it
        using Via = EleccionEnlace::Via;
        QTest::newRow("nothing: the system's first serial port") << QStringList{} << Via::Cable << "" << 5555 << "";
        QTest::newRow("--port") << QStringList{"--port", "/dev/ttyUSB0"} << Via::Cable << "/dev/ttyUSB0" << 5555 << "";
        QTest::newRow("Qt's window-system options are left to Qt")
            << QStringList{"-geometry", "+0+0",   "-reverse", "--style=fusion",
                           "-style",    "fusion", "--port",   "/tmp/serpA"}
            << Via::Cable << "/tmp/serpA" << 5555 << "";
        QTest::newRow("--listen") << QStringList{"--listen"} << Via::Escucha << "" << 5555 << "";
        QTest::newRow("--listen on another port")
            << QStringList{"--listen", "--tcp-port", "6000"} << Via::Escucha << "" << 6000 << "";
        QTest::newRow("--connect HOST:PORT")
            << QStringList{"--connect", "salon:7000"} << Via::Conexion << "" << 5555 << "salon:7000";
        QTest::newRow("--connect with --tcp-port") << QStringList{"--tcp-port", "6000", "--connect", "127.0.0.1"}
                                                   << Via::Conexion << "" << 5555 << "127.0.0.1:6000";
    }

    void enlaceElegido()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(EleccionEnlace::Via, via);
        QFETCH(QString, dispositivo);
        QFETCH(int, puertoEscucha);
        QFETCH(QString, otroEquipo);
        const LineaOrdenes leida = leerLineaOrdenes(QStringList{QStringLiteral("serpientes")} + argumentos);
        if (const auto *salida = std::get_if<SalidaTemprana>(&leida))
            QFAIL(qPrintable(salida->texto));
        const EleccionEnlace &eleccion = std::get<EleccionEnlace>(leida);
        QCOMPARE(eleccion.via, via);
        QCOMPARE(eleccion.dispositivo, dispositivo);
        if (via == EleccionEnlace::Via::Escucha)
            QCOMPARE(int(eleccion.puertoEscucha), puertoEscucha);

        const OpcionesVentana opciones = opcionesVentana(eleccion);
        QCOMPARE(opciones.dispositivo, dispositivo);
        QCOMPARE(bool(opciones.transporte), via != EleccionEnlace::Via::Cable);
        if (via == EleccionEnlace::Via::Cable)
            return;
        const std::unique_ptr<Transporte> transporte = opciones.transporte();
        const auto *tcp = qobject_cast<const TransporteTcp *>(transporte.get());
        QVERIFY(tcp);
        QVERIFY(!tcp->abierto());
        if (via == EleccionEnlace::Via::Conexion)
            QCOMPARE(tcp->otroEquipo(), otroEquipo);
    }

    // Every way to end before a window opens: its status, and a piece of
    // its text. A word that belongs to no option is a wrong command line
    // that names the option meant, never a word ignored while another port
    // opens.
    void salidaTemprana_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--port <DEVICE>";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "serpientes 1.0\nCopyright (C) ";
        QTest::newRow("an unknown option") << QStringList{"--puerto", "/dev/ttyUSB0"} << 2 << "Unknown option 'puerto'";
        QTest::newRow("a device without --port")
            << QStringList{"/dev/ttyUSB0"} << 2
            << "«/dev/ttyUSB0» no es una opción: ¿quería decir --port /dev/ttyUSB0?";
        QTest::newRow("a device's short name") << QStringList{"ttyACM0"} << 2 << "¿quería decir --port /dev/ttyACM0?";
        QTest::newRow("a relative path") << QStringList{"tmp/serpA"} << 2 << "¿quería decir --port tmp/serpA?";
        QTest::newRow("after Qt's options and a real one")
            << QStringList{"-geometry", "+0+0", "--port", "/dev/ttyS1", "/dev/ttyUSB0"} << 2
            << "¿quería decir --port /dev/ttyUSB0?";
        QTest::newRow("after --") << QStringList{"--", "/dev/ttyUSB0"} << 2 << "¿quería decir --port /dev/ttyUSB0?";
        QTest::newRow("an address without --connect")
            << QStringList{"127.0.0.1"} << 2 << "¿quería decir --connect 127.0.0.1?";
        QTest::newRow("a name and a port without --connect")
            << QStringList{"salon:6000"} << 2 << "¿quería decir --connect salon:6000?";
        QTest::newRow("IPv6 without --connect")
            << QStringList{"[::1]:7000"} << 2 << "¿quería decir --connect [::1]:7000?";
        QTest::newRow("a computer's name without --connect")
            << QStringList{"salon.local"} << 2 << "¿quería decir --connect salon.local?";
        QTest::newRow("a port without --tcp-port")
            << QStringList{"--listen", "6000"} << 2 << "¿quería decir --tcp-port 6000?";
        QTest::newRow("an option without its dashes") << QStringList{"listen"} << 2 << "¿quería decir --listen?";
        QTest::newRow("a word like nothing else")
            << QStringList{"mi pc"} << 2 << "«mi pc» no es una opción: cada valor va detrás de su opción";
        QTest::newRow("--listen and --connect") << QStringList{"--listen", "--connect", "pc"} << 2 << "se excluyen";
        QTest::newRow("--choose with --port")
            << QStringList{"--choose", "--port", "/dev/ttyUSB0"} << 2 << "--choose pregunta en una ventana";
        QTest::newRow("--choose with --tcp-port")
            << QStringList{"--tcp-port", "6000", "--choose"} << 2 << "--choose pregunta en una ventana";
        QTest::newRow("--choose with --invite")
            << QStringList{"--choose", "--invite"} << 2 << "--choose pregunta en una ventana";
        QTest::newRow("--invite and --join")
            << QStringList{"--join", "--invite"} << 2 << "--invite y --join se excluyen";
        QTest::newRow("--invite and --port") << QStringList{"--invite", "--port", "/dev/ttyS0"} << 2
                                             << "--invite juega por Internet, y --port de otro modo: elija uno.";
        QTest::newRow("--join and --tcp-port") << QStringList{"--tcp-port", "6000", "--join"} << 2
                                               << "--join juega por Internet, y --tcp-port de otro modo";
        QTest::newRow("--stun without --invite or --join")
            << QStringList{"--listen", "--stun", "192.0.2.7"} << 2 << "--stun y --turn van con --invite o con --join.";
        QTest::newRow("--stun with a name")
            << QStringList{"--invite", "--stun", "stun.example.org"} << 2 << "--stun necesita una dirección numérica";
        QTest::newRow("--help tells of --choose") << QStringList{"--help"} << 0 << "--choose";
        QTest::newRow("--help tells of --turn and where its password comes from")
            << QStringList{"--help"} << 0 << "never on the\ncommand line";
        QTest::newRow("--turn without the user")
            << QStringList{"--invite", "--turn", "10.0.0.1:3478"} << 2 << "--turn necesita el usuario";
        QTest::newRow("--turn with a name, not a number")
            << QStringList{"--join", "--turn", "ana@turn.example.org"} << 2 << "--turn necesita el usuario";
        QTest::newRow("--turn without --invite") << QStringList{"--turn", "ana@10.0.0.1"} << 2 << "van con --invite";
        QTest::newRow("--turn-password-fd without --turn")
            << QStringList{"--invite", "--turn-password-fd", "3"} << 2 << "--turn-password-fd va con --turn";
        QTest::newRow("--turn-password-fd not a number")
            << QStringList{"--invite", "--turn", "ana@10.0.0.1", "--turn-password-fd", "clave"} << 2
            << "necesita un descriptor de archivo";
    }

    // Where ICE looks for addresses across the internet: the servers as the
    // module reads them (IPv6 in brackets, port 3478 unless given), the
    // relay's user (whose name may hold an @), where its password is read.
    void ajustesInternet_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<int>("descriptor");
        QTest::newRow("no server") << QStringList{"--invite"} << ""
                                   << ""
                                   << "" << 0;
        QTest::newRow("STUN, its port by default") << QStringList{"--join", "--stun", "10.0.0.1"} << "10.0.0.1:3478"
                                                   << ""
                                                   << "" << 0;
        QTest::newRow("STUN over IPv6") << QStringList{"--join", "--stun", "[fd00::1]:3479"} << "[fd00::1]:3479"
                                        << ""
                                        << "" << 0;
        QTest::newRow("TURN, its password on standard input")
            << QStringList{"--invite", "--turn", "ana@10.0.0.1:3478"} << ""
            << "10.0.0.1:3478"
            << "ana" << 0;
        QTest::newRow("TURN, a user with an @, the password on descriptor 3")
            << QStringList{"--invite", "--turn", "ana@casa.example@[fd00::1]", "--turn-password-fd", "3"} << ""
            << "[fd00::1]:3478"
            << "ana@casa.example" << 3;
    }

    void ajustesInternet()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, stun);
        QFETCH(QString, turn);
        QFETCH(QString, usuario);
        QFETCH(int, descriptor);
        const LineaOrdenes leida = leerLineaOrdenes(QStringList{QStringLiteral("serpientes")} + argumentos);
        if (const auto *salida = std::get_if<SalidaTemprana>(&leida))
            QFAIL(qPrintable(salida->texto));
        const EleccionEnlace &eleccion = std::get<EleccionEnlace>(leida);
        QVERIFY(esPorInternet(eleccion));
        QCOMPARE(eleccion.internet.servidorStun, stun);
        QCOMPARE(eleccion.internet.servidorTurn, turn);
        QCOMPARE(eleccion.internet.usuarioTurn, usuario);
        QVERIFY(eleccion.internet.claveTurn.isEmpty()); // never from the command line
        QCOMPARE(eleccion.descriptorClaveTurn, descriptor);
        for (const QString &servidor : {stun, turn}) {
            if (servidor.isEmpty())
                continue;
            const ServidorIce leido = leerServidorIce(servidor);
            QVERIFY2(!QHostAddress(leido.direccion).isNull(), qPrintable(leido.direccion));
        }
    }

    // The relay's password is the first line of its descriptor, and what
    // follows it (the codes, on standard input) stays there to be read; a
    // descriptor that ends before any line gives none, and the program
    // ends saying where it looked.
    void claveTurnAntesDeLosCodigos_data()
    {
        QTest::addColumn<QByteArray>("escrito");
        QTest::addColumn<bool>("hayClave");
        QTest::addColumn<QByteArray>("clave");
        QTest::addColumn<QByteArray>("queda");
        QTest::newRow("the password, then a code")
            << QByteArray("se cre@to\nABC123\n") << true << QByteArray("se cre@to") << QByteArray("ABC123\n");
        QTest::newRow("a line ended as on Windows")
            << QByteArray("secreto\r\nABC\n") << true << QByteArray("secreto") << QByteArray("ABC\n");
        QTest::newRow("a file without its last line break")
            << QByteArray("secreto") << true << QByteArray("secreto") << QByteArray();
        QTest::newRow("nothing at all") << QByteArray() << false << QByteArray() << QByteArray();
    }

    void claveTurnAntesDeLosCodigos()
    {
        QFETCH(QByteArray, escrito);
        QFETCH(bool, hayClave);
        QFETCH(QByteArray, clave);
        QFETCH(QByteArray, queda);
        int tubo[2];
        QCOMPARE(::pipe(tubo), 0);
        auto cerrar = qScopeGuard([&] { ::close(tubo[0]); });
        QCOMPARE(::write(tubo[1], escrito.constData(), size_t(escrito.size())), ssize_t(escrito.size()));
        ::close(tubo[1]);
        const std::optional<QByteArray> leida = leerClaveTurn(tubo[0], QStringLiteral("ana"), QStringLiteral("x"));
        QCOMPARE(leida.has_value(), hayClave);
        if (hayClave)
            QCOMPARE(*leida, clave);
        char resto[64];
        const ssize_t leidos = ::read(tubo[0], resto, sizeof resto);
        QCOMPARE(QByteArray(resto, int(std::max<ssize_t>(0, leidos))), queda);

        if (hayClave)
            return;
        EleccionEnlace eleccion = std::get<EleccionEnlace>(leerLineaOrdenes(
            {QStringLiteral("serpientes"), QStringLiteral("--invite"), QStringLiteral("--turn"),
             QStringLiteral("ana@10.0.0.1"), QStringLiteral("--turn-password-fd"), QString::number(tubo[0])}));
        const std::optional<SalidaTemprana> salida = pedirClaveTurn(eleccion);
        QVERIFY(salida);
        QCOMPARE(salida->codigo, 1);
        QVERIFY2(salida->texto.contains(QStringLiteral("contraseña del servidor de retransmisión (--turn) del "
                                                       "descriptor %1")
                                            .arg(tubo[0])),
                 qPrintable(salida->texto));
    }

    // --choose alone: the link is asked for in the dialog, not taken from
    // the command line; without it, nothing asks.
    void elegirEnElDialogo()
    {
        const LineaOrdenes conDialogo = leerLineaOrdenes({QStringLiteral("serpientes"), QStringLiteral("--choose")});
        QVERIFY(std::holds_alternative<EleccionEnDialogo>(conDialogo));
        const LineaOrdenes sinNada = leerLineaOrdenes({QStringLiteral("serpientes")});
        QVERIFY(std::holds_alternative<EleccionEnlace>(sinNada));
    }

    void salidaTemprana()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QString, texto);
        const LineaOrdenes leida = leerLineaOrdenes(QStringList{QStringLiteral("serpientes")} + argumentos);
        const auto *salida = std::get_if<SalidaTemprana>(&leida);
        QVERIFY2(salida, "the command line was taken");
        QCOMPARE(salida->codigo, codigo);
        QVERIFY2(salida->texto.contains(texto), qPrintable(salida->texto));
        if (codigo != 0) {
            QVERIFY2(salida->texto.startsWith(QStringLiteral("serpientes: ")), qPrintable(salida->texto));
            QVERIFY2(salida->texto.endsWith(QStringLiteral("\nVea serpientes --help.\n")), qPrintable(salida->texto));
        }
    }

    // The computer that --connect names: EQUIPO, EQUIPO:PUERTO, IPv6 bare
    // or in brackets; the port 5555 unless one is given.
    void destinos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("equipo");
        QTest::addColumn<int>("puerto");
        QTest::newRow("an address") << "127.0.0.1" << true << "127.0.0.1" << 5555;
        QTest::newRow("a name and a port") << "localhost:6000" << true << "localhost" << 6000;
        QTest::newRow("IPv6 with a port") << "[::1]:7000" << true << "::1" << 7000;
        QTest::newRow("IPv6 in brackets") << "[::1]" << true << "::1" << 5555;
        QTest::newRow("bare IPv6") << "::1" << true << "::1" << 5555;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("no port after the colon") << "salon:" << false << "" << 0;
        QTest::newRow("port 0") << "salon:0" << false << "" << 0;
        QTest::newRow("port too big") << "salon:65536" << false << "" << 0;
        QTest::newRow("unclosed bracket") << "[::1:7000" << false << "" << 0;
        QTest::newRow("garbage after the bracket") << "[::1]x" << false << "" << 0;
        QTest::newRow("a blank inside") << "mi pc" << false << "" << 0;
        QTest::newRow("colons that are no IPv6") << "a:b:c" << false << "" << 0;
    }

    void destinos()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(QString, equipo);
        QFETCH(int, puerto);
        const std::optional<Destino> destino = leerDestino(texto);
        QCOMPARE(destino.has_value(), valido);
        if (valido) {
            QCOMPARE(destino->equipo, equipo);
            QCOMPARE(int(destino->puerto), puerto);
        }
    }

    // The real program, given options that cannot go together: a clear
    // message on stderr and status 2, before any window or link.
    void opcionesQueNoVanJuntas_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("--listen and --connect") << QStringList{"--listen", "--connect", "pc"} << "se excluyen";
        QTest::newRow("--port and --listen") << QStringList{"--port", "/dev/ttyS0", "--listen"} << "elija uno";
        QTest::newRow("--port and --connect") << QStringList{"--connect", "pc", "--port", "/dev/ttyS0"} << "elija uno";
        QTest::newRow("--tcp-port alone") << QStringList{"--tcp-port", "6000"} << "--tcp-port va con";
        QTest::newRow("--tcp-port not a port") << QStringList{"--listen", "--tcp-port", "70000"} << "de 1 a 65535";
        QTest::newRow("--connect to nothing") << QStringList{"--connect", "pc:"} << "--connect necesita un equipo";
        QTest::newRow("an unknown option") << QStringList{"--lisen"} << "Unknown option";
        QTest::newRow("a device without --port") << QStringList{"/dev/ttyUSB0"} << "¿quería decir --port /dev/ttyUSB0?";
        QTest::newRow("an address without --connect")
            << QStringList{"127.0.0.1"} << "¿quería decir --connect 127.0.0.1?";
    }

    void opcionesQueNoVanJuntas()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensaje);
        QProcess programa;
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), argumentos);
        const Final final = alTerminar(programa);
        QCOMPARE(final.estado, QProcess::NormalExit);
        QCOMPARE(final.codigo, 2);
        QVERIFY2(final.errores.contains(mensaje), qPrintable(final.errores));
    }

    // The real program on a computer with no display: its status, what it
    // says (on stdout when the status is 0, on stderr otherwise), and what
    // it must not say. A wrong command line is told as such, not as the
    // missing display; Qt's own window-system options are no wrong ones.
    void sinPantalla_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QRegularExpression>("dice");
        QTest::addColumn<QStringList>("nuncaDice");
        const QString noHayPantalla = QStringLiteral("no hay pantalla gráfica");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QRegularExpression("--port <DEVICE>") << QStringList{};
        // The licence as GNU programs name it: help2man makes the manual
        // page's copyright section from it.
        QTest::newRow("--version names the licence")
            << QStringList{"--version"} << 0
            << QRegularExpression(
                   "^serpientes [0-9.]+\nCopyright \\(C\\) [0-9]+ the Serpientes y Escaleras "
                   "developers\nLicense GPLv3\\+: GNU GPL version 3 or later")
            << QStringList{};
        QTest::newRow("a plain start") << QStringList{"--port", "/dev/null"} << 1 << QRegularExpression(noHayPantalla)
                                       << QStringList{};
        QTest::newRow("an unknown option")
            << QStringList{"--puerto", "/dev/null"} << 2 << QRegularExpression("Unknown option 'puerto'")
            << QStringList{noHayPantalla};
        QTest::newRow("--port without its device")
            << QStringList{"--port"} << 2 << QRegularExpression("Missing value after '--port'")
            << QStringList{noHayPantalla};
        QTest::newRow("a device without --port")
            << QStringList{"/dev/ttyUSB0"} << 2 << QRegularExpression("¿quería decir --port /dev/ttyUSB0")
            << QStringList{noHayPantalla};
        QTest::newRow("Qt's window-system options")
            << QStringList{"-geometry", "+0+0", "-reverse", "--style=fusion", "--port", "/dev/null"} << 1
            << QRegularExpression(noHayPantalla) << QStringList{QStringLiteral("Unknown option")};
    }

    void sinPantalla()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QRegularExpression, dice);
        QFETCH(QStringList, nuncaDice);
        QProcess programa;
        arrancarSinPantalla(programa, QStringLiteral(SERPIENTES_EJECUTABLE), argumentos);
        const Final final = alTerminar(programa);
        const QString todo = final.salida + final.errores;
        // Qt's own end without a display: it aborts, after saying it could
        // not connect to one.
        QCOMPARE(final.estado, QProcess::NormalExit);
        QVERIFY2(!todo.contains(QStringLiteral("could not connect")), qPrintable(todo));
        QCOMPARE(final.codigo, codigo);
        const QString &donde = codigo == 0 ? final.salida : final.errores;
        QVERIFY2(dice.match(donde).hasMatch(), qPrintable(todo));
        for (const QString &texto : nuncaDice)
            QVERIFY2(!todo.contains(texto), qPrintable(todo));
    }
};

QTEST_GUILESS_MAIN(PruebaLineaOrdenes)
#include "tst_lineaordenes.moc"
