// SPDX-License-Identifier: GPL-3.0-or-later

#include "pseudoterminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

// The kernel's termios2 tells the speeds as numbers; it does not mix with
// the C library's <termios.h>, which this file leaves out.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

Pseudoterminal::Pseudoterminal()
{
    // The master is opened without becoming a controlling terminal and without blocking; it must
    // be granted and unlocked before the slave named by ptsname can be opened.
    fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0)
        throw std::runtime_error("cannot make a pseudo-terminal");
    nombre = QString::fromLocal8Bit(ptsname(fd));
}

Pseudoterminal::~Pseudoterminal()
{
    cerrar();
}

LineaPty Pseudoterminal::linea() const
{
    // On the master the terminal calls read the other end's settings.
    termios2 t{};
    // termios2 gives the speeds as plain numbers, so a program's chosen rate is read directly
    // rather than as a speed constant.
    if (::ioctl(fd, TCGETS2, &t) != 0)
        throw std::runtime_error("cannot read the pseudo-terminal's line");
    return {t.c_cflag, t.c_iflag, t.c_ispeed, t.c_ospeed};
}

void Pseudoterminal::escribir(const QByteArray &bytes)
{
    qsizetype hecho = 0;
    // Writes until every byte is out, retrying at once on EAGAIN, EINTR or a zero write, so a full
    // line keeps this loop spinning until the other end reads.
    while (hecho < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + hecho, size_t(bytes.size() - hecho));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("cannot write to the pseudo-terminal");
        if (n > 0)
            hecho += n;
    }
}

QByteArray Pseudoterminal::leer()
{
    QByteArray todo;
    char trozo[4096];
    for (;;) {
        // The non-blocking master makes read fail with EAGAIN once nothing waits, which ends the
        // loop; the result is everything that was waiting, possibly empty.
        const ssize_t n = ::read(fd, trozo, sizeof trozo);
        if (n <= 0)
            break;
        todo.append(trozo, n);
    }
    return todo;
}

// Waits at most `ms` for `cuantos` bytes and returns what came either way: fewer on a timeout, or
// more when they arrive together.
QByteArray Pseudoterminal::leerHasta(int cuantos, int ms)
{
    QByteArray todo = leer();
    (void)QTest::qWaitFor(
        [&] {
            todo += leer();
            return todo.size() >= cuantos;
        },
        ms);
    return todo;
}

void Pseudoterminal::cerrar()
{
    // Setting `fd` to -1 afterwards makes a second close, such as the destructor's after an
    // explicit one, do nothing.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

CableVirtual::CableVirtual(bool automatico)
{
    // Without notifiers the bytes wait on the cable until pasar() is called; with them each end's
    // bytes are carried whole as soon as that master becomes readable.
    if (!automatico)
        return;
    avisoA = std::make_unique<QSocketNotifier>(a.maestro(), QSocketNotifier::Read);
    avisoB = std::make_unique<QSocketNotifier>(b.maestro(), QSocketNotifier::Read);
    constexpr qsizetype todo = std::numeric_limits<qsizetype>::max();
    connect(avisoA.get(), &QSocketNotifier::activated, this, [this] { llevar(a, b, deAaB, enCaminoAaB, todo); });
    connect(avisoB.get(), &QSocketNotifier::activated, this, [this] { llevar(b, a, deBaA, enCaminoBaA, todo); });
}

CableVirtual::~CableVirtual() = default;

OpcionesVentana CableVirtual::extremoDeA() const
{
    OpcionesVentana opciones;
    opciones.dispositivo = extremoA();
    return opciones;
}

OpcionesVentana CableVirtual::extremoDeB() const
{
    OpcionesVentana opciones;
    opciones.dispositivo = extremoB();
    return opciones;
}

int CableVirtual::pasar(qsizetype maximo)
{
    // The result adds what moved each way, so 0 means neither side had anything to carry.
    return llevar(a, b, deAaB, enCaminoAaB, maximo) + llevar(b, a, deBaA, enCaminoBaA, maximo);
}

int CableVirtual::llevar(Pseudoterminal &desde, Pseudoterminal &hacia, QByteArray &registro, QByteArray &enCamino,
                         qsizetype maximo)
{
    // New bytes are appended behind any held back by an earlier, smaller `maximo`, so bytes still
    // on the cable stay ahead of newer ones.
    enCamino += desde.leer();
    return entregar(enCamino, maximo, registro, [&hacia](const QByteArray &trozo) { hacia.escribir(trozo); });
}

bool esperarEventos(const std::function<bool()> &hecho, int ms)
{
    // The condition is checked before the deadline, so one that already holds returns true even
    // with `ms` 0; the 5 ms timer keeps WaitForMoreEvents from sleeping past the deadline when no
    // other event comes.
    const QDeadlineTimer plazo(ms);
    // Wakes the wait now and then, so that the deadline is seen even when
    // no event comes.
    QTimer despertador;
    despertador.start(5);
    while (!hecho()) {
        if (plazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
