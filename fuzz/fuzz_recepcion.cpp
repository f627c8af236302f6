// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz targets: whatever the other computer may send, in whatever chunks the
// line delivers it, through the receive path of a real window: the window's
// link reads the bytes, its receive handler takes them, and the timer ticks
// that follow walk the tokens. The window must neither fail, nor end, nor
// leave a walk that never ends, nor decide the turn order without its own
// roll, nor read rolls that came together as one number, nor send a roll its
// player never made; the sanitizers watch the rest.
//
// Built twice from this file: fuzz_recepcion puts the bytes into the master
// of a real pseudo-terminal, as a serial line does; fuzz_memoria (with
// FUZZ_EN_MEMORIA) onto a line in memory with the serial port's 1024-byte
// read buffer and events, a few event-loop passes an input, so that
// thousands run every second.
//
// An input is one byte of settings followed by the bytes sent. The settings
// byte is counted from 'A', so that inputs written as text read well:
//   bits 0-1  where the game stands when the bytes arrive:
//             0  deciding who starts, nothing rolled yet
//             1  deciding who starts, this side has rolled
//             2  playing, waiting for the other side's roll
//             3  playing, token 1 walking this side's roll
//   bits 2-3  ticks between one chunk and the next: 0 until no walk is
//             under way, 1 none, 2 one, 3 three (after the last chunk,
//             always until no walk is under way)
//   bits 4-7  how the bytes are cut into chunks: 0 at every '|', which is
//             not sent; n > 0, n bytes at a time, '|' included
// "C 5" is a roll of 5 arriving in play; "A 5| 3" two rolls while deciding
// who starts; "Q" followed by bytes sends them one at a time.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#ifdef FUZZ_EN_MEMORIA
#include "apoyo/enlacememoria.h"
#endif
#include "game/recepcion.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int esperaMaximaMs = 2000; // for the window to take what was sent
constexpr int ticksMaximos = 1000;   // a walk is at most a few squares long

[[noreturn]] void fallo(const char *que)
{
    std::fprintf(stderr, "fuzz: %s\n", que);
    std::abort();
}

void procesarHastaLeido();

#ifdef FUZZ_EN_MEMORIA

OpcionesVentana enMemoria(TransporteMemoria *&linea)
{
    OpcionesVentana opciones;
    opciones.transporte = transporteMemoria(linea);
    return opciones;
}

// The window on a line in memory, and the other computer at its far end.
struct Banco
{
    TransporteMemoria *linea = nullptr;
    Lado lado{enMemoria(linea)};

    void meter(const QByteArray &bytes) { linea->linea.meter(bytes); }
    QByteArray sacar() { return linea->linea.sacar(); }
    // Bytes received and not yet taken by the receive handler: in the
    // link's read buffer, or on the line waiting for room in it.
    bool quedaPorLeer() const
    {
        const QIODevice *canal = lado->Comm1.canal();
        return (canal && canal->bytesAvailable() > 0) || linea->linea.enLinea() > 0;
    }
};

#else

// The window on a pseudo-terminal, and the other computer at its master.
struct Banco
{
    Pseudoterminal pty;
    Lado lado{pty.dispositivo()};

    void meter(const QByteArray &bytes)
    {
        qsizetype hecho = 0;
        while (hecho < bytes.size()) {
            const ssize_t n = ::write(pty.maestro(), bytes.constData() + hecho, size_t(bytes.size() - hecho));
            if (n > 0)
                hecho += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                fallo("cannot write to the pseudo-terminal");
            else
                procesarHastaLeido(); // the line is full: the window reads first
        }
    }
    QByteArray sacar() { return pty.leer(); }
    // Bytes received and not yet taken by the receive handler: waiting in
    // the port's buffer or in the device. Polling the device also makes the
    // kernel hand over what the master has just written.
    bool quedaPorLeer() const
    {
        const QSerialPort &puerto = lado->Comm1.puertoSerie();
        if (puerto.bytesAvailable() > 0)
            return true;
        pollfd dispositivo{puerto.handle(), POLLIN, 0};
        return puerto.isOpen() && ::poll(&dispositivo, 1, 0) > 0 && (dispositivo.revents & POLLIN);
    }
};

#endif

Banco *banco = nullptr;

// The player: answers "Ok" to every message box the moment it shows, so a
// win always plays again, and keeps what each box said. Answering at once,
// rather than looking for boxes now and then, keeps inputs that win fast.
RespondedorCajas *jugador = nullptr;
int eventosDelEnlace = 0; // OnComm events raised so far

frmSerpientes &ventana()
{
    return *banco->lado.w;
}

// The turn order as this side has decided it so far in the input: each
// decision (a starting token, or a tie) must use a roll that this side's
// player made in that attempt. Only "Turno" pressed before the bytes came
// makes one; the bytes alone never can.
struct Turno
{
    int tiradasPropias = 0; // rolls of this side not compared yet
    Entero16 juegoIniciado = 0;
    QString label2;
};
Turno turno;

void seguirElTurno(const frmSerpientes &w)
{
    const QString empate = QStringLiteral("Volver a tirar");
    const bool decidido = turno.juegoIniciado == 0 && w.juegoIniciado == 1;
    const bool empatado = w.Label2->text() == empate && turno.label2 != empate;
    if (decidido || empatado) {
        if (turno.tiradasPropias == 0)
            fallo("the turn order was decided without a roll of this side");
        --turno.tiradasPropias;
    }
    turno.juegoIniciado = w.juegoIniciado;
    turno.label2 = w.Label2->text();
}

// What must hold between any two events, whatever arrived.
void comprobar()
{
    frmSerpientes &w = ventana();
    seguirElTurno(w);
    // What the window shows as received is one roll message, or noise that
    // holds none; a digit alone may be either, as it came after a roll or
    // after noise.
    LecturaLinea trasRuido{true};
    const TextoRecibido mostrado = separarTiradas(trasRuido, w.lblRecibe->text());
    if (mostrado.tiradas.size() > 1 || (!mostrado.tiradas.isEmpty() && !mostrado.ruido.isEmpty()))
        fallo("rolls read together, or with noise, were taken as one text");
    if (w.terminado())
        fallo("the program ended on what arrived from the other computer");
    if (w.Timer1.Enabled() && w.Timer2.Enabled())
        fallo("both tokens walk at once");
    for (Entero16 casilla : {w.posFicha1, w.posFicha2})
        if (casilla < 1 || casilla > 100)
            fallo("a token left the board");
    if (w.direccion != 1 && w.direccion != -1)
        fallo("the walking direction is neither forwards nor back");
}

// Processes events until the window has taken everything sent. No nap
// between passes: it takes only a few, and naps would only slow the
// fuzzing down.
void procesarHastaLeido()
{
    const QDeadlineTimer plazo(esperaMaximaMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!banco->quedaPorLeer())
            return;
        if (plazo.hasExpired())
            fallo("the window did not take what arrived");
    }
}

// This side's roll has gone out and its send-complete event has run, as
// it has long before the other computer can answer: the input then starts
// from a settled state, and a roll of the last input cannot reach this one.
void procesarHastaEnviado(int eventosAntes)
{
    const QDeadlineTimer plazo(esperaMaximaMs);
    while (eventosDelEnlace == eventosAntes) {
        if (plazo.hasExpired())
            fallo("the window's roll did not go out");
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Sends a chunk the way the other computer would, and lets the window take it.
void enviar(const QByteArray &trozo)
{
    banco->meter(trozo);
    procesarHastaLeido();
    comprobar();
}

void tick(Temporizador &timer)
{
    if (timer.Enabled()) {
        timer.disparar();
        comprobar();
    }
}

void ticks(int rondas)
{
    frmSerpientes &w = ventana();
    for (int i = 0; i < rondas; ++i) {
        tick(w.Timer1);
        tick(w.Timer2);
    }
}

void ticksHastaQuieto()
{
    frmSerpientes &w = ventana();
    for (int i = 0; i < ticksMaximos; ++i) {
        if (!w.Timer1.Enabled() && !w.Timer2.Enabled())
            return;
        ticks(1);
    }
    fallo("a walk never ends");
}

// Both players press "Turno", 4 against 2: this side starts, or the other.
void decidir(Lado &lado, bool empiezaEsteLado)
{
    const int eventos = eventosDelEnlace;
    lado.tiradas = {empiezaEsteLado ? 4 : 2};
    lado->cmdturno->click();
    procesarHastaEnviado(eventos);
    enviar(empiezaEsteLado ? " 2" : " 4");
    if (lado->juegoIniciado != 1 || lado->cmdTirar1->Visible() != empiezaEsteLado)
        fallo("the turn order did not go as both players rolled");
}

// A new game, as the menu starts it, with the game's numbers as a fresh
// program has them and the same die as every other input: an input always
// does the same thing.
void juegoNuevo(int situacion)
{
    Lado &lado = banco->lado;
    frmSerpientes &w = ventana();
    (void)banco->sacar(); // what this side sent last time
    lado.siguienteSemilla = 1;
    w.mnuJuego_Nuevo->trigger();
    // Mid-game, Nuevo asks first; the player (always Aceptar) said yes, and
    // that question is no box that the input made.
    jugador->vistas.clear();
    w.dado = w.dadoFicha1 = w.dadoFicha2 = w.contador1 = w.contador2 = 0;
    w.aleatorio = 0;
    w.Label2->setText(QString());

    // Every situation but the first rolls once; deciding who starts in the
    // set-up uses that roll.
    turno = {situacion == 0 ? 0 : 1, w.juegoIniciado, w.Label2->text()};
    switch (situacion) {
    case 0: break;
    case 1: {
        const int eventos = eventosDelEnlace;
        w.cmdturno->click();
        procesarHastaEnviado(eventos);
        break;
    }
    case 2:
        // Both pressed "Turno" and the other side starts.
        decidir(lado, false);
        break;
    case 3: {
        // This side starts, and the player rolls.
        decidir(lado, true);
        const int eventos = eventosDelEnlace;
        w.cmdTirar1->click();
        procesarHastaEnviado(eventos);
        if (!w.Timer1.Enabled())
            fallo("the roll did not start token 1's walk");
        break;
    }
    }
    turno.juegoIniciado = w.juegoIniciado; // the set-up's own decision
    turno.label2 = w.Label2->text();
    (void)banco->sacar(); // the set-up's rolls
    comprobar();
}

QList<QByteArray> trocear(const QByteArray &bytes, int tamano)
{
    if (tamano == 0)
        return bytes.split('|');
    QList<QByteArray> trozos;
    for (qsizetype i = 0; i < bytes.size(); i += tamano)
        trozos << bytes.mid(i, tamano);
    return trozos;
}

bool esCajaDeVictoria(const QString &texto)
{
    return texto == QLatin1String("Ganaste Ficha 1") || texto == QLatin1String("Ganaste Ficha 2")
        || texto == QLatin1String("quieres volver a jugar");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static int argcQt = 1;
    static char *argvQt[] = {(*argv)[0], nullptr};
    (void)argc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    new QApplication(argcQt, argvQt); // lives as long as the process
    jugador = new RespondedorCajas;   // it also hushes the offscreen platform's warning at every box
    jugador->siempre = QMessageBox::Ok;
    banco = new Banco;
    QObject::connect(&ventana().Comm1, &EnlaceSerie::OnComm, [] { ++eventosDelEnlace; });
    if (ventana().terminado() || !ventana().Comm1.PortOpen())
        fallo("the window could not open its line");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tamano)
{
    if (tamano == 0)
        return -1;
    const auto ajustes = std::uint8_t(datos[0] - 'A');
    const int situacion = ajustes & 3;
    static constexpr int ticksEntreTrozos[] = {-1, 0, 1, 3};
    const int entreTrozos = ticksEntreTrozos[(ajustes >> 2) & 3];
    const QByteArray bytes(reinterpret_cast<const char *>(datos) + 1, qsizetype(tamano - 1));
    const QList<QByteArray> trozos = trocear(bytes, ajustes >> 4);

    juegoNuevo(situacion);
    for (const QByteArray &trozo : trozos) {
        enviar(trozo);
        if (entreTrozos < 0)
            ticksHastaQuieto();
        else
            ticks(entreTrozos);
    }
    ticksHastaQuieto();
    if (!banco->sacar().isEmpty())
        fallo("the window sent a roll that its player never made");

    for (const CajaVista &caja : jugador->vistas)
        if (!esCajaDeVictoria(caja.texto))
            fallo(qPrintable(QStringLiteral("an unexpected message box: ") + caja.texto));
    return 0;
}
