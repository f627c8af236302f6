// SPDX-License-Identifier: GPL-3.0-or-later

// The window's form: its controls with their places in twips, drawing and
// tab order, and its menus, built once when the window is created. The
// handlers and the plumbing of events live in frmserpientes.cpp.

#include "frmserpientes.h"

#include "accesibilidad.h"
#include "fichas.h"
#include "imagentablero.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>

namespace {

constexpr int anchoCliente = 11520; // twips
constexpr int altoCliente = 6510;
constexpr int altoBarraEstado = 375;

void colocar(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(pixelesDeTwips(left), pixelesDeTwips(top), pixelesDeTwips(width), pixelesDeTwips(height));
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

} // namespace

void frmSerpientes::setupUi()
{
    crearControles();
    describirControles();
    crearMenus();
    ajustarAreaCliente();
}

// What a screen reader tells of the controls whose captions alone say
// little. The roll and turn labels keep their text as their name, so that
// the roll itself is read; their descriptions say what they hold.
void frmSerpientes::describirControles()
{
    cmdFicha1->setAccessibleName(QStringLiteral("Ficha 1"));
    cmdFicha2->setAccessibleName(QStringLiteral("Ficha 2"));
    Label1->setAccessibleDescription(QStringLiteral("Tirada de este equipo (ficha 1)"));
    lblRecibe->setAccessibleDescription(QStringLiteral("Tirada recibida del otro equipo (ficha 2)"));
    Label2->setAccessibleDescription(QStringLiteral("Quién comienza la partida"));
    Image->setAccessibleName(nombreTablero());
    Image->setAccessibleDescription(descripcionTablero());
}

void frmSerpientes::crearControles()
{
    cliente = new QWidget(this);
    setCentralWidget(cliente);
    // The window may grow, but no smaller than its client area: nothing is
    // laid out again, so a smaller window would hide the game's buttons.
    cliente->setMinimumSize(pixelesDeTwips(anchoCliente), pixelesDeTwips(altoCliente));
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
    cmdFicha1 = new BotonFicha(QStringLiteral("1"), 8880, 5520, 255, 375, colorFichaPropia(), cliente);
    cmdFicha2 = new BotonFicha(QStringLiteral("2"), 8880, 6360, 255, 375, colorFichaAjena(), cliente);
    BotonFicha::emparejar(cmdFicha1, cmdFicha2);
    cmdturno = new BotonComando(QStringLiteral("Turno"), 8880, 1800, 855, 495, cliente);

    // Enter plays as Space does on the two buttons of the game, which take
    // the focus when they are offered; outside a dialog a button answers
    // Enter only when it says so.
    cmdturno->setAutoDefault(true);
    cmdTirar1->setAutoDefault(true);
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
    mnuJuego_CambiarConexion = vuelta.ofrecerEn(mnuJuego, mnuJuego_Nuevo);
    mnuAyuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
    mnu_Ayuda_Acercade = mnuAyuda->addAction(QStringLiteral("A cerca de..."));
    mnu_Ayuda_Instrucciones = mnuAyuda->addAction(QStringLiteral("Instrucciones"));
    // The desktop's usual keys, shown in the menus beside the access keys.
    mnuJuego_Nuevo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuJuego_Salir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnu_Ayuda_Instrucciones->setShortcut(QKeySequence(Qt::Key_F1));
}

bool frmSerpientes::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only the docked panel follows the client area's bottom edge and width.
    if (objeto == cliente && evento->type() == QEvent::Resize)
        StatusBar1->setGeometry(0, cliente->height() - pixelesDeTwips(altoBarraEstado), cliente->width(),
                                pixelesDeTwips(altoBarraEstado));
    return QMainWindow::eventFilter(objeto, evento);
}
