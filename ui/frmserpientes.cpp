#include "frmserpientes.h"

#include "../game/recepcion.h"
#include "../link/enlacered.h"
#include "imagentablero.h"
#include "mensajes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QSerialPortInfo>
#include <QStatusBar>

#include <cstdio>

namespace {

constexpr int intervaloTimers = 500; // ms
constexpr int anchoCliente = 11520;  // twips
constexpr int altoCliente = 6510;
constexpr int altoBarraEstado = 375;
constexpr int casillaInicial = 97;
constexpr int ficha1InicioIzquierda = 8400;
constexpr int ficha1InicioArriba = 5800;
constexpr int ficha2InicioIzquierda = 8400;
constexpr int ficha2InicioArriba = 6100;

void colocar(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(pixelesDeTwips(left), pixelesDeTwips(top), pixelesDeTwips(width),
                         pixelesDeTwips(height));
}

// A label as the window uses them: opaque in the default colours, plain text
// (what arrives from the other computer is shown, never interpreted) that
// wraps at word boundaries.
QLabel *crearEtiqueta(QWidget *padre, const QString &caption, int left, int top, int width, int height)
{
    auto *etiqueta = new QLabel(caption, padre);
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setWordWrap(true);
    etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colores = QApplication::palette();
    colores.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    etiqueta->setPalette(colores);
    etiqueta->setAutoFillBackground(true);
    colocar(etiqueta, left, top, width, height);
    return etiqueta;
}

// A label that sizes itself to its caption.
QLabel *crearEtiquetaAjustada(QWidget *padre, const QString &caption, int left, int top)
{
    QLabel *etiqueta = crearEtiqueta(padre, caption, left, top, 0, 0);
    etiqueta->setWordWrap(false);
    etiqueta->adjustSize();
    return etiqueta;
}

bool esTiradaDeDado(Entero16 numero)
{
    return numero >= 1 && numero <= 6;
}

} // namespace

QString tituloAplicacion()
{
    return QStringLiteral("Serpientes y Escaleras");
}

frmSerpientes::frmSerpientes(const OpcionesVentana &opciones, QWidget *parent)
    : QMainWindow(parent)
    , Timer1(intervaloTimers, opciones.relojManual, this)
    , Timer2(intervaloTimers, opciones.relojManual, this)
    , reloj(opciones.reloj ? opciones.reloj : semillaDelReloj)
{
    setObjectName(QStringLiteral("frmSerpientes"));
    setWindowTitle(QStringLiteral("Serpientes y Escaleras"));
    Comm1.setDispositivoPuerto1(opciones.dispositivo);
    if (opciones.transporte)
        Comm1.setTransporte(opciones.transporte());
    crearControles();
    crearMenus();
    ajustarAreaCliente();
    conectarEventos();
    // Both timers are created running; the set-up stops them before any tick.
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
}

frmSerpientes::~frmSerpientes() = default;

void frmSerpientes::crearControles()
{
    cliente = new QWidget(this);
    setCentralWidget(cliente);
    // The window's background: the toolkit's colour for dimmed window text,
    // the nearest it has to the text of an inactive caption.
    QPalette fondo = cliente->palette();
    fondo.setColor(QPalette::Window, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    cliente->setPalette(fondo);
    cliente->setAutoFillBackground(true);
    cliente->installEventFilter(this);

    // Created from the bottom of the drawing order up: a later sibling is
    // drawn over an earlier one.
    Image = new ImagenTablero(cliente);
    Label1 = crearEtiqueta(cliente, QString(), 9720, 3240, 495, 375);
    lblRecibe = crearEtiqueta(cliente, QString(), 9720, 4200, 495, 375);
    Label3 = crearEtiquetaAjustada(cliente, QStringLiteral("Ficha 1"), 9000, 3360);
    Label4 = crearEtiquetaAjustada(cliente, QStringLiteral("Ficha 2"), 9000, 4320);
    Label2 = crearEtiqueta(cliente, QString(), 8880, 2520, 1455, 495);
    cmdTirar1 = new BotonComando(QStringLiteral("&Tirar Dado"), 8880, 600, 1575, 855, cliente);
    StatusBar1 = new QStatusBar(cliente);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAutoFillBackground(true);
    StatusBar1->setFocusPolicy(Qt::TabFocus);
    colocar(StatusBar1, 0, altoCliente - altoBarraEstado, anchoCliente, altoBarraEstado);
    cmdFicha1 = new BotonComando(QStringLiteral("1"), 8880, 5520, 255, 375, cliente);
    cmdFicha2 = new BotonComando(QStringLiteral("2"), 8880, 6360, 255, 375, cliente);
    cmdturno = new BotonComando(QStringLiteral("Turno"), 8880, 1800, 855, 495, cliente);

    cmdTirar1->setObjectName(QStringLiteral("cmdTirar1"));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    cmdFicha1->setObjectName(QStringLiteral("cmdFicha1"));
    cmdFicha2->setObjectName(QStringLiteral("cmdFicha2"));
    cmdturno->setObjectName(QStringLiteral("cmdturno"));
    QWidget::setTabOrder(cmdTirar1, StatusBar1);
    QWidget::setTabOrder(StatusBar1, cmdFicha1);
    QWidget::setTabOrder(cmdFicha1, cmdFicha2);
    QWidget::setTabOrder(cmdFicha2, cmdturno);

}

void frmSerpientes::ajustarAreaCliente()
{
    // The size is the client area's, below the menu bar, whose height is
    // known only once the layout has run.
    layout()->activate();
    const QSize falta = QSize(pixelesDeTwips(anchoCliente), pixelesDeTwips(altoCliente)) - cliente->size();
    resize(size() + falta);
    layout()->activate();
}

void frmSerpientes::showEvent(QShowEvent *evento)
{
    if (!evento->spontaneous() && !mostrada) {
        mostrada = true;
        ajustarAreaCliente();
    }
    QMainWindow::showEvent(evento);
}

void frmSerpientes::crearMenus()
{
    mnuJuego = menuBar()->addMenu(QStringLiteral("&Juego"));
    mnuJuego_Nuevo = mnuJuego->addAction(QStringLiteral("&Nuevo"));
    mnuJuego_Salir = mnuJuego->addAction(QStringLiteral("&Salir"));
    mnuAyuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
    mnu_Ayuda_Acercade = mnuAyuda->addAction(QStringLiteral("A cerca de..."));
    mnu_Ayuda_Instrucciones = mnuAyuda->addAction(QStringLiteral("Instrucciones"));
}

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
    connect(mnu_Ayuda_Acercade, &QAction::triggered, this, manejar(&frmSerpientes::mnu_Ayuda_Acercade_Click));
    connect(mnu_Ayuda_Instrucciones, &QAction::triggered, this,
            manejar(&frmSerpientes::mnu_Ayuda_Instrucciones_Click));
    connect(&Comm1, &EnlaceSerie::falloEnlace, this, [this] { eventos.atender([this] { Comm1.comprobarFallo(); }); });
    connect(&Comm1, &EnlaceSerie::estado, StatusBar1, [this](const QString &texto) { StatusBar1->showMessage(texto); });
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
    estadoTurno = 0;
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
    nuevo = 1;
    Form_Load();
}

void frmSerpientes::mnuJuego_Salir_Click()
{
    terminar(0);
    throw FinDelPrograma{};
}

// ---------------------------------------------------------------------------
// The die and the roll message

void frmSerpientes::TirarDado()
{
    aleatorio = fuente.sacar();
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
    lblRecibe->setText(textoCompleto(blancosRetenidos, Comm1.Input()));
    dado = numeroRecibido(lblRecibe->text());
    // A walk of token 2 under way counts its steps against dadoFicha2, and
    // could never end if they changed. Whatever is not a roll (a line fault,
    // the send-complete event) leaves it alone; only a misbehaving peer
    // sends a roll meanwhile, and that walk then ends at once, landing
    // included, before the new one starts, as MoverFicha2 does with token
    // 1. Leaving early skips nothing: with a walk under way the turn order
    // was decided long ago.
    if (Timer2.Enabled()) {
        if (!esTiradaDeDado(dado) || !completarMovimiento(ficha2()))
            return;
    }
    dadoFicha2 = dado;
    // Only a die roll walks token 2: any other number, from a line fault or a
    // misbehaving peer, is shown and moves nothing.
    if (juegoIniciado == 1 && esTiradaDeDado(dadoFicha2)) {
        contador2 = 1;
        MoverFicha2();
    }
    if (!lblRecibe->text().isEmpty()) {
        if (estadoTurno == 1)
            DecidirTurno();
        else if (estadoTurno == 0)
            estadoTurno = 1;
    }
}

void frmSerpientes::cmdturno_Click()
{
    cmdturno->setEnabled(false);
    TirarDado();
    if (estadoTurno == 1 && !lblRecibe->text().isEmpty())
        DecidirTurno();
    else if (estadoTurno == 0)
        estadoTurno = 1;
}

void frmSerpientes::DecidirTurno()
{
    if (dadoFicha1 > dadoFicha2) {
        Label2->setText(QStringLiteral("Comienza la Ficha1"));
        cmdTirar1->setEnabled(true);
        cmdturno->setEnabled(false);
        cmdturno->setVisible(false);
        cmdTirar1->setVisible(true);
        estadoTurno = 4;
        juegoIniciado = 1;
    } else if (dadoFicha2 > dadoFicha1) {
        Label2->setText(QStringLiteral("Comienza la Ficha2"));
        cmdturno->setEnabled(false);
        cmdturno->setVisible(false);
        estadoTurno = 4;
        juegoIniciado = 1;
    } else {
        Label2->setText(QStringLiteral("Volver a tirar"));
        estadoTurno = 0;
        dadoFicha2 = 0;
        Label1->setText(QString());
        lblRecibe->setText(QString());
        cmdturno->setEnabled(true);
        cmdturno->setVisible(true);
    }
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
    ficha.casilla = destino(ficha.casilla);
    ficha.boton->setLeft(coordX(ficha.casilla));
    ficha.boton->setTop(coordY(ficha.casilla));
    if (ficha.esFicha2) {
        cmdTirar1->setEnabled(true);
        cmdTirar1->setVisible(true);
    }
    direccion = 1;
}

void frmSerpientes::anunciarVictoria(Ficha ficha)
{
    ficha.timer.setEnabled(false);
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

QMessageBox::StandardButton frmSerpientes::MsgBox(const QString &texto, QMessageBox::StandardButtons botones,
                                                  QMessageBox::Icon icono, const QString &titulo)
{
    QMessageBox caja(icono, titulo.isEmpty() ? tituloAplicacion() : titulo, QString(), botones, this);
    caja.setTextFormat(Qt::PlainText);
    // Lines come separated by CR LF; the box breaks lines at LF alone.
    caja.setText(QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    caja.setProperty("textoOriginal", texto);
    if (botones.testFlag(QMessageBox::Cancel))
        caja.setEscapeButton(QMessageBox::Cancel);
    return QMessageBox::StandardButton(caja.exec());
}

void frmSerpientes::informarError(const std::exception &error)
{
    informandoError = true;
    QString texto;
    if (const auto *errorPuerto = dynamic_cast<const ErrorPuerto *>(&error)) {
        QStringList puertos;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            puertos << info.systemLocation();
        texto = errorPuerto->bloqueoAbandonado.isEmpty()
            ? mensajeErrorPuerto(errorPuerto->dispositivo, errorPuerto->codigo, errorPuerto->razon, puertos)
            : mensajeBloqueoAbandonado(errorPuerto->dispositivo, errorPuerto->bloqueoAbandonado);
    } else if (const auto *perdido = dynamic_cast<const ErrorEnlacePerdido *>(&error)) {
        texto = perdido->porRed ? mensajeFalloConexion(perdido->otroExtremo) : mensajeFalloEnlace(perdido->otroExtremo);
    } else if (const auto *errorRed = dynamic_cast<const ErrorRed *>(&error)) {
        texto = mensajeErrorRed(*errorRed);
    } else {
        texto = mensajeErrorEjecucion(QString::fromUtf8(error.what()));
    }
    std::fprintf(stderr, "serpientes: %s\n", qPrintable(texto));
    MsgBox(texto, QMessageBox::Ok, QMessageBox::Critical, tituloAplicacion());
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
    else
        QCoreApplication::exit(codigoSalida);
}

void frmSerpientes::closeEvent(QCloseEvent *evento)
{
    // Closed while an error is reported (the window closed from outside,
    // a signal to end): the program still ends as failed.
    terminar(informandoError ? 1 : 0);
    evento->accept();
}

bool frmSerpientes::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only the docked panel follows the client area's bottom edge and width.
    if (objeto == cliente && evento->type() == QEvent::Resize)
        StatusBar1->setGeometry(0, cliente->height() - pixelesDeTwips(altoBarraEstado), cliente->width(),
                                pixelesDeTwips(altoBarraEstado));
    return QMainWindow::eventFilter(objeto, evento);
}
