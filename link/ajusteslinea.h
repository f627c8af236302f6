// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// Line settings read from their text, such as "9600,n,8,1": baud rate,
// parity (n, e, o, m, s), data bits (5..8) and stop bits (1, 1.5, 2).
struct AjustesLinea
{
    qint32 baudios = 9600;
    QSerialPort::Parity paridad = QSerialPort::NoParity;
    QSerialPort::DataBits bitsDatos = QSerialPort::Data8;
    QSerialPort::StopBits bitsParada = QSerialPort::OneStop;
};

// The settings of a text, or nothing when the text is malformed.
std::optional<AjustesLinea> leerAjustes(const QString &texto);

// Handshaking modes, numbered as the link's Handshaking property takes them.
enum ControlFlujo : qint32 {
    sinControlFlujo = 0,
    controlXonXoff = 1,
    controlRtsCts = 2,
    controlRtsCtsYXonXoff = 3,
};

// One setting of a line: what a device may refuse.
enum class ParteLinea { baudios, bitsDatos, paridad, bitsParada, controlFlujo };

// The setting `parte` of `ajustes` and handshaking `modo`, in words for the
// player: "paridad par", "7 bits de datos", "control de flujo RTS/CTS".
QString describirAjuste(ParteLinea parte, const AjustesLinea &ajustes, qint32 modo);

// What an open device's line holds, read back from the device itself.
struct LineaDispositivo
{
    qint32 baudios = 0; // 0: this system cannot tell
    int bitsDatos = 8;
    QSerialPort::Parity paridad = QSerialPort::NoParity;
    bool dosBitsParada = false;
    bool rtsCts = false;
    bool xonXoff = false; // both directions: XON/XOFF on output and on input
};

#ifdef Q_OS_UNIX
// The line of the device open on `descriptor`, or nothing when it cannot be
// read (`*razon` then says why).
std::optional<LineaDispositivo> leerLinea(qintptr descriptor, QString *razon);

// Adds XON/XOFF in both directions to the line of the device open on
// `descriptor`, keeping everything else. False when the system refuses.
bool anadirXonXoff(qintptr descriptor);
#endif

// The first setting, in the order the line is set (baud rate, data bits,
// parity, stop bits, handshaking), that `linea` does not hold of `ajustes`
// and handshaking `modo`; nothing when it holds them all.
std::optional<ParteLinea> ajusteNoRetenido(const LineaDispositivo &linea, const AjustesLinea &ajustes, qint32 modo);
