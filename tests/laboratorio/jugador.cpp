// SPDX-License-Identifier: GPL-3.0-or-later

// One end of the lab's game, in one of its homes: the game's window started
// as the program starts it from the same command line (the codes through
// the terminal, the module from the program's own folder, since this
// player is built beside the program), and a player who presses "Turno"
// once the link is up, rolling the number given by --roll. Its later rolls
// come from a die seeded with --seed (or else that number): the same game
// every run, one that the test chooses.
//
// With --whole-game, the player plays on to the win: "Tirar Dado" whenever
// it is offered, each walk ticked at once rather than a square per half
// second. The win's "quieres volver a jugar" is answered with Aceptar
// (`again`: a new game waits, the link still up) or, once this program gets
// SIGTERM (the test's word that both ends are done), with Cancelar
// (`quit`: the program ends as a player ends it).
//
// What the window shows goes to stderr, a line each, after "jugador: ":
//
//   jugador: recibe " 5"                    the other side's roll for the turn order
//   jugador: Comienza la Ficha1             the turn order is decided
//   jugador: tira " 4"                      this side rolled in the game
//   jugador: el otro tira " 2"              the other side's roll in the game arrived
//   jugador: caja "Ganaste Ficha 1"         a message box, as it showed
//   jugador: final Ficha1 en 100, Ficha2 en 57   the board at the win
//
// A message box is answered as a player would (the program ends after an
// error's), and the exit status is the window's.

#include "apoyo/cajas.h"
#include "apoyo/lado.h"
#include "inicio.h"
#include "lineaordenes.h"
#include "senales.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int esperaSenal = 120000; // ms: the longest the last box waits for the test's word

void decir(const QString &texto)
{
    std::fprintf(stderr, "jugador: %s\n", qPrintable(texto));
    std::fflush(stderr);
}

// Takes `--opcion valor` off the arguments; empty when it is not there.
QString sacarOpcion(QStringList &argumentos, const QString &opcion)
{
    const qsizetype donde = argumentos.indexOf(opcion);
    if (donde < 1 || donde + 1 >= argumentos.size())
        return QString();
    const QString valor = argumentos[donde + 1];
    argumentos.remove(donde, 2);
    return valor;
}

// Ticks a walk under way to its end, as its timer would, a square per tick.
void caminar(Temporizador &timer)
{
    for (int paso = 0; paso < 7 && timer.Enabled(); ++paso)
        timer.disparar();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QStringList argumentos = QCoreApplication::arguments();
    const int tirada = sacarOpcion(argumentos, QStringLiteral("--roll")).toInt();
    const QString semilla = sacarOpcion(argumentos, QStringLiteral("--seed"));
    const QString final = sacarOpcion(argumentos, QStringLiteral("--whole-game"));
    const bool partidaEntera = !final.isEmpty();
    if (tirada < 1 || tirada > 6
        || (partidaEntera && final != QLatin1String("again") && final != QLatin1String("quit"))) {
        decir(
            QStringLiteral("falta --roll N, de 1 a 6, y las opciones del juego (y, si se quiere, "
                           "--seed N y --whole-game again|quit)"));
        return 2;
    }

    LineaOrdenes leida = leerLineaOrdenes(argumentos);
    if (const auto *salida = std::get_if<SalidaTemprana>(&leida))
        return salirAntes(*salida);
    auto *eleccion = std::get_if<EleccionEnlace>(&leida);
    if (!eleccion)
        return salirAntes({QStringLiteral("jugador: --choose no vale aquí\n"), 2});
    if (const std::optional<SalidaTemprana> falta = faltaModuloInternet(*eleccion))
        return salirAntes(*falta);
    if (const std::optional<SalidaTemprana> falta = pedirClaveTurn(*eleccion))
        return salirAntes(*falta);

    // Any box, from the window's first moment on, finds its player.
    RespondedorCajas cajas;
    cajas.siempre = QMessageBox::Ok;
    Lado lado(opcionesVentana(*eleccion), semilla.isEmpty() ? std::uint64_t(tirada) : semilla.toULongLong());
    lado.tiradas = {tirada};

    // The test's word to end: the last box is answered, or, before it, the
    // program ends as the real one does on SIGTERM.
    QEventLoop esperaFin;
    bool senal = false;
    AvisoDeSenales senales([&](int numero) {
        senal = true;
        if (esperaFin.isRunning())
            esperaFin.quit();
        else if (lado.codigoFin < 0)
            QCoreApplication::exit(128 + numero);
    });

    // Every box is told; the last one of a game played to its end waits,
    // when told to, for the test's word.
    cajas.mientrasAbierta = [&](const CajaVista &vista) {
        decir(QStringLiteral("caja \"%1\"")
                  .arg(QString(vista.texto).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
        if (vista.texto != QLatin1String("quieres volver a jugar"))
            return;
        decir(QStringLiteral("final Ficha1 en %1, Ficha2 en %2").arg(lado->posFicha1).arg(lado->posFicha2));
        if (final != QLatin1String("quit"))
            return;
        if (!senal) {
            QTimer::singleShot(esperaSenal, &esperaFin, &QEventLoop::quit);
            esperaFin.exec();
        }
        cajas.siempre = QMessageBox::Cancel;
    };

    // The window's own controls, looked at as often as a player would.
    bool pulsado = false;
    QString recibido, orden;
    quint64 llegadas = lado->Timer2.vuelta();
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, &mirar, [&] {
        if (!pulsado && lado->Comm1.canal()) {
            pulsado = true;
            lado->cmdturno->click();
        }
        // Each of the other side's rolls in the game turns token 2's walk on
        // once: the die is offered to this side only when that walk has
        // landed, and the other side rolls again only after this one. The
        // other rolls shown are the turn order's.
        if (partidaEntera && lado->Timer2.vuelta() != llegadas) {
            llegadas = lado->Timer2.vuelta();
            recibido = lado->lblRecibe->text();
            decir(QStringLiteral("el otro tira \"%1\"").arg(recibido));
        }
        // In the game the send-complete event of each roll blanks it: no news.
        if (lado->lblRecibe->text() != recibido) {
            recibido = lado->lblRecibe->text();
            if (lado->juegoIniciado == 0 || !recibido.isEmpty())
                decir(QStringLiteral("recibe \"%1\"").arg(recibido));
        }
        if (lado->Label2->text() != orden) {
            orden = lado->Label2->text();
            if (!orden.isEmpty())
                decir(orden);
        }
        if (partidaEntera) {
            caminar(lado->Timer1);
            caminar(lado->Timer2);
            if (lado.codigoFin < 0 && lado->juegoIniciado == 1 && lado->cmdTirar1->isEnabled()
                && lado->cmdTirar1->Visible()) {
                lado->cmdTirar1->click();
                decir(QStringLiteral("tira \"%1\"").arg(lado->Label1->text()));
            }
        }
        if (lado.codigoFin >= 0)
            QCoreApplication::exit(lado.codigoFin);
    });
    mirar.start(5);
    return QApplication::exec();
}
