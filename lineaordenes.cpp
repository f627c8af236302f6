// SPDX-License-Identifier: GPL-3.0-or-later

#include "lineaordenes.h"

#include "intercambioterminal.h"
#include "ui/mensajes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// This text is the long description that --help prints above the list of options. leerLineaOrdenes
// converts it with fromUtf8, so its bytes are read as UTF-8.
const char *const descripcion
    = "Serpientes y Escaleras: snakes and ladders for two players at two computers\n"
      "joined by a serial cable or a network. Each computer runs this program; the\n"
      "two send each other nothing but die rolls, so both windows show the same\n"
      "game. Token 1 is the local player, token 2 the other one.\n"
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
      "README.md).\n"
      "\n"
      "Across the internet, with nothing to set on a router: one player runs\n"
      "serpientes --invite, which prints an invitation, a code to send to the\n"
      "other player by any chat; the other runs serpientes --join, pastes the\n"
      "invitation and gets an answer to send back; the first pastes the answer.\n"
      "Both codes are read from standard input, never from the command line.\n"
      "Then the two games look for a path (30 s at most) and play as over the\n"
      "network. An invitation stays good for 10 minutes and serves one game.\n"
      "--stun ADDRESS:PORT names a STUN server, which tells this computer's\n"
      "address as the internet sees it; --turn USER@ADDRESS:PORT a relay (TURN)\n"
      "server, for when the routers let no direct path through. Its password is\n"
      "the first line read from standard input (asked for at a terminal), or\n"
      "from the file descriptor given by --turn-password-fd; never on the\n"
      "command line. The rolls are not encrypted.\n"
      "\n"
      "With --choose, a window asks first how the two computers are joined: a\n"
      "serial port from the list of those found, waiting for the other computer\n"
      "on the network, connecting to it, or across the internet with a code\n"
      "(\"Invitar\" or \"Unirse\"; the STUN and relay servers under \"Más\n"
      "opciones\", the relay's password in the desktop's keyring). \"Jugar\"\n"
      "starts the game as the options above would; when the link cannot open,\n"
      "or fails later, the window comes back saying why. The choice is\n"
      "remembered for the next start. The desktop menu's entry starts the game\n"
      "this way.";

// The parser accepts this option like any other, but helpText leaves it out. soloLocal is built
// with it.
QCommandLineOption oculta(const QString &nombre, const QString &descripcion)
{
    QCommandLineOption opcion(nombre, descripcion);
    opcion.setFlags(QCommandLineOption::HiddenFromHelp);
    return opcion;
}

// The options of the command line.
struct Opciones
{
    // Each field is one parser option. leerLineaOrdenes registers every one of them, and the
    // helper functions call isSet on these same objects, so each option's names are written only
    // here.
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
    QCommandLineOption invitar{QStringLiteral("invite"),
                               QStringLiteral("Play across the internet: print an invitation to send to the other "
                                              "player, then read the answer from standard input.")};
    QCommandLineOption unirse{QStringLiteral("join"),
                              QStringLiteral("Play across the internet: read the other player's invitation from "
                                             "standard input, then print the answer to send back.")};
    QCommandLineOption stun{QStringLiteral("stun"),
                            QStringLiteral("With --invite or --join: the STUN server (a numeric address, "
                                           "ADDRESS:PORT) that tells this computer's address on the internet."),
                            QStringLiteral("ADDRESS")};
    QCommandLineOption turn{QStringLiteral("turn"),
                            QStringLiteral("With --invite or --join: the relay (TURN) server, as USER@ADDRESS:PORT "
                                           "(a numeric address), for when no direct path exists. Its password is "
                                           "read first from standard input."),
                            QStringLiteral("USER@ADDRESS")};
    // Its value is checked in elegirInternet: it is accepted only together with --turn, and only
    // as a non-negative integer.
    QCommandLineOption claveTurn{QStringLiteral("turn-password-fd"),
                                 QStringLiteral("Read the TURN password from file descriptor FD (its first line) "
                                                "instead of standard input."),
                                 QStringLiteral("FD")};
    // For the tests: a path on this computer alone, with no server asked.
    QCommandLineOption soloLocal = oculta(QStringLiteral("loopback-only"),
                                          QStringLiteral("With --invite or --join: look for a path on the "
                                                         "loopback address only."));
    QCommandLineOption elegir{QStringLiteral("choose"),
                              QStringLiteral("Ask in a window how the two computers are joined (a serial port, "
                                             "the network, or the internet with a code), then play.")};
};

// A wrong command line: says why, in Spanish as the rest of the game (the
// parser's own texts stay as Qt writes them), and ends with status 2.
SalidaTemprana opcionesErroneas(const QString &por)
{
    // Status 2 marks a wrong command line, while the other early exits in this file use 1. Since
    // neither is 0, salirAntes sends both to stderr.
    return {QStringLiteral("serpientes: %1\nVea serpientes --help.\n").arg(por), 2};
}

// The version and the licence, in the form that help2man reads for the
// manual page.
QString textoVersion()
{
    return QStringLiteral(
               "%1 %2\n"
               "Copyright (C) 2026 the Serpientes y Escaleras developers\n"
               "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

// The command line without the options that Qt's window system takes for
// itself (-geometry +0+0, -style fusion, -reverse, ...), which only a
// graphical application removes.
QStringList sinOpcionesDeQt(const QStringList &argumentos)
{
    // These options take a value. Written as "-style fusion", the next argument is their value and
    // is dropped as well; written as "-style=fusion", it is a single argument and only that one is
    // dropped.
    static const QStringList conValor{"platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                      "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
                                      "display",     "geometry",           "title",         "name"};
    // These options take no value, so only the argument itself is dropped.
    static const QStringList sinValor{"reverse", "widgetcount", "nograb", "dograb", "sync"};
    QStringList quedan;
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString &argumento = argumentos[i];
        // Argument 0, the program's name, always stays, and so does every word without a leading
        // dash. For example, {serpientes, -style, fusion, --listen} becomes {serpientes,
        // --listen}.
        if (i == 0 || !argumento.startsWith(QLatin1Char('-'))) {
            quedan << argumento;
            continue;
        }
        // Both -name and --name are recognised. section() keeps the part before any '=', so
        // "--style=fusion" yields "style".
        const int guiones = argumento.startsWith(QLatin1String("--")) ? 2 : 1;
        const QString nombre = argumento.mid(guiones).section(QLatin1Char('='), 0, 0);
        // An option that is not one of Qt's stays in the list, so the parser still reports an
        // unknown option as an error.
        if (conValor.contains(nombre) && !argumento.contains(QLatin1Char('=')))
            ++i; // and its value
        else if (!conValor.contains(nombre) && !sinValor.contains(nombre))
            quedan << argumento;
    }
    return quedan;
}

// A name that a computer may have on a network: letters, digits and
// hyphens, in parts joined by dots.
bool pareceNombreDeEquipo(const QString &texto)
{
    // Each dot-separated label starts and ends with a letter or digit, with hyphens only inside
    // it. "mesa-2.local" matches, while "mesa-", "a..b" and the empty string do not.
    static const QRegularExpression nombre(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return nombre.match(texto).hasMatch();
}

// A word on the command line that belongs to no option: most often the
// option itself was forgotten (serpientes /dev/ttyUSB0). Ignoring it would
// play over another port, or over none: the error names the option meant.
QString sinOpcion(const QString &palabra, const QStringList &nombresDeOpciones)
{
    // %1 is filled in now, and %2 is left for the option guessed below. The checks run from most
    // to least specific: an option name typed without dashes ("listen" gives --listen) comes
    // before a number, a path, a tty name or a host.
    const QString queSera = QStringLiteral("«%1» no es una opción: ¿quería decir %2?").arg(palabra);
    if (nombresDeOpciones.contains(palabra))
        return queSera.arg(QStringLiteral("--") + palabra);
    bool esNumero = false;
    // A port number from 1 to 65535 suggests --tcp-port, so "5555" gives "--tcp-port 5555".
    // Numbers outside that range fall through to the later checks.
    const uint numero = palabra.toUInt(&esNumero);
    if (esNumero && numero >= 1 && numero <= 65535)
        return queSera.arg(QStringLiteral("--tcp-port ") + palabra);
    // Any slash is taken for a device path: "/dev/ttyUSB0" gives "--port /dev/ttyUSB0". A bare
    // "ttyUSB0" on the next check gets /dev/ put in front of it.
    if (palabra.contains(QLatin1Char('/')))
        return queSera.arg(QStringLiteral("--port ") + palabra);
    if (palabra.startsWith(QLatin1String("tty")))
        return queSera.arg(QStringLiteral("--port /dev/") + palabra);
    // A word that leerDestino accepts is proposed for --connect only if its host part is an IP
    // address or has the shape of a host name. Otherwise it falls to the generic message below.
    const std::optional<Destino> destino = leerDestino(palabra);
    if (destino && (!QHostAddress(destino->equipo).isNull() || pareceNombreDeEquipo(destino->equipo)))
        return queSera.arg(QStringLiteral("--connect ") + palabra);
    // No guess fits, so the message only reminds the user that each value follows its option.
    return QStringLiteral(
               "«%1» no es una opción: cada valor va detrás de su opción, "
               "como --port DISPOSITIVO o --connect EQUIPO.")
        .arg(palabra);
}

// A server's address as the module reads it: IPv6 in brackets.
QString textoServidor(const Destino &destino)
{
    const bool v6 = destino.equipo.contains(QLatin1Char(':'));
    return (v6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(destino.equipo).arg(destino.puerto);
}

// A numeric server address, ADDRESS or ADDRESS:PORT (3478 by default).
std::optional<QString> servidorNumerico(const QString &texto)
{
    // 3478 is used when the text gives no port. QHostAddress built from a host name is null, so
    // only numeric addresses pass and names are refused.
    const std::optional<Destino> destino = leerDestino(texto, 3478);
    if (!destino || QHostAddress(destino->equipo).isNull())
        return std::nullopt;
    return textoServidor(*destino);
}

// Across the internet, inviting or joining, alone on the command line.
LineaOrdenes elegirInternet(const QCommandLineParser &opciones, const Opciones &definidas)
{
    // elegirEnlace calls this only when --invite or --join is set, so a false invita here means
    // --join.
    const bool invita = opciones.isSet(definidas.invitar);
    if (invita && opciones.isSet(definidas.unirse))
        return opcionesErroneas(
            QStringLiteral("--invite y --join se excluyen: un jugador invita, "
                           "y el otro se une."));
    // The error names the other option by its first name with dashes added, for example "--invite
    // juega por Internet, y --listen de otro modo".
    for (const QCommandLineOption *otra :
         {&definidas.puerto, &definidas.escuchar, &definidas.conectar, &definidas.puertoTcp})
        if (opciones.isSet(*otra))
            return opcionesErroneas(
                QStringLiteral("%1 juega por Internet, y --%2 de otro modo: elija uno.")
                    .arg(invita ? QStringLiteral("--invite") : QStringLiteral("--join"), otra->names().constFirst()));
    EleccionEnlace eleccion;
    eleccion.via = invita ? EleccionEnlace::Via::Invitar : EleccionEnlace::Via::Unirse;
    // The hidden loopback-only mode also turns UPnP off; every other run asks for UPnP.
    eleccion.internet.soloLocal = opciones.isSet(definidas.soloLocal);
    eleccion.internet.upnp = !eleccion.internet.soloLocal;
    if (opciones.isSet(definidas.stun)) {
        const QString servidor = opciones.value(definidas.stun);
        const std::optional<QString> numerico = servidorNumerico(servidor);
        if (!numerico)
            return opcionesErroneas(
                QStringLiteral("--stun necesita una dirección numérica, DIRECCIÓN o DIRECCIÓN:PUERTO, no «%1».")
                    .arg(servidor));
        eleccion.internet.servidorStun = *numerico;
    }
    if (opciones.isSet(definidas.turn)) {
        // The user's name may hold an @ itself (an e-mail address): the last one ends it.
        const QString cuenta = opciones.value(definidas.turn);
        const qsizetype arroba = cuenta.lastIndexOf(QLatin1Char('@'));
        const std::optional<QString> numerico
            = arroba > 0 ? servidorNumerico(cuenta.mid(arroba + 1)) : std::optional<QString>();
        if (!numerico)
            return opcionesErroneas(QStringLiteral("--turn necesita el usuario y una dirección numérica, "
                                                   "USUARIO@DIRECCIÓN o USUARIO@DIRECCIÓN:PUERTO, no «%1».")
                                        .arg(cuenta));
        eleccion.internet.servidorTurn = *numerico;
        eleccion.internet.usuarioTurn = cuenta.left(arroba);
    }
    if (opciones.isSet(definidas.claveTurn)) {
        bool esNumero = false;
        // The value is read before the checks, but the missing --turn is reported first, even when
        // the value is also bad. A negative number such as -1 converts successfully yet is refused
        // by the next check.
        const int descriptor = opciones.value(definidas.claveTurn).toInt(&esNumero);
        if (!opciones.isSet(definidas.turn))
            return opcionesErroneas(QStringLiteral("--turn-password-fd va con --turn."));
        if (!esNumero || descriptor < 0)
            return opcionesErroneas(QStringLiteral("--turn-password-fd necesita un descriptor de archivo, "
                                                   "un número como 3, no «%1».")
                                        .arg(opciones.value(definidas.claveTurn)));
        eleccion.descriptorClaveTurn = descriptor;
    }
    return eleccion;
}

// Where the link's bytes travel, from the options: a serial device, or a
// network connection in either role.
LineaOrdenes elegirEnlace(const QCommandLineParser &opciones, const Opciones &definidas)
{
    // All the flags are read first so the checks can run in a fixed order: --choose against
    // everything else, then the internet modes, then ICE settings given without them, then
    // --listen against --connect, then --port against the network, then --tcp-port.
    const bool porPuerto = opciones.isSet(definidas.puerto);
    const bool escucha = opciones.isSet(definidas.escuchar);
    const bool conecta = opciones.isSet(definidas.conectar);
    const bool invita = opciones.isSet(definidas.invitar);
    const bool seUne = opciones.isSet(definidas.unirse);
    // The hidden --loopback-only counts as an ICE setting here. Given without --invite or --join,
    // it draws the same error as --stun and --turn.
    const bool ajustesIce = opciones.isSet(definidas.stun) || opciones.isSet(definidas.turn)
        || opciones.isSet(definidas.claveTurn) || opciones.isSet(definidas.soloLocal);
    if (opciones.isSet(definidas.elegir)) {
        if (porPuerto || escucha || conecta || invita || seUne || ajustesIce || opciones.isSet(definidas.puertoTcp))
            return opcionesErroneas(
                QStringLiteral("--choose pregunta en una ventana cómo se unen los equipos: quite las demás "
                               "opciones, o quite --choose."));
        // The dialog gets no preset: every other option has been refused above.
        return EleccionEnDialogo{};
    }
    // elegirInternet does its own checks, so --invite or --join combined with --port, --listen,
    // --connect or --tcp-port is reported there.
    if (invita || seUne)
        return elegirInternet(opciones, definidas);
    if (ajustesIce)
        return opcionesErroneas(QStringLiteral("--stun y --turn van con --invite o con --join."));
    if (escucha && conecta)
        return opcionesErroneas(
            QStringLiteral("--listen y --connect se excluyen: un equipo espera al otro, "
                           "y el otro se conecta con él."));
    if (porPuerto && (escucha || conecta))
        return opcionesErroneas(QStringLiteral("--port juega por un cable serie, y %1 por la red: elija uno.")
                                    .arg(escucha ? QStringLiteral("--listen") : QStringLiteral("--connect")));
    // This value changes only when --tcp-port is given with a network role and is a valid number;
    // 0 and 65536 are both refused.
    quint16 puertoTcp = puertoTcpPorDefecto;
    if (opciones.isSet(definidas.puertoTcp)) {
        if (!escucha && !conecta)
            return opcionesErroneas(QStringLiteral("--tcp-port va con --listen o con --connect."));
        bool esNumero = false;
        const uint numero = opciones.value(definidas.puertoTcp).toUInt(&esNumero);
        if (!esNumero || numero < 1 || numero > 65535)
            return opcionesErroneas(QStringLiteral("--tcp-port necesita un número de puerto de 1 a 65535, no «%1».")
                                        .arg(opciones.value(definidas.puertoTcp)));
        puertoTcp = quint16(numero);
    }

    EleccionEnlace eleccion;
    if (escucha) {
        eleccion.via = EleccionEnlace::Via::Escucha;
        eleccion.puertoEscucha = puertoTcp;
    } else if (conecta) {
        // The chosen TCP port is passed as the default, so it applies when the host is given
        // without a port of its own. Example: "--connect mesa --tcp-port 6000".
        const std::optional<Destino> destino = leerDestino(opciones.value(definidas.conectar), puertoTcp);
        if (!destino)
            return opcionesErroneas(
                QStringLiteral("--connect necesita un equipo: EQUIPO, EQUIPO:PUERTO o [IPv6]:PUERTO, no «%1».")
                    .arg(opciones.value(definidas.conectar)));
        eleccion.via = EleccionEnlace::Via::Conexion;
        eleccion.destino = *destino;
    } else {
        // With neither network option, the link is the serial device. When --port is absent,
        // value() returns an empty string.
        eleccion.dispositivo = opciones.value(definidas.puerto);
    }
    return eleccion;
}

} // namespace

// Parse errors are reported first, then --help and --version are answered before any other check.
// So "serpientes --help /dev/ttyUSB0" prints the help instead of complaining about the stray word.
LineaOrdenes leerLineaOrdenes(const QStringList &argumentos)
{
    QCommandLineParser opciones;
    // A single Opciones object serves both addOptions and the later isSet calls.
    // QCommandLineParser matches an option by its names, so these calls agree.
    const Opciones definidas;
    opciones.setApplicationDescription(QString::fromUtf8(descripcion));
    opciones.addHelpOption();
    opciones.addVersionOption();
    opciones.addOptions({definidas.puerto, definidas.escuchar, definidas.conectar, definidas.puertoTcp,
                         definidas.invitar, definidas.unirse, definidas.stun, definidas.turn, definidas.claveTurn,
                         definidas.soloLocal, definidas.elegir});
    // Qt's window-system options are removed before parsing, so they are neither reported as
    // unknown nor seen as positional words.
    if (!opciones.parse(sinOpcionesDeQt(argumentos)))
        return opcionesErroneas(opciones.errorText());
    if (opciones.isSet(QStringLiteral("help")))
        return SalidaTemprana{opciones.helpText(), 0};
    if (opciones.isSet(QStringLiteral("version")))
        return SalidaTemprana{textoVersion(), 0};
    // Only the first stray word is reported. The list of names to match it against leaves out the
    // hidden --loopback-only, so that option is never suggested.
    if (!opciones.positionalArguments().isEmpty()) {
        QStringList nombres{QStringLiteral("help"), QStringLiteral("version")};
        for (const QCommandLineOption *opcion :
             {&definidas.puerto, &definidas.escuchar, &definidas.conectar, &definidas.puertoTcp, &definidas.invitar,
              &definidas.unirse, &definidas.stun, &definidas.turn, &definidas.claveTurn, &definidas.elegir})
            nombres += opcion->names();
        return opcionesErroneas(sinOpcion(opciones.positionalArguments().constFirst(), nombres));
    }
    return elegirEnlace(opciones, definidas);
}

bool esPorInternet(const EleccionEnlace &eleccion)
{
    // Only these two vias go through the internet module; serial, listening and connecting do not.
    return eleccion.via == EleccionEnlace::Via::Invitar || eleccion.via == EleccionEnlace::Via::Unirse;
}

std::optional<SalidaTemprana> pedirClaveTurn(EleccionEnlace &eleccion)
{
    AjustesIce &ajustes = eleccion.internet;
    // Nothing is read when the link is not across the internet, when no relay is set, or when a
    // password is already held. Because of the last case, a second call reads nothing more.
    if (!esPorInternet(eleccion) || ajustes.servidorTurn.isEmpty() || !ajustes.claveTurn.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> clave
        = leerClaveTurn(eleccion.descriptorClaveTurn, ajustes.usuarioTurn, ajustes.servidorTurn);
    // An empty first line counts as a failure too, as does end of input or an error before a
    // newline; the message says where the read was attempted.
    if (!clave || clave->isEmpty()) {
        const QString donde = eleccion.descriptorClaveTurn == STDIN_FILENO
            ? QStringLiteral("de la entrada estándar")
            : QStringLiteral("del descriptor %1").arg(eleccion.descriptorClaveTurn);
        // Status 1, because the command line was valid but the password could not be had.
        return SalidaTemprana{QStringLiteral("serpientes: no se pudo leer la contraseña del servidor de "
                                             "retransmisión (--turn) %1: escríbala en su primera línea.\n")
                                  .arg(donde),
                              1};
    }
    ajustes.claveTurn = *clave;
    return std::nullopt;
}

std::optional<SalidaTemprana> faltaModuloInternet(const EleccionEnlace &eleccion)
{
    if (!esPorInternet(eleccion))
        return std::nullopt;
    // cargarModuloInternet is called only to see whether it throws, and its result is discarded.
    // Only ErrorRed is turned into a message with status 1; any other exception propagates to the
    // caller.
    try {
        (void)cargarModuloInternet();
    } catch (const ErrorRed &error) {
        return SalidaTemprana{QStringLiteral("serpientes: %1\n").arg(mensajeErrorRed(error)), 1};
    }
    return std::nullopt;
}

bool hayPantalla(int argc, char *argv[])
{
    // Any one of the three variables being non-empty is enough; DISPLAY set to :0, for example,
    // returns true.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    // argv[0] is skipped. The test matches only the exact words -platform and --platform, which
    // name the platform to Qt on the command line.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

SalidaTemprana faltaPantalla()
{
    // Status 1, like the other exits that are not a command-line error; the text suggests ways to
    // obtain a display.
    return {QStringLiteral("serpientes: no hay pantalla gráfica (DISPLAY y WAYLAND_DISPLAY están vacías).\n"
                           "Ábralo en una sesión de escritorio, por ssh -X, o con xvfb-run.\n"),
            1};
}

int salirAntes(const SalidaTemprana &salida)
{
    // Status 0 (help, version) goes to stdout and any other status to stderr. The text is
    // converted to the locale's encoding, and no newline is added: the texts built in this file
    // already end with one.
    std::fputs(salida.texto.toLocal8Bit().constData(), salida.codigo == 0 ? stdout : stderr);
    return salida.codigo;
}
