#include "ui/frmserpientes.h"

#include <QApplication>
#include <QCommandLineParser>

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("serpientes"));
    QApplication::setApplicationVersion(QStringLiteral(SERPIENTES_VERSION));

    QCommandLineParser opciones;
    opciones.setApplicationDescription(QString::fromUtf8(descripcion));
    opciones.addHelpOption();
    opciones.addVersionOption();
    const QCommandLineOption puerto(QStringList{QStringLiteral("port")},
                                    QStringLiteral("Play over DEVICE: a serial port such as /dev/ttyUSB0, "
                                                   "or one end of a virtual cable."),
                                    QStringLiteral("DEVICE"));
    opciones.addOption(puerto);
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
