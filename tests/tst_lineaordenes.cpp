// SPDX-License-Identifier: GPL-3.0-or-later

// The command line, read as the program reads it: the link each choice
// makes, and the status and text of each way to end before a window opens
// (a word that belongs to no option names the option meant).

#include "inicio.h"
#include "lineaordenes.h"

#include <QTest>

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
