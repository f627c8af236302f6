// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/errorejecucion.h"

#include "bloqueo.h"
#include "transporte.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <optional>

// Opening the port failed: which device, and the system's reason or the
// setting that the device refused ("el dispositivo no admite paridad par").
class ErrorPuerto : public ErrorEjecucion
{
public:
    ErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo, const QString &razon);

    QString dispositivo;
    QSerialPort::SerialPortError codigo;
    QString razon;
    // The lock that kept the port closed, when one did: its file, and what
    // the lock says. Either a program holds the port, here or (as the lock
    // says) on another computer; or the lock was left behind and cannot be
    // removed, by this user or, in a read-only folder, by anyone; or it is
    // no lock that a program wrote. With no file, the lock is the device's
    // own (flock), and `dueno` names its holder where the system tells.
    QString archivoBloqueo;
    DuenoBloqueo dueno;
    bool bloqueoDelDispositivo = false;
    bool carpetaSoloLectura = false;
};

// The serial port as the link's transport.
class TransporteSerie : public Transporte
{
    Q_OBJECT

public:
    explicit TransporteSerie(QObject *parent = nullptr);

    // Opens the device by its real path (see rutaReal), after the lock
    // checks; throws ErrorPuerto when it cannot.
    void abrir(const QString &dispositivo, qint64 bufferLectura) override;
    void cerrar() override;
    bool abierto() const override { return puerto.isOpen(); }
    QIODevice *canal() const override;
    // Sets the line of the port; an open one is read back from the device,
    // which may keep a line of its own.
    std::optional<QString> ajustarLinea(const LineaPedida &linea) override;

    QSerialPort &puertoSerie() { return puerto; }

private:
    void alFallar(QSerialPort::SerialPortError error);

    QSerialPort puerto;
    BloqueoDispositivo bloqueoDispositivo; // held while the port is open
    QString nombre;                        // the device as it was named
};
