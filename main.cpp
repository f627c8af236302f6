#include "ui/frmserpientes.h"
#include "ui/traduccion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

const char *const descripcion =
    "Serpientes y Escaleras: snakes and ladders for two players at two computers\n"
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
    "Over a network, bridge a virtual port to TCP with socat on each computer\n"
    "(see README.md).";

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

QCommandLineOption opcionPuerto()
{
    return QCommandLineOption(QStringLiteral("port"),
                              QStringLiteral("Play over DEVICE: a serial port such as /dev/ttyUSB0, "
                                             "or one end of a virtual cable."),
                              QStringLiteral("DEVICE"));
}

void definirOpciones(QCommandLineParser &opciones, const QCommandLineOption &puerto)
{
    opciones.setApplicationDescription(QString::fromUtf8(descripcion));
    opciones.addHelpOption();
    opciones.addVersionOption();
    opciones.addOption(puerto);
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
    static const QStringList conValor{"platform", "platformpluginpath", "platformtheme", "plugin",
                                      "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                      "style", "stylesheet", "display", "geometry", "title", "name"};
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
    const QCommandLineOption puerto = opcionPuerto();
    definirOpciones(opciones, puerto);
    if (!opciones.parse(sinOpcionesDeQt(QCoreApplication::arguments()))) {
        std::fprintf(stderr, "serpientes: %s\nTry 'serpientes --help' for the options.\n",
                     qPrintable(opciones.errorText()));
        return 1;
    }
    if (opciones.isSet(QStringLiteral("help")))
        opciones.showHelp(0);
    if (opciones.isSet(QStringLiteral("version")))
        opciones.showVersion();
    std::fputs("serpientes: no graphical display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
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
    const QCommandLineOption puerto = opcionPuerto();
    definirOpciones(opciones, puerto);
    opciones.process(aplicacion);
    presentarAplicacion(aplicacion);

    OpcionesVentana ajustes;
    ajustes.dispositivo = opciones.value(puerto);
    frmSerpientes ventana(ajustes);
    ventana.cargar();
    if (ventana.terminado())
        return ventana.codigoSalida();
    ventana.show();
    return aplicacion.exec();
}
