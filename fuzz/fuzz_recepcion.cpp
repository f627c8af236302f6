// Fuzz target: whatever the other computer may send, in whatever chunks the
// line delivers it, through the receive path of a real window: the bytes go
// onto a line in memory (the tests' transport, with the serial port's
// 1024-byte read buffer and events), the window's link reads them, its
// receive handler takes them, and the timer ticks that follow walk the
// tokens. Memory rather than a pseudo-terminal keeps each input to a few
// event-loop passes, so that thousands run every second. The window must neither fail, nor end, nor leave a walk that
// never ends; the sanitizers watch the rest.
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

#include "apoyo/enlacememoria.h"
#include "apoyo/lado.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int esperaMaximaMs = 2000; // for the window to take what was sent
constexpr int ticksMaximos = 1000;   // a walk is at most a few squares long

OpcionesVentana enMemoria(TransporteMemoria *&linea)
{
    OpcionesVentana opciones;
    opciones.transporte = transporteMemoria(linea);
    return opciones;
}

struct Banco
{
    TransporteMemoria *linea = nullptr;
    Lado lado{enMemoria(linea)};
};
Banco *banco = nullptr;
int eventosDelEnlace = 0; // OnComm events raised so far

[[noreturn]] void fallo(const char *que)
{
    std::fprintf(stderr, "fuzz_recepcion: %s\n", que);
    std::abort();
}

frmSerpientes &ventana()
{
    return *banco->lado.w;
}

// What must hold between any two events, whatever arrived.
void comprobar()
{
    frmSerpientes &w = ventana();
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

// Bytes received and not yet taken by the receive handler: in the link's
// read buffer, or on the line waiting for room in it.
bool quedaPorLeer()
{
    const QIODevice *canal = ventana().Comm1.canal();
    return (canal && canal->bytesAvailable() > 0) || banco->linea->linea.enLinea() > 0;
}

// Processes events until the window has taken everything sent. No nap
// between passes: it takes only a few, and naps would only slow the
// fuzzing down.
void procesarHastaLeido()
{
    const QDeadlineTimer plazo(esperaMaximaMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!quedaPorLeer())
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
    banco->linea->linea.meter(trozo);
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

// A new game, as the menu starts it, with the game's numbers as a fresh
// program has them and the same die as every other input: an input always
// does the same thing.
void juegoNuevo(int situacion)
{
    Lado &lado = banco->lado;
    frmSerpientes &w = ventana();
    (void)banco->linea->linea.sacar(); // what this side sent last time
    lado.siguienteSemilla = 1;
    w.mnuJuego_Nuevo->trigger();
    w.dado = w.dadoFicha1 = w.dadoFicha2 = w.contador1 = w.contador2 = 0;
    w.aleatorio = 0;
    w.Label2->setText(QString());

    const int eventos = eventosDelEnlace;
    switch (situacion) {
    case 0:
        break;
    case 1:
        w.cmdturno->click();
        procesarHastaEnviado(eventos);
        break;
    case 2:
        decidirQuienEmpieza(w, false);
        break;
    case 3:
        // This side starts, and the player rolls.
        decidirQuienEmpieza(w, true);
        w.cmdTirar1->click();
        procesarHastaEnviado(eventos);
        if (!w.Timer1.Enabled())
            fallo("the roll did not start token 1's walk");
        break;
    }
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

// The player: answers "Ok" to every message box the moment it shows, so a
// win always plays again, and keeps what each box said. Answering at once,
// rather than looking for boxes now and then, keeps inputs that win fast.
class Jugador : public QObject
{
public:
    Jugador() { qApp->installEventFilter(this); }

    QStringList textos;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *caja = qobject_cast<QMessageBox *>(objeto);
        if (caja && evento->type() == QEvent::Show) {
            textos << caja->property("textoOriginal").toString();
            QPointer<QMessageBox> viva(caja);
            QMetaObject::invokeMethod(
                caja,
                [viva] {
                    if (!viva)
                        return;
                    if (QAbstractButton *ok = viva->button(QMessageBox::Ok))
                        ok->click();
                    else
                        viva->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};
Jugador *jugador = nullptr;

bool esCajaDeVictoria(const QString &texto)
{
    return texto == QLatin1String("Ganaste Ficha 1") || texto == QLatin1String("Ganaste Ficha 2")
        || texto == QLatin1String("quieres volver a jugar");
}

// Qt's offscreen platform warns at every message box that it cannot size
// windows to their contents; thousands of boxes a minute would bury any
// other message.
QtMessageHandler mensajesDeQt = nullptr;

void filtrarMensajes(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (!texto.contains(QLatin1String("propagateSizeHints")))
        mensajesDeQt(tipo, contexto, texto);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static int argcQt = 1;
    static char *argvQt[] = {(*argv)[0], nullptr};
    (void)argc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    mensajesDeQt = qInstallMessageHandler(filtrarMensajes);
    new QApplication(argcQt, argvQt); // lives as long as the process
    jugador = new Jugador;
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

    jugador->textos.clear();
    juegoNuevo(situacion);
    for (const QByteArray &trozo : trozos) {
        enviar(trozo);
        if (entreTrozos < 0)
            ticksHastaQuieto();
        else
            ticks(entreTrozos);
    }
    ticksHastaQuieto();

    for (const QString &texto : jugador->textos)
        if (!esCajaDeVictoria(texto))
            fallo(qPrintable(QStringLiteral("an unexpected message box: ") + texto));
    return 0;
}
