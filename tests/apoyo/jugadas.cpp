// SPDX-License-Identifier: GPL-3.0-or-later

#include "jugadas.h"

#include <QAbstractSocket>
#include <QSerialPort>
#include <QSignalSpy>

#include <sys/ioctl.h>

bool todoLeido(const Lado &lado)
{
    const QIODevice *canal = lado->Comm1.canal();
    if (!canal)
        return true;
    qintptr descriptor = -1;
    if (const auto *puerto = qobject_cast<const QSerialPort *>(canal))
        descriptor = puerto->handle();
    else if (const auto *socket = qobject_cast<const QAbstractSocket *>(canal))
        descriptor = socket->socketDescriptor();
    int enEspera = 0;
    if (descriptor >= 0)
        ::ioctl(int(descriptor), FIONREAD, &enEspera);
    return enEspera == 0 && canal->bytesAvailable() == 0;
}

bool recibir(Lado &lado, Pseudoterminal &otro, const QByteArray &bytes)
{
    QSignalSpy eventos(&lado->Comm1, &EnlaceSerie::OnComm);
    otro.escribir(bytes);
    return esperarEventos([&] { return !eventos.isEmpty() && todoLeido(lado); });
}

bool tirar(Lado &lado, Pseudoterminal &otro, BotonComando *boton, int tirada)
{
    if (!boton->isEnabled() || !boton->Visible())
        return false;
    QSignalSpy eventos(&lado->Comm1, &EnlaceSerie::OnComm);
    const qsizetype pendientes = lado.tiradas.size();
    lado.tiradas.prepend(tirada);
    boton->click();
    if (lado.tiradas.size() > pendientes) {
        // The click rolled nothing, as when a walk under way ends in a win.
        lado.tiradas.removeFirst();
        return false;
    }
    // The send-complete event comes once the port has written the roll,
    // which the far end can then read. No naps in the wait: the fuzz target
    // decides who starts for every other input.
    const QByteArray esperado = textoTirada(Entero16(tirada)).toLatin1();
    QByteArray llegado;
    const bool enviado = esperarEventos([&] {
        llegado += otro.leer();
        return !eventos.isEmpty() && llegado.size() >= esperado.size();
    });
    return enviado && llegado == esperado;
}

bool decidirQuienEmpieza(Lado &lado, Pseudoterminal &otro, int propia, int otra)
{
    return tirar(lado, otro, lado->cmdturno, propia) && recibir(lado, otro, textoTirada(Entero16(otra)).toLatin1());
}

bool decidirQuienEmpieza(Lado &lado, Pseudoterminal &otro, bool empiezaEsteLado)
{
    return decidirQuienEmpieza(lado, otro, empiezaEsteLado ? 4 : 2, empiezaEsteLado ? 2 : 4)
        && lado->juegoIniciado == 1;
}
