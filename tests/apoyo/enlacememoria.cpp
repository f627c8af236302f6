// SPDX-License-Identifier: GPL-3.0-or-later

#include "enlacememoria.h"

#include <cstring>

LineaMemoria::LineaMemoria(QObject *parent)
    : QIODevice(parent)
{
}

void LineaMemoria::meter(const QByteArray &bytes)
{
    // New bytes queue behind those already waiting, so order holds; readyRead is raised only if
    // some entered the buffer.
    linea += bytes;
    if (rellenar())
        emit readyRead();
}

QByteArray LineaMemoria::sacar()
{
    QByteArray todo;
    // The swap empties `enviado`, so each byte is handed out once.
    todo.swap(enviado);
    return todo;
}

bool LineaMemoria::rellenar()
{
    if (!isOpen())
        return false;
    // Room left: a capacity of 1024 with 1000 buffered gives 24. A capacity of 0 or less sets no
    // limit, so everything waiting fits.
    const qint64 cabe = capacidad > 0 ? capacidad - recibido.size() : linea.size();
    if (cabe <= 0 || linea.isEmpty())
        return false;
    recibido += linea.left(cabe);
    linea.remove(0, std::min<qint64>(cabe, linea.size()));
    return true;
}

qint64 LineaMemoria::readData(char *datos, qint64 maximo)
{
    const qint64 n = std::min<qint64>(maximo, recibido.size());
    std::memcpy(datos, recibido.constData(), size_t(n));
    recibido.remove(0, n);
    // Room freed: what waits on the line comes in from the event loop, as
    // the serial port takes more from the kernel.
    if (!linea.isEmpty() && !rellenoPendiente) {
        rellenoPendiente = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                rellenoPendiente = false;
                if (rellenar())
                    emit readyRead();
            },
            Qt::QueuedConnection);
    }
    return n;
}

qint64 LineaMemoria::writeData(const char *datos, qint64 cuantos)
{
    enviado.append(datos, cuantos);
    // Only the first write since the last notice queues one; later writes add to porAvisar, and a
    // single bytesWritten covers them all.
    if (porAvisar == 0)
        QMetaObject::invokeMethod(this, &LineaMemoria::avisarEnviados, Qt::QueuedConnection);
    porAvisar += cuantos;
    return cuantos;
}

void LineaMemoria::avisarEnviados()
{
    const qint64 escritos = porAvisar;
    porAvisar = 0;
    // The count is cleared even when the line has closed meanwhile; then no signal is raised.
    if (escritos > 0 && isOpen())
        emit bytesWritten(escritos);
}

// ---------------------------------------------------------------------------

TransporteMemoria::TransporteMemoria(QObject *parent)
    : Transporte(parent)
{
    seguir(&linea);
}

void TransporteMemoria::abrir(const QString &, qint64 bufferLectura)
{
    // The read buffer size becomes the line's capacity; 0 removes the limit, as rellenar shows.
    linea.setCapacidad(bufferLectura);
    linea.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

QIODevice *TransporteMemoria::canal() const
{
    // Null while the line is closed.
    return linea.isOpen() ? const_cast<LineaMemoria *>(&linea) : nullptr;
}

void TransporteMemoria::cortar()
{
    // A line that is already closed is left alone, so fallo is raised once for each time the line
    // is open.
    if (!linea.isOpen())
        return;
    linea.close();
    emit fallo(std::make_exception_ptr(ErrorEnlacePerdido(QStringLiteral("la línea en memoria"), false)));
}
