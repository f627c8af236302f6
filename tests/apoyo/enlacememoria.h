// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/enlaceserie.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>

// A line in memory, the device of TransporteMemoria. What the test puts in
// waits "on the line" and enters the read buffer as room frees up, at most
// the buffer's size at a time, as the kernel hands a serial port its bytes;
// what the window writes is kept for the test to take.
class LineaMemoria : public QIODevice
{
    Q_OBJECT

public:
    explicit LineaMemoria(QObject *parent = nullptr);

    void setCapacidad(qint64 bytes) { capacidad = bytes; }

    // Bytes from the other computer. When room in the read buffer takes
    // them, readyRead is raised at once, inside this call (the link raises
    // its receive event from the event loop).
    void meter(const QByteArray &bytes);
    // What the window sent, since the last call.
    QByteArray sacar();
    // Bytes that wait on the line for room in the read buffer.
    qint64 enLinea() const { return linea.size(); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return recibido.size() + QIODevice::bytesAvailable(); }
    qint64 bytesToWrite() const override { return porAvisar; }

protected:
    qint64 readData(char *datos, qint64 maximo) override;
    qint64 writeData(const char *datos, qint64 cuantos) override;

private:
    bool rellenar();
    void avisarEnviados();

    qint64 capacidad = 1024;
    QByteArray linea;    // waiting for room in the read buffer
    QByteArray recibido; // the read buffer
    QByteArray enviado;
    qint64 porAvisar = 0; // written, its bytesWritten still to come
    bool rellenoPendiente = false;
};

// The link's bytes through memory, for tests and fuzzing only: a real
// window runs on it as on a serial port, with the same events, and the test
// feeds it bytes and reads what it sent. Receive and send-complete events
// come from the event loop, as the serial port's do.
class TransporteMemoria : public Transporte
{
    Q_OBJECT

public:
    explicit TransporteMemoria(QObject *parent = nullptr);

    void abrir(const QString &dispositivo, qint64 bufferLectura) override;
    void cerrar() override { linea.close(); }
    bool abierto() const override { return linea.isOpen(); }
    QIODevice *canal() const override;

    // The other computer is gone: the link fails as when a cable is pulled out.
    void cortar();

    LineaMemoria linea;
};

// A factory for OpcionesVentana::transporte that leaves, in `donde`, the
// transport it made.
inline auto transporteMemoria(TransporteMemoria *&donde)
{
    return [&donde]() -> std::unique_ptr<Transporte> {
        auto transporte = std::make_unique<TransporteMemoria>();
        donde = transporte.get();
        return transporte;
    };
}
