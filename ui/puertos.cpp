// SPDX-License-Identifier: GPL-3.0-or-later

#include "puertos.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

#include <unistd.h>

namespace {

// Goes between a row's device, its details and the note that it cannot be opened.
const QString separador = QStringLiteral(" — ");

} // namespace

QList<PuertoSerie> puertosDelSistema()
{
    QList<PuertoSerie> puertos;
    // Each port the system lists becomes one entry, copied field by field.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PuertoSerie puerto;
        puerto.dispositivo = info.systemLocation();
        puerto.descripcion = info.description();
        puerto.fabricante = info.manufacturer();
        // A port counts as USB when the system gives a vendor identifier, or when its path names a
        // USB or ACM device, so /dev/ttyACM0 counts even without a vendor identifier.
        puerto.usb = info.hasVendorIdentifier() || puerto.dispositivo.contains(QLatin1String("USB"))
            || puerto.dispositivo.contains(QLatin1String("ACM"));
        puertos << puerto;
    }
    return ordenarPuertos(puertos);
}

QList<PuertoSerie> ordenarPuertos(QList<PuertoSerie> puertos)
{
    // A device's name and its number apart: ttyUSB2 before ttyUSB10.
    const auto clave = [](const QString &dispositivo) {
        // Trailing digits are split off: "ttyUSB10" gives ("ttyUSB", 10) and "ttyUSB2" gives
        // ("ttyUSB", 2), so 2 sorts first. A name without trailing digits gets number 0.
        qsizetype inicio = dispositivo.size();
        while (inicio > 0 && dispositivo.at(inicio - 1).isDigit())
            --inicio;
        // The whole name comes third to break ties, so "tty01" and "tty1", both ("tty", 1), still
        // get a fixed order.
        return std::make_tuple(dispositivo.left(inicio), dispositivo.mid(inicio).toULongLong(), dispositivo);
    };
    // The sort is stable, so ports with equal keys keep the order they came in.
    std::stable_sort(puertos.begin(), puertos.end(), [&clave](const PuertoSerie &a, const PuertoSerie &b) {
        // When only one of the two is USB, that one comes first.
        if (a.usb != b.usb)
            return a.usb;
        return clave(a.dispositivo) < clave(b.dispositivo);
    });
    return puertos;
}

bool sePuedeAbrir(const QString &dispositivo)
{
    // access() checks the process's real user and groups; it gives 0 only when both reading and
    // writing are allowed, and fails for a missing device.
    return ::access(QFile::encodeName(dispositivo).constData(), R_OK | W_OK) == 0;
}

QString consejoSinPermiso(const QString &dispositivo)
{
    // The group that owns the port is the one to join; a port that only
    // root owns is usually handed to dialout by the system's rules.
    QString grupo = QFileInfo(dispositivo).group();
    // The group is empty when the file or its group cannot be found.
    if (grupo.isEmpty() || grupo == QLatin1String("root"))
        grupo = QStringLiteral("dialout");
    return QStringLiteral(
               "No tiene permiso para abrir %1. Para usarlo: sudo usermod -aG %2 $USER, "
               "y vuelva a iniciar la sesión.")
        .arg(dispositivo, grupo);
}

QString detallesDelPuerto(const PuertoSerie &puerto)
{
    QString texto = puerto.descripcion;
    if (!puerto.fabricante.isEmpty() && !texto.contains(puerto.fabricante))
        texto += texto.isEmpty() ? puerto.fabricante : QStringLiteral(" (%1)").arg(puerto.fabricante);
    return texto;
}

// ---------------------------------------------------------------------------

ModeloPuertos::ModeloPuertos(std::function<bool(const QString &)> accesible, QObject *parent)
    : QAbstractListModel(parent)
    , accesible(std::move(accesible))
{
}

int ModeloPuertos::rowCount(const QModelIndex &padre) const
{
    // A flat list: a valid parent index has no child rows.
    return padre.isValid() ? 0 : int(lista.size());
}

QVariant ModeloPuertos::data(const QModelIndex &indice, int rol) const
{
    // A row past the end gives an empty value rather than reading outside the list.
    if (!indice.isValid() || indice.row() >= lista.size())
        return {};
    const int f = indice.row();
    switch (rol) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return texto(f);
    case Qt::EditRole: return lista[f].dispositivo;
    case Qt::ToolTipRole:
        // Only a port that cannot be opened gets the advice below its text.
        return accesibleEn(f) ? texto(f) : texto(f) + QLatin1Char('\n') + consejoSinPermiso(lista[f].dispositivo);
    default: return {};
    }
}

QString ModeloPuertos::texto(int f) const
{
    const PuertoSerie &puerto = lista.at(f);
    QString texto = puerto.dispositivo;
    const QString sobre = detallesDelPuerto(puerto);
    if (!sobre.isEmpty())
        texto += separador + sobre;
    if (!accesibleEn(f))
        texto += separador + QStringLiteral("sin permiso para abrirlo");
    return texto;
}

bool ModeloPuertos::poner(const QList<PuertoSerie> &nuevos)
{
    QList<bool> nuevosPermisos;
    for (const PuertoSerie &puerto : nuevos)
        nuevosPermisos << accesible(puerto.dispositivo);
    // Permissions are checked again on every call, so a user newly added to the port's group
    // refreshes unchanged ports too.
    if (nuevos == lista && nuevosPermisos == permisos)
        return false;
    beginResetModel();
    lista = nuevos;
    permisos = nuevosPermisos;
    endResetModel();
    return true;
}

int ModeloPuertos::fila(const QString &dispositivo) const
{
    for (int f = 0; f < lista.size(); ++f)
        if (lista[f].dispositivo == dispositivo)
            return f;
    return -1;
}
