#include "ui/frmserpientes.h"

#include <QApplication>
#include <QCommandLineParser>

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

// No display: --help and --version still answer; anything else is told why
// no window can open.
int sinPantalla(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    nombrarAplicacion();
    QCommandLineParser opciones;
    const QCommandLineOption puerto = opcionPuerto();
    definirOpciones(opciones, puerto);
    // Window-system options such as -geometry are unknown here; ignore them.
    opciones.parse(QCoreApplication::arguments());
    if (opciones.isSet(QStringLiteral("help")))
        opciones.showHelp(0);
    if (opciones.isSet(QStringLiteral("version")))
        opciones.showVersion();
    std::fputs("serpientes: no graphical display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
               "Run it from a desktop session, over ssh -X, or under xvfb-run.\n",
               stderr);
    return 1;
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

    OpcionesVentana ajustes;
    ajustes.dispositivo = opciones.value(puerto);
    frmSerpientes ventana(ajustes);
    ventana.cargar();
    if (ventana.terminado())
        return ventana.codigoSalida();
    ventana.show();
    return aplicacion.exec();
}
