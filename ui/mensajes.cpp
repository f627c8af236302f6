// SPDX-License-Identifier: GPL-3.0-or-later

#include "mensajes.h"

#include "../link/bloqueo.h"
#include "../link/enlacered.h"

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

} // namespace

QString mensajeErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo, const QString &razon,
                           const QStringList &puertosExistentes)
{
    QString texto = QStringLiteral("No se pudo abrir el puerto serie %1: %2 (%3).\n\n")
                        .arg(dispositivo, descripcion(codigo, razon), razon);
    if (puertosExistentes.isEmpty())
        texto += QStringLiteral("Este equipo no tiene ningún puerto serie a la vista.\n");
    else
        texto
            += QStringLiteral("Puertos serie de este equipo: %1.\n").arg(puertosExistentes.join(QStringLiteral(", ")));
    texto += QStringLiteral("Indique el puerto del cable con --port, por ejemplo: serpientes --port /dev/ttyUSB0\n");
    if (codigo == QSerialPort::PermissionError && !esBloqueo(razon))
        texto += QStringLiteral(
            "Si falta permiso, añada su usuario al grupo dialout "
            "(sudo usermod -aG dialout $USER) y vuelva a iniciar la sesión.\n");
    texto += QStringLiteral("La partida no puede empezar.");
    return texto;
}

QString mensajeBloqueoAbandonado(const QString &dispositivo, const QString &archivo)
{
    return QStringLiteral(
               "No se pudo abrir el puerto serie %1: su archivo de bloqueo, %2, lo dejó un programa "
               "que ya no funciona, y el sistema no deja a este usuario borrarlo.\n\n"
               "Nadie está usando el puerto. Borre ese archivo como administrador:\n"
               "sudo rm %2\n"
               "y vuelva a abrir el juego.\n"
               "La partida no puede empezar.")
        .arg(dispositivo, archivo);
}

QString mensajePuertoAjeno(const QString &dispositivo, const QString &archivo, const DuenoBloqueo &dueno,
                           const QStringList &puertosExistentes)
{
    const QString programa = dueno.programa.isEmpty() ? QStringLiteral("el proceso %1").arg(dueno.pid)
                                                      : QStringLiteral("%1, PID %2").arg(dueno.programa).arg(dueno.pid);
    QString texto;
    if (dueno.equipo.isEmpty())
        texto = QStringLiteral(
                    "No se pudo abrir el puerto serie %1: otro programa lo está usando (%2, según su archivo de "
                    "bloqueo %3).\n\n"
                    "Cierre ese programa y vuelva a abrir el juego. No borre el archivo de bloqueo mientras ese "
                    "programa funcione.\n")
                    .arg(dispositivo, programa, archivo);
    else
        texto = QStringLiteral(
                    "No se pudo abrir el puerto serie %1: otro programa lo está usando (%2, del equipo %3, según su "
                    "archivo de bloqueo %4). Desde este equipo no se puede saber si ese programa sigue "
                    "funcionando.\n\n"
                    "Cierre ese programa en el equipo %3 y vuelva a abrir el juego. Si ya no funciona, borre el "
                    "archivo de bloqueo como administrador:\n"
                    "sudo rm %4\n")
                    .arg(dispositivo, programa, dueno.equipo, archivo);
    if (puertosExistentes.isEmpty())
        texto += QStringLiteral("Este equipo no tiene ningún puerto serie a la vista.\n");
    else
        texto
            += QStringLiteral("Puertos serie de este equipo: %1.\n").arg(puertosExistentes.join(QStringLiteral(", ")));
    texto += QStringLiteral(
        "Indique el puerto del cable con --port, por ejemplo: serpientes --port /dev/ttyUSB0\n"
        "La partida no puede empezar.");
    return texto;
}

QString mensajeFalloEnlace(const QString &dispositivo)
{
    // A device that hangs up reads as end of file, and the system's text is
    // then whatever error an earlier call left behind: it would mislead, so
    // the report says what a lost device means instead.
    return QStringLiteral(
               "Se perdió la conexión con el otro equipo por %1 "
               "(el dispositivo desapareció o dejó de responder).\n\n"
               "Compruebe el cable o el adaptador y vuelva a abrir el juego en los dos equipos.\n\n"
               "El juego se cerrará.")
        .arg(dispositivo);
}

QString mensajeFalloConexion(const QString &otroEquipo)
{
    return QStringLiteral(
               "Se perdió la conexión con el otro equipo, %1 "
               "(el otro programa se cerró o la red dejó de responder).\n\n"
               "Compruebe la red y vuelva a abrir el juego en los dos equipos.\n\n"
               "El juego se cerrará.")
        .arg(otroEquipo);
}

QString mensajeErrorRed(const ErrorRed &error)
{
    QString texto;
    switch (error.causa) {
    case ErrorRed::Causa::NombreDesconocido:
        texto = QStringLiteral(
            "No se encontró el equipo %1: ningún equipo de la red tiene ese nombre (%2).\n\n"
            "Compruebe el nombre, o escriba la dirección que muestra la barra de estado del "
            "otro equipo, por ejemplo: serpientes --connect 192.168.1.20\n");
        break;
    case ErrorRed::Causa::PuertoOcupado:
        texto = QStringLiteral(
            "No se puede esperar al otro equipo en el puerto %1: otro programa lo está usando (%2).\n\n"
            "Cierre ese programa, o elija otro puerto en los dos equipos con --tcp-port, "
            "por ejemplo: serpientes --listen --tcp-port 5556 en este y "
            "serpientes --connect DIRECCIÓN --tcp-port 5556 en el otro.\n");
        break;
    case ErrorRed::Causa::SinPermiso:
        texto = QStringLiteral(
            "No se puede esperar al otro equipo en el puerto %1: el sistema no se lo permite a "
            "este usuario (%2).\n\n"
            "Los puertos por debajo de 1024 son del sistema: elija otro en los dos equipos con "
            "--tcp-port, por ejemplo el 5555.\n");
        break;
    case ErrorRed::Causa::Otra: texto = QStringLiteral("No se pudo preparar la conexión de red %1: %2.\n\n"); break;
    }
    return texto.arg(error.donde, error.razon) + QStringLiteral("La partida no puede empezar.");
}

QString textoSuceso(const SucesoEnlace &suceso)
{
    switch (suceso.tipo) {
    case SucesoEnlace::Tipo::Esperando: {
        // Short enough for the status bar: the port, and what to type on the
        // other computer, with this computer's first address (the others in
        // brackets).
        Destino primera;
        primera.equipo = suceso.direcciones.value(0, QStringLiteral("DIRECCIÓN"));
        primera.puerto = suceso.puerto;
        QString ejemplo = QStringLiteral("serpientes --connect %1").arg(textoDestino(primera));
        if (suceso.direcciones.size() > 1)
            ejemplo += QStringLiteral(" (o %1)").arg(suceso.direcciones.mid(1).join(QStringLiteral(", ")));
        return QStringLiteral("Esperando en el puerto %1; en el otro equipo: %2").arg(suceso.puerto).arg(ejemplo);
    }
    case SucesoEnlace::Tipo::Conectando: return QStringLiteral("Conectando con %1…").arg(suceso.otroEquipo);
    case SucesoEnlace::Tipo::SinRespuesta:
        return QStringLiteral("%1 no responde (%2); se reintenta cada segundo…").arg(suceso.otroEquipo, suceso.razon);
    case SucesoEnlace::Tipo::Conectado: return QStringLiteral("Conectado con %1.").arg(suceso.otroEquipo);
    case SucesoEnlace::Tipo::Rechazada:
        return QStringLiteral("Se rechazó una conexión desde %1: ya se juega con %2.")
            .arg(suceso.desde, suceso.otroEquipo);
    case SucesoEnlace::Tipo::Perdida: return QStringLiteral("Se perdió la conexión con %1.").arg(suceso.otroEquipo);
    }
    return QString();
}

QString mensajeErrorEjecucion(const QString &detalle)
{
    return QStringLiteral("Error en tiempo de ejecución: %1\n\nEl juego se cerrará.").arg(detalle);
}
