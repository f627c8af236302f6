// SPDX-License-Identifier: GPL-3.0-or-later

#include "mensajes.h"

#include "link/bloqueo.h"
#include "link/transporteserie.h"
#include "link/transportetcp.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSerialPortInfo>

namespace {

// Qt reports a port that another program holds, by its lock file or by the
// system's exclusive use (EBUSY), and a port that may not be used (EACCES,
// EPERM) alike, as a permission error; the system's text tells them apart.
bool esBloqueo(const QString &razon)
{
    return razon.contains(QLatin1String("lock"), Qt::CaseInsensitive)
        || razon.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

bool faltaPermiso(const QString &razon)
{
    return razon.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive)
        || razon.contains(QLatin1String("not permitted"), Qt::CaseInsensitive);
}

QString descripcion(QSerialPort::SerialPortError codigo, const QString &razon)
{
    switch (codigo) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("el dispositivo no existe");
    case QSerialPort::PermissionError:
        if (esBloqueo(razon))
            return QStringLiteral("otro programa lo está usando");
        if (faltaPermiso(razon))
            return QStringLiteral("no tiene permiso para usarlo");
        return QStringLiteral("no tiene permiso para usarlo, o otro programa lo está usando");
    case QSerialPort::OpenError: return QStringLiteral("ya está abierto");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("no es un puerto serie");
    default: return QStringLiteral("el sistema no permitió abrirlo");
    }
}

// A command or a path, on a line of its own, which the box never breaks.
QString lineaAparte(const QString &ordenORuta)
{
    return QStringLiteral("  ") + ordenORuta;
}

// The serial ports this computer has, and how to name the cable's port.
QString comoElegirOtroPuerto(const QStringList &puertosExistentes)
{
    QString texto;
    if (puertosExistentes.isEmpty()) {
        texto += QStringLiteral("Este equipo no tiene ningún puerto serie a la vista.\n");
    } else {
        texto += QStringLiteral("Puertos serie de este equipo:\n");
        for (const QString &puerto : puertosExistentes)
            texto += lineaAparte(puerto) + QLatin1Char('\n');
    }
    texto += QStringLiteral("Indique el puerto del cable con --port, por ejemplo:\n%1\n")
                 .arg(lineaAparte(QStringLiteral("serpientes --port /dev/ttyUSB0")));
    return texto;
}

// The serial ports this computer has, for the message of one that would not
// open.
QStringList puertosDeEsteEquipo()
{
    QStringList puertos;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        puertos << info.systemLocation();
    return puertos;
}

// The port's lock file was left by a program that no longer runs, and this
// user may not remove it: which file, and how to remove it; or, in a
// read-only lock folder, that nobody can.
QString mensajeBloqueoAbandonado(const QString &dispositivo, const QString &archivo, bool soloLectura)
{
    if (soloLectura)
        return QStringLiteral(
                   "No se pudo abrir el puerto serie:\n%1\n"
                   "Su archivo de bloqueo lo dejó un programa que ya no funciona, y nadie puede borrarlo: "
                   "la carpeta de los archivos de bloqueo es de solo lectura:\n%2\n\n"
                   "Nadie está usando el puerto. Elija otro puerto, o pida al administrador del equipo que "
                   "vuelva a montar esa carpeta con permiso de escritura.\n"
                   "La partida no puede empezar.")
            .arg(lineaAparte(dispositivo), lineaAparte(archivo));
    return QStringLiteral(
               "No se pudo abrir el puerto serie:\n%1\n"
               "Su archivo de bloqueo lo dejó un programa que ya no funciona, y el sistema no deja a "
               "este usuario borrarlo:\n%2\n\n"
               "Nadie está usando el puerto. Borre ese archivo como administrador:\n%3\n"
               "y vuelva a abrir el juego.\n"
               "La partida no puede empezar.")
        .arg(lineaAparte(dispositivo), lineaAparte(archivo), lineaAparte(QStringLiteral("sudo rm ") + archivo));
}

// The port's lock file names no process: it is empty or holds no process
// id, or it is something else than a file (a named pipe, a folder, a link).
QString mensajeBloqueoInvalido(const QString &dispositivo, const QString &archivo, const DuenoBloqueo &dueno,
                               bool soloLectura, const QStringList &puertosExistentes)
{
    QString texto = QStringLiteral(
                        "No se pudo abrir el puerto serie: su archivo de bloqueo no es válido.\n%1\n\n"
                        "El archivo de bloqueo %2, así que no se sabe si algún programa usa el puerto:\n%3\n")
                        .arg(lineaAparte(dispositivo), dueno.defecto, lineaAparte(archivo));
    if (soloLectura) {
        texto += QStringLiteral(
            "Nadie puede borrarlo: la carpeta de los archivos de bloqueo es de solo lectura. Elija otro puerto, "
            "o pida al administrador del equipo que vuelva a montar esa carpeta con permiso de escritura.\n");
    } else {
        const QFileInfo queHay(archivo);
        const QString orden
            = queHay.isDir() && !queHay.isSymLink() ? QStringLiteral("sudo rm -r ") : QStringLiteral("sudo rm ");
        texto += QStringLiteral(
                     "Si ningún programa usa el puerto, compruebe quién lo puso ahí y bórrelo como administrador:\n"
                     "%1\ny vuelva a abrir el juego.\n")
                     .arg(lineaAparte(orden + archivo));
    }
    texto += comoElegirOtroPuerto(puertosExistentes);
    texto += QStringLiteral("La partida no puede empezar.");
    return texto;
}

// Another program holds the device's own lock (flock): who, where the
// system tells, and what to do.
QString mensajeDispositivoBloqueado(const QString &dispositivo, const DuenoBloqueo &dueno,
                                    const QStringList &puertosExistentes)
{
    QString programa = QStringLiteral("el sistema no dice cuál");
    if (dueno.pid > 0)
        programa = dueno.programa.isEmpty() ? QStringLiteral("el proceso %1").arg(dueno.pid)
                                            : QStringLiteral("%1, PID %2").arg(dueno.programa).arg(dueno.pid);
    QString texto = QStringLiteral(
                        "No se pudo abrir el puerto serie: otro programa lo está usando (%2).\n%1\n\n"
                        "Ese programa, un terminal serie quizá, tiene el dispositivo bloqueado para él solo. "
                        "Cierre ese programa y vuelva a abrir el juego.\n")
                        .arg(lineaAparte(dispositivo), programa);
    texto += comoElegirOtroPuerto(puertosExistentes);
    texto += QStringLiteral("La partida no puede empezar.");
    return texto;
}

// The port's lock file names a program that holds it, on this computer or
// on another: who, and what to do.
QString mensajePuertoAjeno(const QString &dispositivo, const QString &archivo, const DuenoBloqueo &dueno,
                           const QStringList &puertosExistentes)
{
    QString programa = dueno.programa.isEmpty() ? QStringLiteral("el proceso %1").arg(dueno.pid)
                                                : QStringLiteral("%1, PID %2").arg(dueno.programa).arg(dueno.pid);
    if (!dueno.equipo.isEmpty())
        programa += QStringLiteral(", del equipo %1").arg(dueno.equipo);
    QString texto = QStringLiteral(
                        "No se pudo abrir el puerto serie: otro programa lo está usando (%2).\n%1\n\n"
                        "Lo dice su archivo de bloqueo:\n%3\n")
                        .arg(lineaAparte(dispositivo), programa, lineaAparte(archivo));
    if (dueno.equipo.isEmpty())
        texto += QStringLiteral(
            "Cierre ese programa y vuelva a abrir el juego. No borre el archivo de bloqueo mientras ese "
            "programa funcione.\n");
    else
        texto += QStringLiteral(
                     "Desde este equipo no se puede saber si ese programa sigue funcionando. Cierre ese programa "
                     "en el equipo %1 y vuelva a abrir el juego. Si ya no funciona, borre el archivo de bloqueo "
                     "como administrador:\n%2\n")
                     .arg(dueno.equipo, lineaAparte(QStringLiteral("sudo rm ") + archivo));
    texto += comoElegirOtroPuerto(puertosExistentes);
    texto += QStringLiteral("La partida no puede empezar.");
    return texto;
}

// The port could not be opened, whatever the reason: the message of the
// lock that refused it, or of the device.
QString mensajePuerto(const ErrorPuerto &error, const QStringList &puertosExistentes)
{
    if (error.bloqueoDelDispositivo)
        return mensajeDispositivoBloqueado(error.dispositivo, error.dueno, puertosExistentes);
    if (!error.archivoBloqueo.isEmpty()) {
        switch (error.dueno.estado) {
        case DuenoBloqueo::Estado::Vivo:
        case DuenoBloqueo::Estado::OtroEquipo:
            return mensajePuertoAjeno(error.dispositivo, error.archivoBloqueo, error.dueno, puertosExistentes);
        case DuenoBloqueo::Estado::Muerto:
            return mensajeBloqueoAbandonado(error.dispositivo, error.archivoBloqueo, error.carpetaSoloLectura);
        case DuenoBloqueo::Estado::Ilegible:
        case DuenoBloqueo::Estado::NoEsArchivo:
            return mensajeBloqueoInvalido(error.dispositivo, error.archivoBloqueo, error.dueno,
                                          error.carpetaSoloLectura, puertosExistentes);
        case DuenoBloqueo::Estado::Libre: break;
        }
    }
    return mensajeErrorPuerto(error.dispositivo, error.codigo, error.razon, puertosExistentes);
}

// The link failed while the game ran.
QString mensajeFalloEnlace(const QString &dispositivo)
{
    // A device that hangs up reads as end of file, and the system's text is
    // then whatever error an earlier call left behind: it would mislead, so
    // the report says what a lost device means instead. A plain serial
    // cable pulled out is never noticed (the line just goes quiet); what
    // goes away is a USB adapter, or the far end of a virtual cable when
    // the other program closes.
    return QStringLiteral(
               "Se perdió la conexión con el otro equipo por el puerto serie:\n%1\n"
               "(el dispositivo desapareció o dejó de responder).\n\n"
               "Puede que el otro programa se haya cerrado, o que el cable o el adaptador se hayan soltado. "
               "Compruebe el cable o el adaptador y vuelva a abrir el juego en los dos equipos.\n\n"
               "El juego se cerrará.")
        .arg(lineaAparte(dispositivo));
}

// The network connection to the other computer was lost while the game ran.
QString mensajeFalloConexion(const QString &otroEquipo)
{
    return QStringLiteral(
               "Se perdió la conexión con el otro equipo, %1 "
               "(el otro programa se cerró o la red dejó de responder).\n\n"
               "Compruebe la red y vuelva a abrir el juego en los dos equipos.\n\n"
               "El juego se cerrará.")
        .arg(otroEquipo);
}

// The other computer closed the connection before anything came from it:
// it plays with a third computer, or its program was closed.
QString mensajeCierreAntesDeEmpezar(const QString &otroEquipo)
{
    // Only die rolls travel on the connection, so the other computer cannot
    // say why it closed: a game already under way there with a third
    // computer and its program closed at once look alike from here.
    return QStringLiteral(
               "El otro equipo, %1, cerró la conexión antes de que empezara la partida: "
               "ya juega con otro equipo, o su programa se cerró.\n\n"
               "Espere a que termine esa partida, o pida al otro jugador que vuelva a abrir el juego, "
               "y vuelva a conectar.\n\n"
               "El juego se cerrará.")
        .arg(otroEquipo);
}

// The lost link's report: the cable's, the connection's, or the one closed
// before the game began.
QString mensajeEnlacePerdido(const ErrorEnlacePerdido &perdido)
{
    if (!perdido.porRed)
        return mensajeFalloEnlace(perdido.otroExtremo);
    return perdido.antesDeRecibir ? mensajeCierreAntesDeEmpezar(perdido.otroExtremo)
                                  : mensajeFalloConexion(perdido.otroExtremo);
}

// What went wrong with the network link, in one sentence, and what to do:
// in the error box (commands to type included) and in the start dialog.
struct TextosRed
{
    QString que;
    QString consejoCaja;
    QString consejoDialogo;
};

TextosRed textosRed(ErrorRed::Causa causa)
{
    switch (causa) {
    case ErrorRed::Causa::NombreDesconocido:
        return {QStringLiteral("No se encontró el equipo %1: ningún equipo de la red tiene ese nombre (%2)."),
                QStringLiteral("Compruebe el nombre, o escriba la dirección que muestra la barra de estado del "
                               "otro equipo, por ejemplo:\n  serpientes --connect 192.168.1.20\n"),
                QStringLiteral("Compruebe el nombre, o escriba la dirección que muestra el otro equipo.")};
    case ErrorRed::Causa::NombreSinRespuesta:
        return {QStringLiteral("No se pudo buscar el equipo %1: el servidor de nombres no contestó (%2)."),
                QStringLiteral("Compruebe la conexión de este equipo a la red y vuelva a intentarlo, o escriba la "
                               "dirección que muestra la barra de estado del otro equipo, por ejemplo:\n"
                               "  serpientes --connect 192.168.1.20\n"),
                QStringLiteral("Compruebe la red, o escriba la dirección que muestra el otro equipo.")};
    case ErrorRed::Causa::PuertoOcupado:
        return {
            QStringLiteral("No se puede esperar al otro equipo en el puerto %1: otro programa lo está usando (%2)."),
            QStringLiteral("Cierre ese programa, o elija otro puerto en los dos equipos con --tcp-port, "
                           "por ejemplo, en este:\n  serpientes --listen --tcp-port 5556\ny en el otro:\n"
                           "  serpientes --connect DIRECCIÓN --tcp-port 5556\n"),
            QStringLiteral("Elija otro puerto TCP, el mismo en los dos equipos.")};
    case ErrorRed::Causa::SinPermiso:
        return {QStringLiteral("No se puede esperar al otro equipo en el puerto %1: el sistema no se lo permite a "
                               "este usuario (%2)."),
                QStringLiteral("Los puertos por debajo de 1024 son del sistema: elija otro en los dos equipos con "
                               "--tcp-port, por ejemplo el 5555.\n"),
                QStringLiteral("Elija un puerto TCP de 1024 en adelante, como el 5555, el mismo en los dos equipos.")};
    case ErrorRed::Causa::Otra: break;
    }
    return {QStringLiteral("No se pudo preparar la conexión de red %1: %2."), QString(), QString()};
}

// The start dialog's words are the box's, cut short: the dialog is where the
// player chooses again, so no command lines, and no word of the game
// closing, since it does not.
QString razonRed(const ErrorRed &error)
{
    const TextosRed textos = textosRed(error.causa);
    const QString que = textos.que.arg(error.donde, error.razon);
    return textos.consejoDialogo.isEmpty() ? que : que + QLatin1Char(' ') + textos.consejoDialogo;
}

// A port that would not open, for the start dialog: the device named in the
// sentence, and the advice to choose another port there.
QString razonPuerto(const ErrorPuerto &puerto)
{
    if (puerto.bloqueoDelDispositivo)
        return QStringLiteral(
                   "No se pudo abrir el puerto serie %1: otro programa lo está usando (%2). "
                   "Elija otro puerto, o cierre ese programa.")
            .arg(puerto.dispositivo, puerto.razon);
    if (!puerto.archivoBloqueo.isEmpty())
        return QStringLiteral(
                   "No se pudo abrir el puerto serie %1: otro programa lo está usando, "
                   "o lo dejó bloqueado (%2). Elija otro puerto, o cierre ese programa.")
            .arg(puerto.dispositivo, puerto.razon);
    QString texto = QStringLiteral("No se pudo abrir el puerto serie %1: %2 (%3).")
                        .arg(puerto.dispositivo, descripcion(puerto.codigo, puerto.razon), puerto.razon);
    if (puerto.codigo == QSerialPort::PermissionError && !esBloqueo(puerto.razon))
        texto += QStringLiteral(" Si falta permiso: sudo usermod -aG dialout $USER, y vuelva a iniciar la sesión.");
    return texto + QStringLiteral(" Elija otro puerto, o compruebe el adaptador.");
}

// The box's first paragraph, on one line: the advice to open the game again,
// and its closing, are the box's.
QString primerParrafo(const QString &texto)
{
    const qsizetype corte = texto.indexOf(QStringLiteral("\n\n"));
    return corte < 0 ? texto : texto.left(corte).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// Any other run-time error.
QString mensajeErrorEjecucion(const QString &detalle)
{
    return QStringLiteral("Error en tiempo de ejecución: %1\n\nEl juego se cerrará.").arg(detalle);
}

} // namespace

QString tituloAplicacion()
{
    return QStringLiteral("Serpientes y Escaleras");
}

QString mensajeErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo, const QString &razon,
                           const QStringList &puertosExistentes)
{
    QString texto = QStringLiteral("No se pudo abrir el puerto serie: %2 (%3).\n%1\n\n")
                        .arg(lineaAparte(dispositivo), descripcion(codigo, razon), razon);
    texto += comoElegirOtroPuerto(puertosExistentes);
    if (codigo == QSerialPort::PermissionError && !esBloqueo(razon))
        texto += QStringLiteral(
                     "Si falta permiso, añada su usuario al grupo dialout "
                     "y vuelva a iniciar la sesión:\n%1\n")
                     .arg(lineaAparte(QStringLiteral("sudo usermod -aG dialout $USER")));
    texto += QStringLiteral("La partida no puede empezar.");
    return texto;
}

QString mensajeOtroEquipoSeFue(const QString &otroEquipo)
{
    return QStringLiteral(
               "El otro equipo, %1, dejó la partida (su programa se cerró o la red dejó de responder).\n\n"
               "Empieza una partida nueva; este equipo espera al siguiente que se conecte.")
        .arg(otroEquipo);
}

QString mensajeErrorRed(const ErrorRed &error)
{
    const TextosRed textos = textosRed(error.causa);
    return textos.que.arg(error.donde, error.razon) + QStringLiteral("\n\n") + textos.consejoCaja
        + QStringLiteral("La partida no puede empezar.");
}

QString textoSuceso(const SucesoEnlace &suceso, LectorDeSucesos lector)
{
    switch (suceso.tipo) {
    case SucesoEnlace::Tipo::Esperando: {
        // Short enough for the status bar: the port, and what to do on the
        // other computer, with this computer's first address (the others in
        // brackets), in the words of the way the game was started.
        Destino primera;
        primera.equipo = suceso.direcciones.value(0, QStringLiteral("DIRECCIÓN"));
        primera.puerto = suceso.puerto;
        QString ejemplo = textoDestino(primera);
        if (suceso.direcciones.size() > 1)
            ejemplo += QStringLiteral(" (o %1)").arg(suceso.direcciones.mid(1).join(QStringLiteral(", ")));
        if (lector == LectorDeSucesos::Dialogo)
            return QStringLiteral("Esperando en el puerto %1; en el otro equipo, elija conectar y escriba %2")
                .arg(suceso.puerto)
                .arg(ejemplo);
        return QStringLiteral("Esperando en el puerto %1; en el otro equipo: serpientes --connect %2")
            .arg(suceso.puerto)
            .arg(ejemplo);
    }
    case SucesoEnlace::Tipo::Conectando: return QStringLiteral("Conectando con %1…").arg(suceso.otroEquipo);
    case SucesoEnlace::Tipo::SinRespuesta:
        return QStringLiteral("%1 no responde (%2); se reintenta cada segundo…").arg(suceso.otroEquipo, suceso.razon);
    case SucesoEnlace::Tipo::Conectado: return QStringLiteral("Conectado con %1.").arg(suceso.otroEquipo);
    case SucesoEnlace::Tipo::Rechazada:
        // Nobody holds the game while the player is told that the last
        // computer left.
        if (suceso.otroEquipo.isEmpty())
            return QStringLiteral("Se rechazó una conexión desde %1: la partida nueva aún no ha empezado.")
                .arg(suceso.desde);
        return QStringLiteral("Se rechazó una conexión desde %1: ya se juega con %2.")
            .arg(suceso.desde, suceso.otroEquipo);
    case SucesoEnlace::Tipo::Perdida: return QStringLiteral("Se perdió la conexión con %1.").arg(suceso.otroEquipo);
    case SucesoEnlace::Tipo::Marcho: return QStringLiteral("%1 dejó la partida.").arg(suceso.otroEquipo);
    }
    return QString();
}

InformeDeFallo informeDeFallo(const std::exception &error)
{
    if (const auto *puerto = dynamic_cast<const ErrorPuerto *>(&error))
        return {mensajePuerto(*puerto, puertosDeEsteEquipo()), razonPuerto(*puerto), true};
    if (const auto *red = dynamic_cast<const ErrorRed *>(&error))
        return {mensajeErrorRed(*red), razonRed(*red), true};
    if (const auto *perdido = dynamic_cast<const ErrorEnlacePerdido *>(&error)) {
        const QString caja = mensajeEnlacePerdido(*perdido);
        return {caja, primerParrafo(caja), true};
    }
    const QString detalle = QString::fromUtf8(error.what());
    return {mensajeErrorEjecucion(detalle), detalle, false};
}

QString htmlDeMensaje(const QString &texto)
{
    QString html;
    for (const QString &linea : texto.split(QLatin1Char('\n'))) {
        if (linea.startsWith(QLatin1String("  ")))
            html += QStringLiteral("<div style=\"white-space:pre; margin-left:12px\">%1</div>")
                        .arg(linea.mid(2).toHtmlEscaped());
        else
            html += QStringLiteral("<div>%1</div>")
                        .arg(linea.isEmpty() ? QStringLiteral("&nbsp;") : linea.toHtmlEscaped());
    }
    return html;
}

void ponerMensaje(QMessageBox &caja, const QString &texto)
{
    // Lines come separated by CR LF; the box breaks lines at LF alone.
    const QString lineas = QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An error names commands and paths, each kept whole on a line of its
    // own; the game's other texts are shown as they are, blanks included.
    if (caja.icon() == QMessageBox::Critical) {
        caja.setTextFormat(Qt::RichText);
        caja.setText(htmlDeMensaje(lineas));
    } else {
        caja.setTextFormat(Qt::PlainText);
        caja.setText(lineas);
    }
    caja.setProperty("textoOriginal", texto);
    if (caja.standardButtons().testFlag(QMessageBox::Cancel))
        caja.setEscapeButton(QMessageBox::Cancel);
}
