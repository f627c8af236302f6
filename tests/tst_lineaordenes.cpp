// SPDX-License-Identifier: GPL-3.0-or-later

// The command line, read as the program reads it: the link each choice
// makes, and the status and text of each way to end before a window opens
// (a word that belongs to no option names the option meant).

#include "inicio.h"
#include "intercambioterminal.h"
#include "lineaordenes.h"

#include <QHostAddress>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(EleccionEnlace::Via)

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
};

QTEST_GUILESS_MAIN(PruebaLineaOrdenes)
#include "tst_lineaordenes.moc"
