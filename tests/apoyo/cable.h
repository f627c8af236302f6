// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/frmserpientes.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <limits>

// What joins the two windows of a table, whatever it is made of (a virtual
// null-modem cable, a TCP connection): bytes wait on it until the test
// carries them, so that the test decides the order of every event.
class Cable
{
public:
    virtual ~Cable() = default;

    // How each window reaches its end.
    virtual OpcionesVentana extremoDeA() const = 0;
    virtual OpcionesVentana extremoDeB() const = 0;
    // Called once both windows are set up, before the first pass: the
    // moment to finish joining what needs both ends. False when it failed.
    virtual bool unir(frmSerpientes &a, frmSerpientes &b)
    {
        Q_UNUSED(a);
        Q_UNUSED(b);
        return true;
    }

    // Carries everything waiting, both ways, and returns how many bytes
    // moved. Bytes read in the same pass go over in chunks of trocear(n).
    int pasar() { return pasar(std::numeric_limits<qsizetype>::max()); }
    // Carries at most `maximo` bytes each way; the rest stays on the cable
    // for the next pass. pasar(1) delivers a message one byte at a time, as
    // a slow line does.
    virtual int pasar(qsizetype maximo) = 0;
    // Bytes reach B as if A had sent them (not recorded in deAaB).
    virtual void llegaAB(const QByteArray &bytes) = 0;

    std::function<QList<QByteArray>(const QByteArray &)> trocear;

    // Everything that went from A to B, and from B to A.
    QByteArray deAaB;
    QByteArray deBaA;

protected:
    // Takes at most `maximo` bytes of what is on the way, records them in
    // `registro` and hands them to `escribir` in the chunks that trocear
    // chooses. Returns how many bytes went.
    int entregar(QByteArray &enCamino, qsizetype maximo, QByteArray &registro,
                 const std::function<void(const QByteArray &)> &escribir)
    {
        const QByteArray bytes = enCamino.left(maximo);
        enCamino.remove(0, bytes.size());
        if (bytes.isEmpty())
            return 0;
        registro += bytes;
        const QList<QByteArray> trozos = trocear ? trocear(bytes) : QList<QByteArray>{bytes};
        for (const QByteArray &trozo : trozos)
            escribir(trozo);
        return int(bytes.size());
    }
};
