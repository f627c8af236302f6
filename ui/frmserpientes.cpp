// SPDX-License-Identifier: GPL-3.0-or-later

#include "frmserpientes.h"

#include "game/recepcion.h"
#include "link/transportetcp.h"

#include "accesibilidad.h"
#include "imagentablero.h"
#include "mensajes.h"
#include "textosayuda.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>

#include <cstdio>

namespace {

constexpr int intervaloTimers = 500; // ms
constexpr int casillaInicial = 97;
constexpr int ficha1InicioIzquierda = 8400;
constexpr int ficha1InicioArriba = 5800;
constexpr int ficha2InicioIzquierda = 8400;
constexpr int ficha2InicioArriba = 6100;

} // namespace

frmSerpientes::frmSerpientes(const OpcionesVentana &opciones, QWidget *parent)
    : QMainWindow(parent)
    , Timer1(intervaloTimers, opciones.relojManual, this)
    , Timer2(intervaloTimers, opciones.relojManual, this)
    , reloj(opciones.reloj ? opciones.reloj : semillaDelReloj)
    , sorteo(opciones.sorteo ? opciones.sorteo : [this] { return fuente.sacar(); })
    , vuelta(opciones.volverAlElegir)
{
    setObjectName(QStringLiteral("frmSerpientes"));
    setWindowTitle(QStringLiteral("Serpientes y Escaleras"));
    Comm1.setDispositivoPuerto1(opciones.dispositivo);
    if (opciones.transporte)
        Comm1.setTransporte(opciones.transporte());
    setupUi();
    conectarEventos();
    confirmacion.contarCon([this] { return Comm1.transporte().hayOtroEquipo(); });
    // Both timers are created running; the set-up stops them before any tick.
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
}

frmSerpientes::~frmSerpientes() = default;

void frmSerpientes::conectarEventos()
{
    eventos.alFallar = [this](const std::exception &error) { informarError(error); };

    auto manejar = [this](void (frmSerpientes::*manejador)()) {
        return [this, manejador] { eventos.atender([this, manejador] { (this->*manejador)(); }); };
    };
    auto manejarTick = [this](Temporizador &timer, void (frmSerpientes::*manejador)()) {
        return [this, &timer, manejador] {
            const quint64 vuelta = timer.vuelta();
            eventos.atenderTick(
                &timer, [&timer, vuelta] { return timer.Enabled() && timer.vuelta() == vuelta; },
                [this, manejador] { (this->*manejador)(); });
        };
    };

    connect(cmdturno, &QPushButton::clicked, this, manejar(&frmSerpientes::cmdturno_Click));
    connect(cmdTirar1, &QPushButton::clicked, this, manejar(&frmSerpientes::cmdTirar1_Click));
    connect(&Timer1, &Temporizador::Timer, this, manejarTick(Timer1, &frmSerpientes::Timer1_Timer));
    connect(&Timer2, &Temporizador::Timer, this, manejarTick(Timer2, &frmSerpientes::Timer2_Timer));
    connect(&Comm1, &EnlaceSerie::OnComm, this, manejar(&frmSerpientes::Comm1_OnComm));
    connect(mnuJuego_Nuevo, &QAction::triggered, this, manejar(&frmSerpientes::mnuJuego_Nuevo_Click));
    connect(mnuJuego_Salir, &QAction::triggered, this, manejar(&frmSerpientes::mnuJuego_Salir_Click));
    if (mnuJuego_CambiarConexion)
        connect(mnuJuego_CambiarConexion, &QAction::triggered, this,
                manejar(&frmSerpientes::mnuJuego_CambiarConexion_Click));
    connect(mnu_Ayuda_Acercade, &QAction::triggered, this, manejar(&frmSerpientes::mnu_Ayuda_Acercade_Click));
    connect(mnu_Ayuda_Instrucciones, &QAction::triggered, this, manejar(&frmSerpientes::mnu_Ayuda_Instrucciones_Click));
    connect(&Comm1, &EnlaceSerie::falloEnlace, this, [this] { eventos.atender([this] { Comm1.comprobarFallo(); }); });
    connect(&Comm1, &EnlaceSerie::suceso, StatusBar1, [this](const SucesoEnlace &suceso) { mostrarSuceso(suceso); });
}

void frmSerpientes::mostrarSuceso(const SucesoEnlace &suceso)
{
    const QString texto
        = textoSuceso(suceso, vuelta.ofrecida() ? LectorDeSucesos::Dialogo : LectorDeSucesos::LineaDeOrdenes);
    switch (suceso.tipo) {
    case SucesoEnlace::Tipo::Rechazada: {
        // Noted in the terminal too, and beside the link's state (or the
        // notice of noise), which stays: the game goes on with the computer
        // that holds it.
        avisoRechazos.rechazada(texto);
        const QString estado = avisoRuido.activo() ? avisoRuido.texto() : estadoEnlace;
        StatusBar1->showMessage(estado.isEmpty() ? texto : estado + QLatin1Char(' ') + texto);
        return;
    }
    default: break;
    }
    estadoEnlace = texto;
    avisoRuido.quitar(); // a lost link, say, is told over it
    StatusBar1->showMessage(texto);
    // After the status bar: the box may open at once, and what the link
    // says once it is answered is newer than the departure.
    if (suceso.tipo == SucesoEnlace::Tipo::Marcho)
        eventos.atender([this, otro = suceso.otroEquipo] { alMarcharElOtro(otro); });
}

// Noise from the other computer is told in the status bar, over the link's
// state, until the next roll or a new game; the game may then wait for a
// roll that was lost in it.
void frmSerpientes::avisarRuido(const QString &ruido)
{
    const bool esperaAlOtro = !Timer2.Enabled() && !(cmdTirar1->isEnabled() && cmdTirar1->Visible())
        && !(cmdturno->isEnabled() && cmdturno->Visible());
    StatusBar1->showMessage(avisoRuido.llego(ruido, esperaAlOtro));
}

void frmSerpientes::quitarAvisoRuido()
{
    if (!avisoRuido.activo())
        return;
    avisoRuido.quitar();
    StatusBar1->showMessage(estadoEnlace);
}

void frmSerpientes::alMarcharElOtro(const QString &otroEquipo)
{
    MsgBox(mensajeOtroEquipoSeFue(otroEquipo), QMessageBox::Ok, QMessageBox::Information, tituloAplicacion());
    // Half a roll of the computer that left must not begin the next one's.
    blancosRetenidos.clear();
    lecturaLinea = {};
    nuevo = 1;
    Form_Load();
    // Only now, with the new game set up, is the next computer taken in.
    if (auto *red = qobject_cast<TransporteTcp *>(&Comm1.transporte()))
        red->seguirEsperando();
}

void frmSerpientes::cargar()
{
    eventos.atender([this] { Form_Load(); });
}

// ---------------------------------------------------------------------------
// New game and exit

void frmSerpientes::Form_Load()
{
    fuente.sembrar(reloj());
    cmdturno->setEnabled(true);
    cmdturno->setVisible(true);
    Label1->setText(QString());
    lblRecibe->setText(QString());
    cmdTirar1->setVisible(false);
    cmdTirar1->setEnabled(false);
    estadoTurno = turnoSinTiradas;
    tiradaPropiaDelIntento = false;
    tiradaAjenaDelIntento = 0;
    direccion = 1;
    juegoIniciado = 0;
    if (nuevo != 1)
        configurarPuerto();
    posFicha1 = casillaInicial;
    posFicha2 = casillaInicial;
    llenarTablas(*this);
    cmdFicha1->setLeft(ficha1InicioIzquierda);
    cmdFicha1->setTop(ficha1InicioArriba);
    cmdFicha2->setLeft(ficha2InicioIzquierda);
    cmdFicha2->setTop(ficha2InicioArriba);
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    confirmacion.termino();
    quitarAvisoRuido();
    cmdFicha1->setAccessibleDescription(descripcionFichaJuntoAlTablero());
    cmdFicha2->setAccessibleDescription(descripcionFichaJuntoAlTablero());
    enfocarBotonOfrecido();
}

void frmSerpientes::configurarPuerto()
{
    Comm1.setCommPort(1);
    Comm1.setInBufferSize(1024);
    Comm1.setInputLen(0);
    Comm1.setSettings(QStringLiteral("9600,n,8,1"));
    Comm1.setRThreshold(1);
    Comm1.setSThreshold(1);
    Comm1.setHandshaking(0);
    Comm1.setDTREnable(false);
    Comm1.setNullDiscard(false);
    Comm1.setPortOpen(true);
}

void frmSerpientes::mnuJuego_Nuevo_Click()
{
    // Asked first while a game is under way; the program may have ended
    // while the question was open.
    if (!confirmacion.permitirNuevo(this) || haTerminado)
        return;
    nuevo = 1;
    Form_Load();
}

void frmSerpientes::mnuJuego_Salir_Click()
{
    if (!confirmacion.permitirSalida(this) || haTerminado)
        return;
    terminar(0);
    throw FinDelPrograma{};
}

// Back to the start dialog, with the link chosen there offered again.
void frmSerpientes::mnuJuego_CambiarConexion_Click()
{
    if (!confirmacion.permitirCambio(this) || haTerminado)
        return;
    vuelta.pedir();
    Comm1.setPortOpen(false);
    terminar(0);
    throw FinDelPrograma{};
}

// ---------------------------------------------------------------------------
// The die and the roll message

void frmSerpientes::TirarDado()
{
    aleatorio = sorteo();
    const Entero16 valor = valorDado(aleatorio);
    dado = valor;
    dadoFicha1 = valor;
    EnviarDado();
}

void frmSerpientes::EnviarDado()
{
    Label1->setText(textoTirada(dado));
    Comm1.setOutput(Label1->text());
}

// ---------------------------------------------------------------------------
// Receiving and the turn-order negotiation

void frmSerpientes::Comm1_OnComm()
{
    const QString texto = textoCompleto(blancosRetenidos, Comm1.Input());
    const TextoRecibido leido = separarTiradas(lecturaLinea, texto);
    if (leido.tiradas.isEmpty()) {
        // Nothing received (such as the send-complete event that follows
        // every roll this side sends), or nothing that is a roll: shown, but
        // no number is read from it, so " 3.5" never walks 4.
        recibir(texto, 0);
        if (!texto.isEmpty())
            avisarRuido(leido.ruido);
        return;
    }
    quitarAvisoRuido();
    // Rolls that waited on the line while this side was not reading (a box
    // open, a busy computer) are read together, " 6 2": each is taken as if
    // it had come alone, the first now and the rest as receive events of
    // their own, in the order they came.
    const QStringList &tiradas = leido.tiradas;
    if (!eventos.ocupado()) { // called directly, not as an event
        for (const QString &tirada : tiradas)
            recibir(tirada, numeroRecibido(tirada));
        return;
    }
    // Queued before the first is taken: should it open a box, events that
    // arrive meanwhile come after these rolls, as they came after them.
    for (qsizetype i = 1; i < tiradas.size(); ++i)
        eventos.atender([this, tirada = tiradas.at(i)] { recibir(tirada, numeroRecibido(tirada)); });
    recibir(tiradas.first(), numeroRecibido(tiradas.first()));
}

// One received text and the number read from it, or "" for an event with
// nothing received.
void frmSerpientes::recibir(const QString &texto, Entero16 numero)
{
    dado = numero;
    // While the turn order is being decided, only a roll counts as the other
    // side's: line noise may be shown but is no roll, and an event with
    // nothing received must not drop the roll that is already in, or this
    // side would compare with a roll the other side never made.
    if (juegoIniciado == 0 && tiradaAjenaDelIntento != 0 && !esTiradaDeDado(numero)) {
        if (!texto.isEmpty())
            lblRecibe->setText(texto);
        return;
    }
    lblRecibe->setText(texto);
    // A walk of token 2 under way counts its steps against dadoFicha2, and
    // could never end if they changed. Whatever is not a roll (a line fault,
    // the send-complete event) leaves it alone. A roll means that the other
    // side has already finished this walk: it ends here at once too,
    // landing included, before the roll is taken, as MoverFicha2 does with
    // token 1. Should that walk win, a new game begins, and the roll is the
    // other side's first of its turn order.
    if (Timer2.Enabled()) {
        if (!esTiradaDeDado(dado))
            return;
        completarMovimiento(ficha2());
    }
    dadoFicha2 = dado;
    // Only a die roll walks token 2: any other number, from a line fault or a
    // misbehaving peer, is shown and moves nothing.
    if (juegoIniciado == 1 && esTiradaDeDado(dadoFicha2)) {
        contador2 = 1;
        MoverFicha2();
    }
    // Still deciding (or deciding again: a walk that the roll ended may have
    // won, and a new game begun): the roll is the other side's for the turn
    // order.
    if (juegoIniciado == 0 && esTiradaDeDado(dadoFicha2)) {
        lblRecibe->setText(texto);
        tomarTiradaAjena(dadoFicha2);
    }
}

// The other side's roll of the current attempt is in. A second one before
// this side has rolled replaces the first: the other side started anew.
void frmSerpientes::tomarTiradaAjena(Entero16 tirada)
{
    confirmacion.empezo();
    tiradaAjenaDelIntento = tirada;
    if (tiradaPropiaDelIntento)
        DecidirTurno();
    else
        estadoTurno = turnoUnaTirada;
}

void frmSerpientes::cmdturno_Click()
{
    confirmacion.empezo();
    cmdturno->setEnabled(false);
    TirarDado();
    tiradaPropiaDelIntento = true;
    if (tiradaAjenaDelIntento != 0)
        DecidirTurno();
    else
        estadoTurno = turnoUnaTirada;
}

void frmSerpientes::DecidirTurno()
{
    // Both rolls of this attempt are in; the comparison ends the attempt.
    dadoFicha2 = tiradaAjenaDelIntento;
    tiradaPropiaDelIntento = false;
    tiradaAjenaDelIntento = 0;
    if (dadoFicha1 > dadoFicha2) {
        Label2->setText(QStringLiteral("Comienza la Ficha1"));
        cmdTirar1->setEnabled(true);
        cmdturno->setEnabled(false);
        cmdturno->setVisible(false);
        cmdTirar1->setVisible(true);
        estadoTurno = turnoDecidido;
        juegoIniciado = 1;
    } else if (dadoFicha2 > dadoFicha1) {
        Label2->setText(QStringLiteral("Comienza la Ficha2"));
        cmdturno->setEnabled(false);
        cmdturno->setVisible(false);
        estadoTurno = turnoDecidido;
        juegoIniciado = 1;
    } else {
        Label2->setText(QStringLiteral("Volver a tirar"));
        estadoTurno = turnoSinTiradas;
        dadoFicha2 = 0;
        Label1->setText(QString());
        lblRecibe->setText(QString());
        cmdturno->setEnabled(true);
        cmdturno->setVisible(true);
    }
    enfocarBotonOfrecido();
}

// ---------------------------------------------------------------------------
// The walks

frmSerpientes::Ficha frmSerpientes::ficha1()
{
    return {posFicha1, dadoFicha1, contador1, cmdFicha1, Timer1, "Ganaste Ficha 1", false};
}

frmSerpientes::Ficha frmSerpientes::ficha2()
{
    return {posFicha2, dadoFicha2, contador2, cmdFicha2, Timer2, "Ganaste Ficha 2", true};
}

void frmSerpientes::cmdTirar1_Click()
{
    // The die is offered only once token 2 has landed; should the other side
    // have rolled again meanwhile, that walk ends first, so that the two
    // tokens never walk at once with one shared direction.
    if (Timer2.Enabled() && !completarMovimiento(ficha2()))
        return;
    Label2->setText(QString());
    TirarDado();
    contador1 = 1;
    contador2 = 1;
    Timer1.setEnabled(true);
    cmdTirar1->setEnabled(false);
    cmdTirar1->setVisible(false);
}

void frmSerpientes::MoverFicha2()
{
    // The other side has already finished this move of token 1 (its token
    // 2) and landed it: end it here at once too, landing included, so that
    // both boards agree and token 2 starts with the direction reset.
    if (Timer1.Enabled() && !completarMovimiento(ficha1()))
        return;
    Timer1.setEnabled(false);
    Timer2.setEnabled(true);
}

void frmSerpientes::Timer1_Timer()
{
    darPaso(ficha1());
}

void frmSerpientes::Timer2_Timer()
{
    darPaso(ficha2());
}

// One tick of a walk: one square, turning back at 100, and the landing in
// the tick of the last step.
frmSerpientes::Paso frmSerpientes::darPaso(Ficha ficha)
{
    if (ficha.contador != sumar16(ficha.pasos, 1) && ficha.casilla == 100)
        direccion = -1;
    ficha.casilla = sumar16(ficha.casilla, direccion);
    ficha.boton->setLeft(coordX(ficha.casilla));
    ficha.boton->setTop(coordY(ficha.casilla));
    ficha.contador = sumar16(ficha.contador, 1);
    if (ficha.contador != sumar16(ficha.pasos, 1))
        return Paso::Sigue;
    if (ficha.casilla == 100) {
        anunciarVictoria(ficha);
        return Paso::Gano;
    }
    aterrizar(ficha);
    return Paso::Aterrizo;
}

void frmSerpientes::aterrizar(Ficha ficha)
{
    ficha.timer.setEnabled(false);
    const Entero16 aterrizaje = ficha.casilla;
    ficha.casilla = destino(ficha.casilla);
    ficha.boton->setLeft(coordX(ficha.casilla));
    ficha.boton->setTop(coordY(ficha.casilla));
    ficha.boton->setAccessibleDescription(descripcionFichaEnCasilla(ficha.casilla, aterrizaje));
    if (ficha.esFicha2) {
        cmdTirar1->setEnabled(true);
        cmdTirar1->setVisible(true);
        enfocarBotonOfrecido();
    }
    direccion = 1;
}

void frmSerpientes::anunciarVictoria(Ficha ficha)
{
    ficha.timer.setEnabled(false);
    // The game is over: from here on nothing is lost by leaving.
    confirmacion.termino();
    MsgBox(QString::fromUtf8(ficha.mensajeGanador), QMessageBox::Ok, QMessageBox::NoIcon, tituloAplicacion());
    const auto respuesta = MsgBox(QStringLiteral("quieres volver a jugar"), QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::NoIcon, tituloAplicacion());
    if (respuesta != QMessageBox::Ok) {
        terminar(0);
        throw FinDelPrograma{};
    }
    nuevo = 1;
    Form_Load();
}

// Walks the rest of a move at once. False when the move ended in a win, and
// the game has started anew.
bool frmSerpientes::completarMovimiento(Ficha ficha)
{
    while (ficha.timer.Enabled())
        if (darPaso(ficha) == Paso::Gano)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Help

void frmSerpientes::mnu_Ayuda_Acercade_Click()
{
    MsgBox(textoAcercaDe(), QMessageBox::Ok, QMessageBox::Information, QStringLiteral("ACERCA DE..."));
}

void frmSerpientes::mnu_Ayuda_Instrucciones_Click()
{
    MsgBox(textoInstrucciones(), QMessageBox::Ok, QMessageBox::Information, QStringLiteral("INSTRUCCIONES"));
}

// ---------------------------------------------------------------------------
// The window's plumbing

// Keyboard focus goes to the button being offered, so that Space or Enter
// plays the next step of the game.
void frmSerpientes::enfocarBotonOfrecido()
{
    for (BotonComando *boton : {cmdTirar1, cmdturno}) {
        if (boton->isEnabled() && boton->Visible()) {
            boton->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QMessageBox::StandardButton frmSerpientes::MsgBox(const QString &texto, QMessageBox::StandardButtons botones,
                                                  QMessageBox::Icon icono, const QString &titulo)
{
    QMessageBox caja(icono, titulo.isEmpty() ? tituloAplicacion() : titulo, QString(), botones, this);
    ponerMensaje(caja, texto);
    return QMessageBox::StandardButton(caja.exec());
}

void frmSerpientes::informarError(const std::exception &error)
{
    informandoError = true;
    const InformeDeFallo informe = informeDeFallo(error);
    // The start dialog comes back with the reason; no box in between.
    if (!vuelta.porFallo(informe)) {
        std::fprintf(stderr, "serpientes: %s\n", qPrintable(informe.caja));
        MsgBox(informe.caja, QMessageBox::Ok, QMessageBox::Critical, tituloAplicacion());
    }
    terminar(1);
}

void frmSerpientes::terminar(int codigoSalida)
{
    if (haTerminado)
        return;
    haTerminado = true;
    codigo = codigoSalida;
    eventos.detener();
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    if (alTerminar)
        alTerminar(codigoSalida);
    else if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(codigoSalida);
    // Otherwise no event loop runs yet (the link failed as the window
    // loaded): whoever loads the window sees it ended. Qt would keep a quit
    // asked now and end the next loop at once, the start dialog's included.
}

void frmSerpientes::cerrarSinPreguntar()
{
    cerrarSinConfirmar = true;
    close();
}

void frmSerpientes::closeEvent(QCloseEvent *evento)
{
    // Closing the window during a game is leaving it: asked as "&Salir"
    // asks, in turn with the window's other events. A signal to end, or an
    // end already under way, never asks.
    if (!haTerminado && !informandoError && !cerrarSinConfirmar && confirmacion.partidaEnCurso()) {
        evento->ignore();
        eventos.atender([this] { mnuJuego_Salir_Click(); });
        return;
    }
    // Closed while an error is reported (the window closed from outside,
    // a signal to end): the program still ends as failed.
    terminar(informandoError ? 1 : 0);
    evento->accept();
}
