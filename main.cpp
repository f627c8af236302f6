#include "ui/frmserpientes.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("serpientes"));
    QApplication::setApplicationVersion(QStringLiteral(SERPIENTES_VERSION));

    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral(
        "Serpientes y Escaleras: snakes and ladders for two players at two computers joined by a\n"
        "serial cable (9600 baud, 8N1, no flow control). Each computer runs this program; they\n"
        "send each other only die rolls. Press \"Turno\" on both sides to decide who starts, then\n"
        "take turns with \"Tirar Dado\". Every game starts on square 97: a 3 wins at once.\n"
        "\n"
        "Without --port the program uses the system's first serial port (/dev/ttyS0)."));
    opciones.addHelpOption();
    opciones.addVersionOption();
    const QCommandLineOption puerto(QStringList{QStringLiteral("port")},
                                    QStringLiteral("Play over DEVICE: a USB serial adapter such as "
                                                   "/dev/ttyUSB0, or one end of a virtual cable."),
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
