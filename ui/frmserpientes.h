// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/dado.h"
#include "game/estadojuego.h"
#include "game/recepcion.h"
#include "link/enlaceserie.h"

#include "avisorechazos.h"
#include "avisoruido.h"
#include "confirmacion.h"
#include "controles.h"
#include "despachador.h"
#include "fichas.h"
#include "vueltainicio.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QStatusBar;
class ImagenTablero;

// What a run of the window may be told from outside.
struct OpcionesVentana
{
    QString dispositivo; // the device that stands for port 1; empty: the system's first
    // Where the link's bytes travel, such as a network connection; empty:
    // the serial port `dispositivo`.
    std::function<std::unique_ptr<Transporte>()> transporte;
    bool relojManual = false;                               // timers tick only when told (tests)
    std::function<std::uint64_t()> reloj = semillaDelReloj; // where set-up takes its seed
    // Where each roll takes its draw in [0, 1); empty: the random source
    // that set-up seeds from the clock. Tests choose their rolls here.
    std::function<float()> sorteo;
    // Started from the start dialog: the window has a way back to it (see
    // VueltaAlInicio), and its status bar speaks as the dialog does.
    bool volverAlElegir = false;
};

// The game window. It owns the controls, the serial link Comm1, the game
// state and every handler. All of them run on this one thread, one event at a
// time (see DespachadorEventos).
//
// A game: both players press "Turno"; each side rolls, shows and sends its
// roll and, holding both, the higher roll starts ("Comienza la Ficha1" on that
// side, "Comienza la Ficha2" on the other, "Volver a tirar" on both after a
// tie). Then the players take turns with "&Tirar Dado": the roll is sent and
// both windows walk the roller's token one square per tick, token 1 on the
// computer that rolled and token 2 on the other. The landing of token 2 gives
// this side the die. A move that ends on 100 wins.
class frmSerpientes
    : public QMainWindow
    , public GameState
{
    Q_OBJECT

public:
    explicit frmSerpientes(const OpcionesVentana &opciones = {}, QWidget *parent = nullptr);
    ~frmSerpientes() override;

    // The window's load event: runs Form_Load once, before it is first shown.
    void cargar();
    // The program has ended (an error, "&Salir", a win answered with
    // Cancel): with which exit status.
    bool terminado() const { return haTerminado; }
    int codigoSalida() const { return codigo; }
    // Whether the window ended to go back to the start dialog, and why
    // (OpcionesVentana::volverAlElegir).
    const VueltaAlInicio &vueltaAlInicio() const { return vuelta; }
    // Ends the program as closing the window does, but never asks the
    // player first: a signal to end it (SIGTERM, SIGINT, SIGHUP).
    void cerrarSinPreguntar();
    // How the program ends; by default it leaves the event loop. Tests
    // replace it so that the test process goes on.
    std::function<void(int)> alTerminar;

    // The controls, under their names.
    BotonComando *cmdturno;
    BotonFicha *cmdFicha2;
    BotonFicha *cmdFicha1;
    QStatusBar *StatusBar1;
    BotonComando *cmdTirar1;
    QLabel *Label2;
    QLabel *Label4;
    QLabel *Label3;
    QLabel *lblRecibe;
    QLabel *Label1;
    ImagenTablero *Image;
    QWidget *cliente; // the client area below the menu bar
    QMenu *mnuJuego;
    QAction *mnuJuego_Nuevo;
    QAction *mnuJuego_Salir;
    QAction *mnuJuego_CambiarConexion = nullptr; // only in a window opened from the start dialog
    QMenu *mnuAyuda;
    QAction *mnu_Ayuda_Acercade;
    QAction *mnu_Ayuda_Instrucciones;
    Temporizador Timer1;
    Temporizador Timer2;
    EnlaceSerie Comm1;

    // The handlers, run by their events. Public so that tests can reach the
    // set-up as a plain call, as a new game does.
    void Form_Load();
    void cmdturno_Click();
    void cmdTirar1_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Comm1_OnComm();
    void mnuJuego_Nuevo_Click();
    void mnuJuego_Salir_Click();
    void mnuJuego_CambiarConexion_Click();
    void mnu_Ayuda_Acercade_Click();
    void mnu_Ayuda_Instrucciones_Click();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // The fields and controls of one token, so that both walk through the
    // same step routine.
    struct Ficha
    {
        Entero16 &casilla;
        Entero16 &pasos;
        Entero16 &contador;
        BotonComando *boton;
        Temporizador &timer;
        const char *mensajeGanador;
        bool esFicha2;
    };
    enum class Paso { Sigue, Aterrizo, Gano };

    Ficha ficha1();
    Ficha ficha2();

    void TirarDado();
    void EnviarDado();
    void DecidirTurno();
    void recibir(const QString &texto, Entero16 numero);
    void tomarTiradaAjena(Entero16 tirada);
    void MoverFicha2();

    Paso darPaso(Ficha ficha);
    void aterrizar(Ficha ficha);
    void anunciarVictoria(Ficha ficha);
    bool completarMovimiento(Ficha ficha);

    // The form (frmserpientes_formulario.cpp).
    void setupUi();
    void describirControles();
    void crearControles();
    void crearMenus();
    void ajustarAreaCliente();
    void conectarEventos();
    void configurarPuerto();
    QMessageBox::StandardButton MsgBox(const QString &texto, QMessageBox::StandardButtons botones,
                                       QMessageBox::Icon icono, const QString &titulo);
    void informarError(const std::exception &error);
    void mostrarSuceso(const SucesoEnlace &suceso);
    void avisarRuido(const QString &ruido);
    void quitarAvisoRuido();
    // The other computer left after it had played: told, and a new game
    // waits for the next one.
    void alMarcharElOtro(const QString &otroEquipo);
    void enfocarBotonOfrecido();
    void terminar(int codigoSalida);

    DespachadorEventos eventos;
    FuenteAleatoria fuente;
    std::function<std::uint64_t()> reloj;
    std::function<float()> sorteo;
    QString blancosRetenidos; // blanks that may begin a roll not read whole yet
    LecturaLinea lecturaLinea;
    // The turn order's attempt under way: whether this side has rolled in
    // it, and the other side's roll of it (0 until it is in). The turn is
    // compared only once both are in.
    bool tiradaPropiaDelIntento = false;
    Entero16 tiradaAjenaDelIntento = 0;
    bool mostrada = false;
    bool haTerminado = false;
    bool informandoError = false;    // an error's report is open, and the program ends with status 1
    bool cerrarSinConfirmar = false; // the window is closed by a signal to end
    ConfirmacionPartida confirmacion;
    int codigo = 0;
    VueltaAlInicio vuelta;
    QString estadoEnlace; // what the status bar says of the link, refusals aside
    AvisoRechazos avisoRechazos;
    AvisoRuido avisoRuido; // noise from the other computer, in the status bar
};
