// SPDX-License-Identifier: GPL-3.0-or-later

#include "intercambioterminal.h"

#include "link/transporteinternet.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace {

// Player messages go to standard error, flushed at once, so that standard output carries nothing
// but the codes and a prompt shows up even while the program waits for input.
void decir(const QString &texto)
{
    std::fputs(texto.toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
}

// Reads standard input as it comes, and hands every line with something on
// it to the transport.
class LectorCodigos : public QObject
{
public:
    // Parented to the transport, so it is destroyed along with it; that is why
    // intercambiarPorTerminal can create it with a bare new and never delete it. The notifier
    // fires whenever standard input has bytes to read.
    explicit LectorCodigos(TransporteInternet &transporte)
        : QObject(&transporte)
        , transporte(transporte)
        , aviso(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&aviso, &QSocketNotifier::activated, this, &LectorCodigos::leer);
    }

private:
    void leer()
    {
        char trozo[4096];
        // One read per notification takes only what is ready, so the event loop is never held
        // waiting for a line to finish.
        const ssize_t leidos = ::read(STDIN_FILENO, trozo, sizeof trozo);
        // A return of 0 is end of input and a negative one is an error. Either way the notifier is
        // disabled so it stops firing on a finished descriptor, and the transport learns that no
        // more codes will come.
        if (leidos <= 0) {
            aviso.setEnabled(false);
            transporte.sinMasCodigos();
            return;
        }
        // Bytes gather here until a newline arrives, so a line split across reads is joined. For
        // example, "abc" then "def\n" gives the single line "abcdef".
        pendiente.append(trozo, leidos);
        // A line far longer than any code is no code: it is not kept.
        if (pendiente.size() > 64 * 1024)
            pendiente.clear();
        qsizetype fin;
        while ((fin = pendiente.indexOf('\n')) >= 0) {
            // Trimming drops a pasted carriage return and any surrounding spaces; a line left
            // empty is skipped rather than sent as a code.
            const QString linea = QString::fromLocal8Bit(pendiente.left(fin)).trimmed();
            // fin + 1 removes the newline too, so the next indexOf finds the following line.
            pendiente.remove(0, fin + 1);
            if (!linea.isEmpty())
                transporte.codigoDelOtro(linea);
        }
    }

    TransporteInternet &transporte;
    QSocketNotifier aviso;
    QByteArray pendiente;
};

} // namespace

std::optional<QByteArray> leerClaveTurn(int descriptor, const QString &usuario, const QString &servidor)
{
    termios antes{};
    const bool terminal = ::isatty(descriptor) && ::tcgetattr(descriptor, &antes) == 0;
    if (terminal) {
        decir(QStringLiteral("Contraseña de %1 en el servidor de retransmisión %2 (no se ve al escribirla):")
                  .arg(usuario, servidor));
        termios sinEco = antes;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        (void)::tcsetattr(descriptor, TCSAFLUSH, &sinEco);
    }
    QByteArray clave;
    bool completa = false;
    char letra;
    // A line far longer than any password is no password.
    while (clave.size() < 4096) {
        const ssize_t leidos = ::read(descriptor, &letra, 1);
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos <= 0)
            break;
        if (letra == '\n') {
            completa = true;
            break;
        }
        clave += letra;
    }
    if (terminal) {
        (void)::tcsetattr(descriptor, TCSAFLUSH, &antes);
        std::fputc('\n', stderr);
    }
    if (clave.endsWith('\r'))
        clave.chop(1);
    if (!completa && clave.isEmpty())
        return std::nullopt;
    return clave;
}

void intercambiarPorTerminal(TransporteInternet &transporte)
{
    const bool invita = transporte.papel() == FabricaInternet::Papel::Invita;
    new LectorCodigos(transporte);
    decir(invita ? QStringLiteral("Buscando las direcciones de este equipo…")
                 : QStringLiteral("Pegue aquí la invitación del otro jugador (y pulse Intro):"));
    // Each connection uses the transport as its context object, so the lambdas go away with the
    // transport. The code is written to stdout as one Latin-1 line.
    QObject::connect(&transporte, &TransporteInternet::codigoPropio, &transporte, [invita](const QString &codigo) {
        // The validity is shown in whole minutes by integer division: a vigencia of 600 seconds
        // prints 10.
        decir(invita ? QStringLiteral("Envíe esta invitación al otro jugador (vale %1 minutos):")
                           .arg(CodigoIce::vigencia / 60)
                     : QStringLiteral("Envíe esta respuesta al otro jugador:"));
        std::fputs(codigo.toLatin1().append('\n').constData(), stdout);
        std::fflush(stdout);
        // Only the inviter has a further step, pasting the answer. The joiner's exchange ends once
        // its answer is printed.
        if (invita)
            decir(QStringLiteral("Pegue aquí su respuesta (y pulse Intro):"));
    });
    QObject::connect(&transporte, &TransporteInternet::codigoRechazado, &transporte, [](const QString &razon) {
        decir(razon);
        decir(QStringLiteral("Pegue el código de nuevo:"));
    });
    QObject::connect(&transporte, &TransporteInternet::buscando, &transporte,
                     [] { decir(QStringLiteral("Buscando un camino hasta el otro equipo…")); });
    QObject::connect(&transporte, &Transporte::suceso, &transporte, [](const SucesoEnlace &suceso) {
        if (suceso.tipo == SucesoEnlace::Tipo::Conectado)
            decir(
                QStringLiteral("Conectado con %1: la partida empieza en la ventana del juego.").arg(suceso.otroEquipo));
    });
}
