// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>

// A serial port that the system knows of, as the player picks it.
struct PuertoSerie
{
    QString dispositivo; // /dev/ttyUSB0
    QString descripcion; // FT232R USB UART, where the system knows it
    QString fabricante;  // FTDI, where the system knows it
    bool usb = false;    // an adapter, the likeliest cable on today's computers
    bool operator==(const PuertoSerie &otro) const
    {
        return dispositivo == otro.dispositivo && descripcion == otro.descripcion && fabricante == otro.fabricante
            && usb == otro.usb;
    }
};

// The serial ports of this computer, USB adapters first, then by name.
// Pseudo-terminals and virtual cables are not among them: the player types
// those.
QList<PuertoSerie> puertosDelSistema();
// `puertos` in that order: USB adapters first, then by name as the player
// counts (ttyUSB2 before ttyUSB10).
QList<PuertoSerie> ordenarPuertos(QList<PuertoSerie> puertos);
// This user may read and write the device: a port of a group the user is
// not in (dialout, usually) fails to open.
bool sePuedeAbrir(const QString &dispositivo);
// What a player who may not open `dispositivo` does about it.
QString consejoSinPermiso(const QString &dispositivo);
// The description and maker of a port, where the system knows them.
QString detallesDelPuerto(const PuertoSerie &puerto);

// The serial ports offered by the start dialog's list. Each row shows the
// device with its description and maker, and says when this user may not
// open it; editing a row (Qt::EditRole) gives the bare device, which is what
// an editable combo box takes as its text.
class ModeloPuertos : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ModeloPuertos(std::function<bool(const QString &)> accesible, QObject *parent = nullptr);

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;

    // Replaces the rows; false, and nothing touched, when they are the same.
    bool poner(const QList<PuertoSerie> &nuevos);
    const QList<PuertoSerie> &puertos() const { return lista; }
    // The row of `dispositivo`, or -1.
    int fila(const QString &dispositivo) const;
    // Whether this user may open the port of `fila`.
    bool accesibleEn(int fila) const { return permisos.value(fila, true); }
    // The text of a row, as the list shows it.
    QString texto(int fila) const;

private:
    std::function<bool(const QString &)> accesible;
    QList<PuertoSerie> lista;
    QList<bool> permisos; // one per row, checked when the rows change
};
