// SPDX-License-Identifier: GPL-3.0-or-later

#include "senales.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The read end [0] is watched by the notifier and the write end [1] is written by the handler;
// both are -1 while no pipe is open.
int tuberia[2] = {-1, -1};
constexpr int senales[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void alRecibirSenal(int senal)
{
    // write() can change errno; it is restored so the interrupted code sees its own value.
    const int errnoGuardado = errno;
    const unsigned char numero = static_cast<unsigned char>(senal);
    // The pipe is non-blocking: when it is full the byte is dropped instead of stalling the
    // handler.
    [[maybe_unused]] const ssize_t escrito = ::write(tuberia[1], &numero, 1);
    errno = errnoGuardado;
}

} // namespace

AvisoDeSenales::AvisoDeSenales(std::function<void(int)> alLlegar, QObject *parent)
    : QObject(parent)
    , alLlegar(std::move(alLlegar))
{
    // If the pipe cannot be made, no handler is installed, and the signals keep their default
    // action.
    if (::pipe2(tuberia, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    aviso = new QSocketNotifier(tuberia[0], QSocketNotifier::Read, this);
    connect(aviso, &QSocketNotifier::activated, this, &AvisoDeSenales::leer);
    struct sigaction accion
    {
    };
    accion.sa_handler = alRecibirSenal;
    sigemptyset(&accion.sa_mask);
    // With SA_RESTART, system calls the signal interrupted start again instead of failing with
    // EINTR.
    accion.sa_flags = SA_RESTART;
    for (int senal : senales)
        ::sigaction(senal, &accion, nullptr);
}

AvisoDeSenales::~AvisoDeSenales()
{
    // The default actions return before the pipe closes, so a late signal does not write to a
    // closed descriptor.
    for (int senal : senales)
        std::signal(senal, SIG_DFL);
    delete aviso;
    for (int &fd : tuberia) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void AvisoDeSenales::leer()
{
    unsigned char numero = 0;
    // One byte per signal; the loop drains every waiting byte and ends when the non-blocking read
    // finds the pipe empty.
    while (::read(tuberia[0], &numero, 1) == 1)
        if (alLlegar)
            alLlegar(numero);
}
