// SPDX-License-Identifier: GPL-3.0-or-later

// Link faults, on real pseudo-terminals: the other end of the cable gone
// mid-game, and a device that cannot serve at the start (held by another
// program, missing, not a serial port). Each ends the program with a message
// that names the device and says what to do, never with a hang or a busy
// loop; the real executable is checked too. Then what a faulty line brings
// while token 2 walks, and a window that does no work while it waits.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "apoyo/programa.h"
#include "link/bloqueo.h"
#include "link/transporte.h"
#include "ui/mensajes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// CPU time this process has used, user and system, in seconds.
double cpuPropio()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec)
        + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The program has opened the device and finished setting it up: the line is
// the game's 9600 baud, and the program went back to its event loop after
// that. Having the device open is not enough: the far end closed before the
// opening is over makes the opening fail.
bool yaAbrio(qint64 pid, const Pseudoterminal &pty)
{
    return tieneAbierto(pid, pty.dispositivo()) && pty.linea().baudiosSalida == 9600 && esperaEventos(pid);
}

enum class Momento { Decidiendo, Esperando, Caminando };

} // namespace

Q_DECLARE_METATYPE(Momento)

class PruebaFallosEnlace : public QObject
{
    Q_OBJECT

private slots:
    // The cable is pulled out: the window reports the lost link, naming the
    // device, and the program ends with status 1, whatever it was doing.
    void elOtroExtremoDesaparece_data()
    {
        QTest::addColumn<Momento>("momento");
        QTest::newRow("deciding who starts") << Momento::Decidiendo;
        QTest::newRow("waiting for the player") << Momento::Esperando;
        QTest::newRow("token 1 walking") << Momento::Caminando;
    }

    void elOtroExtremoDesaparece()
    {
        QFETCH(Momento, momento);
        auto pty = std::make_unique<Pseudoterminal>();
        const QString dispositivo = pty->dispositivo();
        Lado lado(dispositivo);
        frmSerpientes &w = *lado.w;
        if (momento != Momento::Decidiendo)
            QVERIFY(decidirQuienEmpieza(lado, *pty, true));
        if (momento == Momento::Caminando) {
            w.cmdTirar1->click();
            QVERIFY(w.Timer1.Enabled());
        }

        RespondedorCajas jugador({QMessageBox::Ok});
        pty.reset();
        QVERIFY(QTest::qWaitFor([&] { return lado.codigoFin != -1; }));

        QCOMPARE(lado.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 1);
        const CajaVista caja = jugador.vistas[0];
        QCOMPARE(caja.icono, QMessageBox::Critical);
        QCOMPARE(caja.titulo, QStringLiteral("Serpientes y Escaleras"));
        QVERIFY2(
            caja.texto.contains(QStringLiteral("Se perdió la conexión con el otro equipo por el puerto serie:\n  %1\n")
                                    .arg(dispositivo)),
            qPrintable(caja.texto));
        // What may have happened: a serial line tells nothing more.
        QVERIFY(caja.texto.contains(QStringLiteral(
            "Puede que el otro programa se haya cerrado, o que el cable o el adaptador se hayan soltado.")));
        QVERIFY(caja.texto.contains(QStringLiteral("Compruebe el cable o el adaptador")));
        QVERIFY(caja.texto.contains(QStringLiteral("vuelva a abrir el juego en los dos equipos")));
        QVERIFY(caja.texto.contains(QStringLiteral("(el dispositivo desapareció o dejó de responder)")));
        QVERIFY(!caja.texto.contains(QStringLiteral("Error en tiempo de ejecución")));
        QVERIFY(!w.Comm1.PortOpen());
        QVERIFY(!w.Timer1.Enabled() && !w.Timer2.Enabled());

        // Ended: the dead line raises nothing more, and nothing more runs,
        // not even a tick of a timer forced on. A hung-up line still watched
        // would stay readable and wake every pass of the event loop: a few
        // passes, no sleeping, show it.
        const Entero16 casilla = w.posFicha1;
        for (int pasada = 0; pasada < 10; ++pasada)
            QCoreApplication::processEvents();
        w.Timer1.setEnabled(true);
        w.Timer1.disparar();
        QCOMPARE(jugador.vistas.size(), 1);
        QCOMPARE(w.posFicha1, casilla);
    }

    // A message box is open; a roll arrives, and then the cable goes. After
    // OK the roll's receive event, which waited behind the box, finds the
    // link gone: that is the lost link, reported as such, not a port that
    // is merely not open.
    void unaTiradaEsperaYElCableSeVa()
    {
        auto pty = std::make_unique<Pseudoterminal>();
        const QString dispositivo = pty->dispositivo();
        Lado lado(dispositivo);
        frmSerpientes &w = *lado.w;
        QSignalSpy eventos(&w.Comm1, &EnlaceSerie::OnComm);
        QSignalSpy fallos(&w.Comm1, &EnlaceSerie::falloEnlace);
        RespondedorCajas jugador({QMessageBox::Ok, QMessageBox::Ok});
        bool ocurrio = false;
        jugador.mientrasAbierta = [&](const CajaVista &caja) {
            if (caja.titulo != QLatin1String("ACERCA DE..."))
                return;
            pty->escribir(" 4");
            const bool llego = QTest::qWaitFor([&] { return eventos.count() == 1; });
            pty.reset();
            ocurrio = llego && QTest::qWaitFor([&] { return fallos.count() == 1; });
        };
        w.mnu_Ayuda_Acercade->trigger();
        QVERIFY(ocurrio);
        QVERIFY(QTest::qWaitFor([&] { return lado.codigoFin != -1; }));

        QCOMPARE(lado.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 2);
        const CajaVista caja = jugador.vistas[1];
        QCOMPARE(caja.icono, QMessageBox::Critical);
        QVERIFY2(caja.texto.startsWith(
                     QStringLiteral("Se perdió la conexión con el otro equipo por el puerto serie:\n  %1\n")
                         .arg(dispositivo)),
                 qPrintable(caja.texto));
        QVERIFY2(!caja.texto.contains(QStringLiteral("El puerto no está abierto")), qPrintable(caja.texto));
    }

    // A signal to end the program (the session ends, kill, Ctrl+C) ends it
    // as closing the window does: the port is released and its lock file
    // removed, so that the next start, by anyone, opens the port.
    void unaSenalLiberaElPuerto_data()
    {
        QTest::addColumn<int>("senal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void unaSenalLiberaElPuerto()
    {
        QFETCH(int, senal);
        Pseudoterminal pty;
        ::fcntl(pty.maestro(), F_SETFD, FD_CLOEXEC);
        const QString dispositivo = pty.dispositivo();
        const QString bloqueo = archivoDeBloqueo(dispositivo);
        QVERIFY(!bloqueo.isEmpty());

        QProcess programa;
        auto alFinal = qScopeGuard([&] {
            programa.kill();
            programa.waitForFinished(2000);
        });
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), dispositivo});
        QVERIFY(programa.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return yaAbrio(programa.processId(), pty); }, 10000));
        QVERIFY2(QFile::exists(bloqueo), qPrintable(bloqueo));

        ::kill(pid_t(programa.processId()), senal);
        QVERIFY(programa.waitForFinished(5000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 128 + senal);
        QVERIFY2(!QFile::exists(bloqueo), qPrintable(bloqueo));

        QProcess otraVez;
        auto alFinalOtraVez = qScopeGuard([&] {
            otraVez.terminate(); // which releases the port too
            if (!otraVez.waitForFinished(2000))
                otraVez.kill();
        });
        // The line at another speed than the game's, so that the second
        // program's own setting of it shows.
        termios linea{};
        QCOMPARE(::tcgetattr(pty.maestro(), &linea), 0);
        QCOMPARE(::cfsetspeed(&linea, B38400), 0);
        QCOMPARE(::tcsetattr(pty.maestro(), TCSANOW, &linea), 0);
        arrancar(otraVez, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), dispositivo});
        QVERIFY(otraVez.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return yaAbrio(otraVez.processId(), pty); }, 10000));
        QCOMPARE(otraVez.state(), QProcess::Running);
        const QString dicho = QString::fromUtf8(otraVez.readAllStandardError());
        QVERIFY2(!dicho.contains(QStringLiteral("No se pudo abrir")), qPrintable(dicho));
    }

    // A device that cannot be the cable: the set-up reports it, naming the
    // device, why, and how to choose another; the program ends with status 1
    // before any game starts.
    void dispositivoInservible_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("porQue");
        QTest::addColumn<QString>("razon"); // the detail in brackets, where the game words it
        QTest::newRow("held by another program") << "ocupado"
                                                 << "otro programa lo está usando"
                                                 << "";
        QTest::newRow("does not exist") << "inexistente"
                                        << "el dispositivo no existe"
                                        << "";
        QTest::newRow("a regular file") << "fichero"
                                        << "no es un puerto serie"
                                        << "es un archivo, no un dispositivo";
        QTest::newRow("a directory") << "directorio"
                                     << "no es un puerto serie"
                                     << "es una carpeta";
        QTest::newRow("a named pipe") << "fifo"
                                      << "no es un puerto serie"
                                      << "es una tubería con nombre (FIFO), no un dispositivo";
    }

    void dispositivoInservible()
    {
        QFETCH(QString, caso);
        QFETCH(QString, porQue);
        QFETCH(QString, razon);
        Pseudoterminal pty;
        QSerialPort otroPrograma(pty.dispositivo());
        QTemporaryFile fichero;
        QTemporaryDir directorio;
        QString dispositivo;
        if (caso == QLatin1String("ocupado")) {
            QVERIFY(otroPrograma.open(QIODevice::ReadWrite)); // it takes the device's lock file
            dispositivo = pty.dispositivo();
        } else if (caso == QLatin1String("inexistente")) {
            dispositivo = QStringLiteral("/dev/no-such-serial-port");
        } else if (caso == QLatin1String("fichero")) {
            QVERIFY(fichero.open());
            dispositivo = fichero.fileName();
        } else if (caso == QLatin1String("fifo")) {
            QVERIFY(directorio.isValid());
            dispositivo = directorio.filePath(QStringLiteral("tuberia"));
            QCOMPARE(::mkfifo(QFile::encodeName(dispositivo).constData(), 0600), 0);
        } else {
            QVERIFY(directorio.isValid());
            dispositivo = directorio.path();
        }

        RespondedorCajas jugador({QMessageBox::Ok});
        Lado lado(dispositivo);

        QCOMPARE(lado.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 1);
        const CajaVista caja = jugador.vistas[0];
        QCOMPARE(caja.icono, QMessageBox::Critical);
        QVERIFY2(caja.texto.startsWith(QStringLiteral("No se pudo abrir el puerto serie: %1 (").arg(porQue)),
                 qPrintable(caja.texto));
        // The device on a line of its own, which the box never breaks.
        QVERIFY2(caja.texto.contains(QStringLiteral(").\n  %1\n").arg(dispositivo)), qPrintable(caja.texto));
        if (!razon.isEmpty())
            QVERIFY2(caja.texto.contains(QStringLiteral("(%1)").arg(razon)), qPrintable(caja.texto));
        QVERIFY(caja.texto.contains(QStringLiteral(
            "Indique el puerto del cable con --port, por ejemplo:\n  serpientes --port /dev/ttyUSB0\n")));
        QVERIFY(caja.texto.endsWith(QStringLiteral("La partida no puede empezar.")));
        QVERIFY(!lado->Comm1.PortOpen());
        QVERIFY(!lado->Timer1.Enabled() && !lado->Timer2.Enabled());
        // The other program still has its device.
        if (caso == QLatin1String("ocupado"))
            QVERIFY(otroPrograma.isOpen());
    }

    // The reason in Spanish for each way a port fails to open, with the
    // system's own text kept in brackets for a bug report, and the dialout
    // advice only where a permission may be missing.
    void razonDelPuertoEnEspanol_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("porQue");
        QTest::addColumn<bool>("consejoDialout");
        QTest::newRow("missing") << int(QSerialPort::DeviceNotFoundError) << "No such file or directory"
                                 << "el dispositivo no existe" << false;
        QTest::newRow("no permission") << int(QSerialPort::PermissionError) << "Permission denied"
                                       << "no tiene permiso para usarlo" << true;
        QTest::newRow("busy") << int(QSerialPort::PermissionError) << "Device or resource busy"
                              << "otro programa lo está usando" << false;
        QTest::newRow("locked") << int(QSerialPort::PermissionError) << "Permission error while locking the device"
                                << "otro programa lo está usando" << false;
        QTest::newRow("permission, unknown words")
            << int(QSerialPort::PermissionError) << "Permiso denegado"
            << "no tiene permiso para usarlo, o otro programa lo está usando" << true;
        QTest::newRow("not a serial port")
            << int(QSerialPort::UnsupportedOperationError) << "Inappropriate ioctl for device"
            << "no es un puerto serie" << false;
        QTest::newRow("already open") << int(QSerialPort::OpenError) << "Device is already open"
                                      << "ya está abierto" << false;
        QTest::newRow("anything else") << int(QSerialPort::UnknownError) << "Input/output error"
                                       << "el sistema no permitió abrirlo" << false;
    }

    void razonDelPuertoEnEspanol()
    {
        QFETCH(int, codigo);
        QFETCH(QString, sistema);
        QFETCH(QString, porQue);
        QFETCH(bool, consejoDialout);
        const QString texto = mensajeErrorPuerto(QStringLiteral("/dev/ttyUSB0"), QSerialPort::SerialPortError(codigo),
                                                 sistema, {QStringLiteral("/dev/ttyS0")});
        QVERIFY2(
            texto.startsWith(
                QStringLiteral("No se pudo abrir el puerto serie: %1 (%2).\n  /dev/ttyUSB0\n").arg(porQue, sistema)),
            qPrintable(texto));
        QCOMPARE(texto.contains(QStringLiteral("grupo dialout")), consejoDialout);
        QCOMPARE(texto.contains(QStringLiteral("\n  sudo usermod -aG dialout $USER\n")), consejoDialout);
        QVERIFY(texto.contains(QStringLiteral("Puertos serie de este equipo:\n  /dev/ttyS0\n")));
    }

    // A network link that could not be set up is told in one sentence, the
    // same in the error box and in the start dialog; the box adds what to
    // type and that the game cannot start, the dialog its own short advice
    // (no command lines: there the player chooses again).
    void unFalloDeRedSeCuentaIgualEnLaCajaYEnElDialogo_data()
    {
        QTest::addColumn<int>("causa");
        QTest::addColumn<QString>("que");
        QTest::addColumn<QString>("consejoCaja");
        QTest::addColumn<QString>("consejoDialogo");
        QTest::newRow("unknown name")
            << int(ErrorRed::Causa::NombreDesconocido)
            << "No se encontró el equipo salon: ningún equipo de la red tiene ese nombre (Host not found)."
            << "Compruebe el nombre, o escriba la dirección que muestra la barra de estado del otro equipo, por "
               "ejemplo:\n  serpientes --connect 192.168.1.20\n"
            << " Compruebe el nombre, o escriba la dirección que muestra el otro equipo.";
        QTest::newRow("no name server")
            << int(ErrorRed::Causa::NombreSinRespuesta)
            << "No se pudo buscar el equipo salon: el servidor de nombres no contestó (Host not found)."
            << "Compruebe la conexión de este equipo a la red y vuelva a intentarlo, o escriba la dirección que "
               "muestra la barra de estado del otro equipo, por ejemplo:\n  serpientes --connect 192.168.1.20\n"
            << " Compruebe la red, o escriba la dirección que muestra el otro equipo.";
        QTest::newRow("port in use")
            << int(ErrorRed::Causa::PuertoOcupado)
            << "No se puede esperar al otro equipo en el puerto salon: otro programa lo está usando (Host not found)."
            << "Cierre ese programa, o elija otro puerto en los dos equipos con --tcp-port, por ejemplo, en este:\n"
               "  serpientes --listen --tcp-port 5556\ny en el otro:\n  serpientes --connect DIRECCIÓN --tcp-port "
               "5556\n"
            << " Elija otro puerto TCP, el mismo en los dos equipos.";
        QTest::newRow("port not allowed")
            << int(ErrorRed::Causa::SinPermiso)
            << "No se puede esperar al otro equipo en el puerto salon: el sistema no se lo permite a este usuario "
               "(Host not found)."
            << "Los puertos por debajo de 1024 son del sistema: elija otro en los dos equipos con --tcp-port, por "
               "ejemplo el 5555.\n"
            << " Elija un puerto TCP de 1024 en adelante, como el 5555, el mismo en los dos equipos.";
        QTest::newRow("anything else") << int(ErrorRed::Causa::Otra)
                                       << "No se pudo preparar la conexión de red salon: Host not found."
                                       << ""
                                       << "";
    }

    void unFalloDeRedSeCuentaIgualEnLaCajaYEnElDialogo()
    {
        QFETCH(int, causa);
        QFETCH(QString, que);
        QFETCH(QString, consejoCaja);
        QFETCH(QString, consejoDialogo);
        const InformeDeFallo informe = informeDeFallo(
            ErrorRed(ErrorRed::Causa(causa), QStringLiteral("salon"), QStringLiteral("Host not found")));
        QCOMPARE(informe.caja,
                 que + QStringLiteral("\n\n") + consejoCaja + QStringLiteral("La partida no puede empezar."));
        QCOMPARE(informe.razon, que + consejoDialogo);
        QVERIFY(informe.vuelveAlDialogo);
    }

    // Only a failure of the link takes a window back to the start dialog;
    // there a lost link reads as the box's first paragraph, on one line.
    void soloUnFalloDelEnlaceVuelveAlDialogo()
    {
        const InformeDeFallo perdido = informeDeFallo(ErrorEnlacePerdido(QStringLiteral("/dev/ttyUSB0"), false));
        QVERIFY(perdido.vuelveAlDialogo);
        QCOMPARE(perdido.razon,
                 QStringLiteral("Se perdió la conexión con el otro equipo por el puerto serie: "
                                "/dev/ttyUSB0 (el dispositivo desapareció o dejó de responder)."));
        QVERIFY(
            perdido.caja.startsWith(QStringLiteral("Se perdió la conexión con el otro equipo por el puerto "
                                                   "serie:\n  /dev/ttyUSB0\n(el dispositivo")));
        const InformeDeFallo otro = informeDeFallo(ErrorEjecucion("Desbordamiento en MoverFicha2"));
        QVERIFY(!otro.vuelveAlDialogo);
        QCOMPARE(otro.caja,
                 QStringLiteral("Error en tiempo de ejecución: Desbordamiento en MoverFicha2\n\nEl juego se cerrará."));
    }

    // An error box keeps each command and each path whole on a line of its
    // own, however narrow the box: laid out as the box lays out its text,
    // the running text wraps and the command lines do not. Nothing of the
    // text is lost on the way.
    void lasOrdenesNoSeParten()
    {
        const QString texto = mensajeErrorPuerto(
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0"), QSerialPort::PermissionError,
            QStringLiteral("Permission denied"), {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB1")});
        QTextDocument documento;
        documento.setHtml(htmlDeMensaje(texto));
        documento.setTextWidth(120);
        QVERIFY(documento.size().height() > 0); // laid out
        QStringList ordenes;
        bool algunaLineaPartida = false;
        for (QTextBlock bloque = documento.begin(); bloque.isValid(); bloque = bloque.next()) {
            const QString linea = bloque.text();
            if (texto.contains(QStringLiteral("\n  ") + linea + QLatin1Char('\n'))) {
                ordenes << linea;
                QVERIFY2(bloque.layout()->lineCount() == 1, qPrintable(linea));
            } else {
                algunaLineaPartida = algunaLineaPartida || bloque.layout()->lineCount() > 1;
            }
        }
        QVERIFY(algunaLineaPartida); // the width is narrow enough to break running text
        QCOMPARE(ordenes,
                 (QStringList{QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0"),
                              QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB1"),
                              QStringLiteral("serpientes --port /dev/ttyUSB0"),
                              QStringLiteral("sudo usermod -aG dialout $USER")}));
        // Line by line; a blank line is shown as a blank.
        QStringList mostradas = documento.toPlainText().split(QLatin1Char('\n'));
        QStringList escritas = texto.split(QLatin1Char('\n'));
        for (QStringList *lineas : {&mostradas, &escritas})
            for (QString &linea : *lineas)
                linea = linea.trimmed();
        QCOMPARE(mostradas, escritas);
    }

    // The real program: it prints the message on stderr at once and then
    // waits, without using the processor, at the modal box for a player to
    // read and close it. With no player at all (Qt's offscreen platform)
    // nobody closes it: the test ends the process itself.
    void elProgramaInformaYEspera_data()
    {
        QTest::addColumn<bool>("cortarCable");
        QTest::addColumn<QString>("mensaje"); // a pattern, %1 the device
        QTest::addColumn<QString>("queHacer");
        QTest::newRow("the device does not exist")
            << false << "No se pudo abrir el puerto serie: el dispositivo no existe \\(.+\\)\\.\n  %1\n"
            << "Indique el puerto del cable con --port";
        QTest::newRow("the cable is pulled out")
            << true << "Se perdió la conexión con el otro equipo por el puerto serie:\n  %1\n"
            << "Compruebe el cable o el adaptador";
    }

    void elProgramaInformaYEspera()
    {
        QFETCH(bool, cortarCable);
        QFETCH(QString, mensaje);
        QFETCH(QString, queHacer);
        auto pty = std::make_unique<Pseudoterminal>();
        // The program must not inherit the far end: closing it here is
        // pulling the cable out.
        ::fcntl(pty->maestro(), F_SETFD, FD_CLOEXEC);
        const QString dispositivo = cortarCable ? pty->dispositivo() : QStringLiteral("/nonexistent");

        QProcess programa;
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), dispositivo});
        QVERIFY(programa.waitForStarted(5000));
        if (cortarCable) {
            QVERIFY(QTest::qWaitFor([&] { return yaAbrio(programa.processId(), *pty); }, 10000));
            pty.reset();
        }

        QString texto;
        const bool dicho = QTest::qWaitFor(
            [&] {
                texto += QString::fromUtf8(programa.readAllStandardError());
                return texto.contains(queHacer) && texto.endsWith(QLatin1Char('\n'));
            },
            10000);
        QVERIFY2(dicho, qPrintable(texto));
        QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("(^|\n)serpientes: "))), qPrintable(texto));
        QVERIFY2(texto.contains(QRegularExpression(mensaje.arg(QRegularExpression::escape(dispositivo)))),
                 qPrintable(texto));

        // Waiting at the box: alive, and idle.
        const double antes = cpuDe(programa.processId());
        QTest::qWait(1000);
        QCOMPARE(programa.state(), QProcess::Running);
        QVERIFY2(cpuDe(programa.processId()) - antes < 0.3,
                 qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(cpuDe(programa.processId()) - antes)));
        programa.kill();
        QVERIFY(programa.waitForFinished(5000));
    }

    // While token 2 walks, the line brings something more. Text that is not
    // a roll (a fault) leaves the walk alone; a roll ends that walk at once,
    // landing included, and walks again; neither ever takes the token off
    // the board, however often it comes.
    void loQueTraeLaLineaDuranteUnaCaminata_data()
    {
        QTest::addColumn<QByteArray>("llega");
        QTest::addColumn<QString>("muestra"); // in lblRecibe
        QTest::addColumn<bool>("esTirada");
        QTest::addColumn<int>("ticksEntreMedias");
        QTest::addColumn<int>("veces");
        QTest::newRow("not a number") << QByteArray("x") << "x" << false << 1 << 1;
        QTest::newRow("nothing but blanks") << QByteArray("  ") << "" << false << 1 << 1;
        QTest::newRow("zero") << QByteArray(" 0") << " 0" << false << 2 << 1;
        QTest::newRow("a number too big") << QByteArray("99999") << "99999" << false << 1 << 1;
        QTest::newRow("garbage at every step") << QByteArray("#") << "#" << false << 1 << 60;
        QTest::newRow("a roll at every step") << QByteArray(" 6") << " 6" << true << 1 << 120;
        QTest::newRow("a roll on every way back") << QByteArray(" 6") << " 6" << true << 4 << 40;
    }

    void loQueTraeLaLineaDuranteUnaCaminata()
    {
        QFETCH(QByteArray, llega);
        QFETCH(QString, muestra);
        QFETCH(bool, esTirada);
        QFETCH(int, ticksEntreMedias);
        QFETCH(int, veces);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        RespondedorCajas jugador(QList<QMessageBox::StandardButton>(2 * veces, QMessageBox::Ok));
        const auto recibir = [&](const QByteArray &bytes) { return ::recibir(lado, pty, bytes); };
        // In play, the other side to roll: 97 and a 6 is 98, 99, 100, 99, 98, 97.
        QVERIFY(decidirQuienEmpieza(lado, pty, false));
        QVERIFY(recibir(" 6"));
        QVERIFY(w.Timer2.Enabled());

        for (int vez = 0; vez < veces; ++vez) {
            for (int tick = 0; tick < ticksEntreMedias; ++tick)
                w.Timer2.disparar();
            if (!w.Timer2.Enabled())
                break;
            const Entero16 casilla = w.posFicha2;
            const Entero16 pasos = w.dadoFicha2;
            QVERIFY(recibir(llega));
            QCOMPARE(w.lblRecibe->text(), muestra);
            if (!esTirada) {
                QCOMPARE(w.posFicha2, casilla);
                QCOMPARE(w.dadoFicha2, pasos);
            }
        }
        if (!esTirada)
            QCOMPARE(w.dadoFicha2, Entero16(6));
        for (int tick = 0; tick < 100 && w.Timer2.Enabled(); ++tick)
            w.Timer2.disparar();

        QCOMPARE(lado.codigoFin, -1);
        QVERIFY(!w.Timer2.Enabled());
        QVERIFY(w.posFicha2 >= 1 && w.posFicha2 <= 100);
        QCOMPARE(w.direccion, Entero16(1));
        if (!esTirada) {
            QCOMPARE(w.posFicha2, Entero16(97));
            QVERIFY(w.cmdTirar1->isEnabled() && w.cmdTirar1->Visible());
        }
        for (const CajaVista &caja : jugador.vistas)
            QVERIFY2(caja.icono != QMessageBox::Critical, qPrintable(caja.texto));
    }

    // With no walk under way and nothing arriving, the window does no work:
    // over well more than two timer intervals, on the real clock, no timer
    // of its own fires, no handler runs and the process stays idle.
    void sinNadaQueHacerNoTrabaja_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("after the set-up") << "inicio";
        QTest::newRow("waiting for the player") << "decidido";
        QTest::newRow("after token 1 walked") << "ficha1";
        QTest::newRow("after token 2 walked") << "ficha2";
    }

    void sinNadaQueHacerNoTrabaja()
    {
        QFETCH(QString, caso);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo(), 1, /*relojManual=*/false);
        frmSerpientes &w = *lado.w;
        w.show();
        // Who starts: this side, but for token 2's walk the other side.
        if (caso != QLatin1String("inicio"))
            QVERIFY(decidirQuienEmpieza(lado, pty, caso != QLatin1String("ficha2")));
        if (caso == QLatin1String("ficha1")) {
            // A walk of one step on the real clock, as in a game.
            QVERIFY(tirar(lado, pty, w.cmdTirar1, 1));
            QVERIFY(QTest::qWaitFor([&] { return !w.Timer1.Enabled(); }, 5000));
            QCOMPARE(w.posFicha1, Entero16(98));
        } else if (caso == QLatin1String("ficha2")) {
            QVERIFY(recibir(lado, pty, " 1"));
            QVERIFY(w.Timer2.Enabled());
            QVERIFY(QTest::qWaitFor([&] { return !w.Timer2.Enabled(); }, 5000));
            QCOMPARE(w.posFicha2, Entero16(98));
        }
        // Every roll this side sent has gone out and its send-complete event
        // has run (the plays wait for it); nothing waits to be read.
        QCOMPARE(w.Comm1.puertoSerie().bytesToWrite(), qint64(0));
        QVERIFY(todoLeido(lado));
        QCOMPARE(pty.leer(), QByteArray());

        ContadorTimers contador;
        QSignalSpy ticks1(&w.Timer1, &Temporizador::Timer);
        QSignalSpy ticks2(&w.Timer2, &Temporizador::Timer);
        QSignalSpy eventosEnlace(&w.Comm1, &EnlaceSerie::OnComm);
        const double cpuAntes = cpuPropio();
        QTest::qWait(1200);
        const double cpu = cpuPropio() - cpuAntes;

        QCOMPARE(ticks1.count(), 0);
        QCOMPARE(ticks2.count(), 0);
        QCOMPARE(eventosEnlace.count(), 0);
        QVERIFY2(contador.vistos.isEmpty(), qPrintable(contador.vistos.join(QStringLiteral(", "))));
        QVERIFY2(cpu < 0.3, qPrintable(QStringLiteral("%1 s of CPU while waiting 1.2 s").arg(cpu)));
        QCOMPARE(lado.codigoFin, -1);
    }

private:
    // Timer events delivered to any object of the application, by the
    // class of the object.
    struct ContadorTimers : QObject
    {
        ContadorTimers() { qApp->installEventFilter(this); }
        ~ContadorTimers() override { qApp->removeEventFilter(this); }

        bool eventFilter(QObject *objeto, QEvent *evento) override
        {
            if (evento->type() == QEvent::Timer)
                vistos << QString::fromLatin1(objeto->metaObject()->className());
            return false;
        }

        QStringList vistos;
    };
};

QTEST_MAIN(PruebaFallosEnlace)
#include "tst_fallos_enlace.moc"
