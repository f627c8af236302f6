// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/enlacered.h"
#include "ui/frmserpientes.h"
#include "ui/senales.h"
#include "ui/traduccion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const descripcion
    = "Serpientes y Escaleras: snakes and ladders for two players at two computers\n"
      "joined by a serial cable. Each computer runs this program; the two send each\n"
      "other nothing but die rolls, so both windows show the same game. Token 1 is\n"
      "the local player, token 2 the other one.\n"
      "\n"
      "A game: both players press \"Turno\"; the higher roll starts, a tie rolls\n"
      "again. Then take turns with \"Tirar Dado\" (Alt+T). Every game starts on\n"
      "square 97, so a 3 wins at once; a roll that overshoots 100 walks back; the\n"
      "die shows 1 and 6 half as often as the other faces.\n"
      "\n"
      "The cable: a null-modem cable or a USB serial adapter, such as /dev/ttyS0,\n"
      "/dev/ttyUSB0 or /dev/ttyACM0, at 9600 baud, 8 data bits, no parity, 1 stop\n"
      "bit, no flow control. Without --port the program uses /dev/ttyS0. Serial\n"
      "ports belong to the dialout group: sudo usermod -aG dialout $USER, then\n"
      "log in again.\n"
      "\n"
      "Two windows on one computer, joined by a virtual cable:\n"
      "  socat pty,raw,echo=0,link=/tmp/serpA pty,raw,echo=0,link=/tmp/serpB &\n"
      "  serpientes --port /tmp/serpA & serpientes --port /tmp/serpB\n"
      "\n"
      "Over a network (TCP port 5555 unless --tcp-port says otherwise): on one\n"
      "computer serpientes --listen, whose status bar shows this computer's\n"
      "addresses; on the other serpientes --connect 192.168.1.20 (or HOST:PORT,\n"
      "[IPv6]:PORT). Start them in either order: --connect tries again every\n"
      "second. The connection carries only die rolls and is not encrypted: play\n"
      "on a network you trust, and open the TCP port in the listening computer's\n"
      "firewall. A computer with only a serial cable joins through socat (see\n"
      "README.md).";

// The window system can be reached: a display is named, or Qt is told which
// platform to use. Without one, Qt would abort when the application starts.
bool hayPantalla(int argc, char *argv[])
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

// The options of the command line.
struct Opciones
{
    QCommandLineOption puerto{QStringLiteral("port"),
                              QStringLiteral("Play over DEVICE: a serial port such as /dev/ttyUSB0, "
                                             "or one end of a virtual cable."),
                              QStringLiteral("DEVICE")};
    QCommandLineOption escuchar{QStringLiteral("listen"),
                                QStringLiteral("Play over the network: wait for the other computer to connect.")};
    QCommandLineOption conectar{QStringLiteral("connect"),
                                QStringLiteral("Play over the network with the computer HOST (HOST:PORT, "
                                               "[IPv6]:PORT), which runs serpientes --listen."),
                                QStringLiteral("HOST")};
    QCommandLineOption puertoTcp{QStringLiteral("tcp-port"),
                                 QStringLiteral("The TCP port for --listen and --connect (default 5555)."),
                                 QStringLiteral("PORT")};
};

void definirOpciones(QCommandLineParser &opciones, const Opciones &definidas)
{
    opciones.setApplicationDescription(QString::fromUtf8(descripcion));
    opciones.addHelpOption();
    opciones.addVersionOption();
    opciones.addOptions({definidas.puerto, definidas.escuchar, definidas.conectar, definidas.puertoTcp});
}

// A wrong command line: says why, as the parser does, and ends with status 2.
[[noreturn]] void opcionesErroneas(const QString &por)
{
    std::fprintf(stderr, "serpientes: %s\nTry serpientes --help.\n", qPrintable(por));
    std::exit(2);
}

// Where the link's bytes travel, from the options: a serial device, or a
// network connection in either role.
void elegirEnlace(const QCommandLineParser &opciones, const Opciones &definidas, OpcionesVentana &ventana)
{
    const bool porPuerto = opciones.isSet(definidas.puerto);
    const bool escucha = opciones.isSet(definidas.escuchar);
    const bool conecta = opciones.isSet(definidas.conectar);
    if (escucha && conecta)
        opcionesErroneas(
            QStringLiteral("--listen and --connect exclude each other: one computer listens, "
                           "the other connects."));
    if (porPuerto && (escucha || conecta))
        opcionesErroneas(QStringLiteral("--port plays over a serial cable, %1 over the network: choose one.")
                             .arg(escucha ? QStringLiteral("--listen") : QStringLiteral("--connect")));
    quint16 puertoTcp = puertoTcpPorDefecto;
    if (opciones.isSet(definidas.puertoTcp)) {
        if (!escucha && !conecta)
            opcionesErroneas(QStringLiteral("--tcp-port goes with --listen or --connect."));
        bool esNumero = false;
        const uint numero = opciones.value(definidas.puertoTcp).toUInt(&esNumero);
        if (!esNumero || numero < 1 || numero > 65535)
            opcionesErroneas(QStringLiteral("--tcp-port needs a port number from 1 to 65535, not \"%1\".")
                                 .arg(opciones.value(definidas.puertoTcp)));
        puertoTcp = quint16(numero);
    }

    ventana.dispositivo = opciones.value(definidas.puerto);
    if (escucha) {
        ventana.transporte = [puertoTcp] { return TransporteTcp::escuchar(puertoTcp); };
    } else if (conecta) {
        const std::optional<Destino> destino = leerDestino(opciones.value(definidas.conectar), puertoTcp);
        if (!destino)
            opcionesErroneas(QStringLiteral("--connect needs a computer: HOST, HOST:PORT or [IPv6]:PORT, not \"%1\".")
                                 .arg(opciones.value(definidas.conectar)));
        ventana.transporte = [destino] { return TransporteTcp::conectar(*destino); };
    }
}

void nombrarAplicacion()
{
    QCoreApplication::setApplicationName(QStringLiteral("serpientes"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SERPIENTES_VERSION));
}

// The command line without the options that Qt's window system takes for
// itself (-geometry +0+0, -style fusion, -reverse, ...), which only a
// graphical application removes.
QStringList sinOpcionesDeQt(QStringList argumentos)
{
    static const QStringList conValor{"platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                      "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
                                      "display",     "geometry",           "title",         "name"};
    static const QStringList sinValor{"reverse", "widgetcount", "nograb", "dograb", "sync"};
    QStringList quedan;
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString &argumento = argumentos[i];
        if (i == 0 || !argumento.startsWith(QLatin1Char('-'))) {
            quedan << argumento;
            continue;
        }
        const int guiones = argumento.startsWith(QLatin1String("--")) ? 2 : 1;
        const QString nombre = argumento.mid(guiones).section(QLatin1Char('='), 0, 0);
        if (conValor.contains(nombre) && !argumento.contains(QLatin1Char('=')))
            ++i; // and its value
        else if (!conValor.contains(nombre) && !sinValor.contains(nombre))
            quedan << argumento;
    }
    return quedan;
}

// No display: --help and --version still answer, a bad option is told as
// such, and anything else is told why no window can open.
int sinPantalla(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    nombrarAplicacion();
    QCommandLineParser opciones;
    const Opciones definidas;
    definirOpciones(opciones, definidas);
    // Qt's own window-system options, such as -geometry, are no bad options.
    if (!opciones.parse(sinOpcionesDeQt(QCoreApplication::arguments())))
        opcionesErroneas(opciones.errorText());
    if (opciones.isSet(QStringLiteral("help")))
        opciones.showHelp(0);
    if (opciones.isSet(QStringLiteral("version")))
        opciones.showVersion();
    OpcionesVentana comprobadas; // options that exclude each other are told as such first
    elegirEnlace(opciones, definidas, comprobadas);
    std::fputs(
        "serpientes: no graphical display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
        "Run it from a desktop session, over ssh -X, or under xvfb-run.\n",
        stderr);
    return 1;
}

// What the desktop shows of the game: its icon, the name of its desktop
// entry (by which Wayland desktops match the window to the entry), and Qt's
// own texts, such as the message boxes' buttons, in Spanish.
void presentarAplicacion(QApplication &aplicacion)
{
    QIcon icono;
    for (const int lado : {32, 64, 128})
        icono.addFile(QStringLiteral(":/icono/serpientes-%1.png").arg(lado), QSize(lado, lado));
    QApplication::setWindowIcon(icono);
    QGuiApplication::setDesktopFileName(QStringLiteral(SERPIENTES_ID));
    traducirTextosDeQt(aplicacion);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hayPantalla(argc, argv))
        return sinPantalla(argc, argv);

    QApplication aplicacion(argc, argv);
    nombrarAplicacion();

    QCommandLineParser opciones;
    const Opciones definidas;
    definirOpciones(opciones, definidas);
    if (!opciones.parse(QCoreApplication::arguments()))
        opcionesErroneas(opciones.errorText());
    if (opciones.isSet(QStringLiteral("help")))
        opciones.showHelp(0);
    if (opciones.isSet(QStringLiteral("version")))
        opciones.showVersion();
    presentarAplicacion(aplicacion);

    OpcionesVentana ajustes;
    elegirEnlace(opciones, definidas, ajustes);
    frmSerpientes ventana(ajustes);
    // A signal to end closes the window without asking: the port is
    // released when the window goes, at the end of main. The exit status
    // tells the signal (128 + its number), unless an error was being
    // reported: that stays a failure.
    int codigoSenal = 0;
    AvisoDeSenales senales([&](int senal) {
        codigoSenal = 128 + senal;
        ventana.cerrarSinPreguntar();
    });
    ventana.cargar();
    if (ventana.terminado())
        return codigoSenal && ventana.codigoSalida() == 0 ? codigoSenal : ventana.codigoSalida();
    ventana.show();
    const int codigo = aplicacion.exec();
    return codigoSenal && codigo == 0 ? codigoSenal : codigo;
}
