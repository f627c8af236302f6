// SPDX-License-Identifier: GPL-3.0-or-later

// The start dialog, driven offscreen as a player would, by keyboard: each
// way of joining the two computers gives the command line that starts that
// game; the serial ports' list follows adapters plugged in and pulled out,
// and says which ports this user may not open; a failed start comes back
// with its reason and the choice kept; the choice is remembered from one
// start to the next; and the dialog fits a small screen. Its settings live
// in a temporary folder, never in the user's own.

#include "apoyo/cabletcp.h"
#include "apoyo/cajas.h"
#include "apoyo/lado.h"
#include "apoyo/pseudoterminal.h"
#include "inicio.h"
#include "lineaordenes.h"
#include "link/codigoice.h"
#include "ui/confirmacion.h"
#include "ui/dialogoinicio.h"
#include "ui/mensajes.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

PuertoSerie puerto(const QString &dispositivo, const QString &descripcion = {}, const QString &fabricante = {},
                   bool usb = false)
{
    return {dispositivo, descripcion, fabricante, usb};
}

// The computer as the dialog sees it: the ports the system lists, and the
// devices this user may not open.
struct Sistema
{
    QList<PuertoSerie> puertos{
        puerto(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"), true),
        puerto(QStringLiteral("/dev/ttyS0"))};
    QSet<QString> prohibidos;
    int miradas = 0;

    DialogoInicio::Fuentes fuentes()
    {
        DialogoInicio::Fuentes fuentes;
        fuentes.listar = [this] {
            ++miradas;
            return puertos;
        };
        fuentes.accesible = [this](const QString &dispositivo) { return !prohibidos.contains(dispositivo); };
        // Across the internet: the module beside the program, and ICE on
        // the loopback address alone, asking no server and no router.
        fuentes.internet.carpetasModulo = {QStringLiteral(SERPIENTES_CARPETA_MODULO)};
        fuentes.internet.soloEsteEquipo = true;
        return fuentes;
    }
};

// A dialog shown and active, so that its keys reach it as the player's do.
struct Dialogo
{
    explicit Dialogo(Sistema &sistema)
        : d(sistema.fuentes())
    {
        d.open();
        QVERIFY(QTest::qWaitForWindowActive(&d, 2000));
    }

    // The access key Alt+`letra`. A choice's key clicks its button as the
    // mouse would, shown pressed for a moment: the click lands when that
    // moment's timer fires.
    void alt(char letra)
    {
        QTest::keyClick(&d, Qt::Key(Qt::Key_A + (letra - 'a')), Qt::AltModifier);
        if (auto *opcion = qobject_cast<QRadioButton *>(foco()))
            QVERIFY(esperarEventos([opcion] { return opcion->isChecked() && !opcion->isDown(); }, 2000));
    }
    QWidget *foco() const { return QApplication::focusWidget(); }
    // Replaces the text of the focused control with `texto`.
    void escribir(const QString &texto)
    {
        QTest::keyClick(foco(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(foco(), Qt::Key_Backspace);
        QTest::keyClicks(foco(), texto);
    }
    void intro() { QTest::keyClick(foco(), Qt::Key_Return); }
    bool aceptado() const { return !d.isVisible() && d.result() == QDialog::Accepted; }

    DialogoInicio d;
};

QSettings ajustes()
{
    return QSettings();
}

QString leer(QObject *control, QAccessible::Text que)
{
    QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(control);
    return interfaz ? interfaz->text(que) : QString();
}

// Replaces the text of `campo` with `texto`, typed as a player types it.
void escribirEn(QWidget *campo, const QString &texto)
{
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClicks(campo, texto);
}

// The player at the start from the desktop, on the very path the program
// takes: the dialog's own exec(), the game window's own event loop and its
// own end. A timer looks at what shows every few milliseconds: the modal
// start dialog, each recorded with its reason and choice and then handed
// to `enDialogo`, or a game window, handed to `enVentana` on every look
// until it answers that it is done with it. While a step runs (a box it
// opened waits for its answer) the timer does not act again. Should the
// start not end within 30 s, `cerrar` closes whatever shows and `agotado`
// says so.
class JugadorReal : public QObject
{
public:
    struct DialogoVisto
    {
        QString fallo;
        EleccionInicio eleccion;
    };

    explicit JugadorReal(std::function<void()> &cerrar)
        : cerrar(cerrar)
    {
        connect(&mirada, &QTimer::timeout, this, &JugadorReal::mirar);
        mirada.start(20);
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, this, [this] {
            agotado = true;
            if (this->cerrar)
                this->cerrar();
        });
        limite.start(30000);
    }

    std::function<void(DialogoInicio &, int vez)> enDialogo;
    std::function<bool(frmSerpientes &, int vez)> enVentana;
    QList<DialogoVisto> dialogos;
    int ventanas = 0;
    bool agotado = false;

private:
    void mirar()
    {
        if (actuando)
            return;
        actuando = true;
        auto *dialogo = qobject_cast<DialogoInicio *>(QApplication::activeModalWidget());
        if (dialogo && dialogo->isVisible()) {
            if (!dialogo->property("visto").toBool()) {
                dialogo->setProperty("visto", true);
                dialogos << DialogoVisto{dialogo->fallo(), dialogo->eleccion()};
                if (enDialogo)
                    enDialogo(*dialogo, int(dialogos.size()) - 1);
            }
        } else {
            for (QWidget *ventana : QApplication::topLevelWidgets()) {
                auto *juego = qobject_cast<frmSerpientes *>(ventana);
                if (!juego || !juego->isVisible() || juego->property("hecho").toBool())
                    continue;
                if (!juego->property("vista").toBool()) {
                    juego->setProperty("vista", true);
                    ++ventanas;
                }
                if (!enVentana || enVentana(*juego, ventanas - 1))
                    juego->setProperty("hecho", true);
            }
        }
        actuando = false;
    }

    std::function<void()> &cerrar;
    QTimer mirada;
    QTimer limite;
    bool actuando = false;
};

constexpr int esperaInternet = 20000; // ms: far beyond what ICE on loopback takes

// What the player does with a code copied from the other dialog: pastes it
// over whatever the field holds, and presses Enter.
void pegarYJugar(DialogoInicio &d)
{
    QLineEdit *campo = d.panelInternet->codigoOtro;
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Return);
}

// The code that `d` shows to send, once it shows one.
QString codigoMostrado(DialogoInicio &d)
{
    QLineEdit *codigo = d.panelInternet->codigoPropio;
    (void)QTest::qWaitFor([codigo] { return codigo->isVisible() && !codigo->text().isEmpty(); }, esperaInternet);
    return codigo->text();
}

// The wrapped texts of the dialog, and the fields around them.
QList<QLabel *> textosDe(const DialogoInicio &d)
{
    return {d.notaPuerto, d.direcciones, d.panelInternet->paso, d.textoFallo};
}

QList<QWidget *> camposDe(const DialogoInicio &d)
{
    const PanelInternet &internet = *d.panelInternet;
    return {d.opcionSerie,        d.opcionEsperar,        d.opcionConectar,      d.opcionInternet,
            d.listaPuertos,       d.campoEquipo,          d.campoPuertoTcp,      internet.botonInvitar,
            internet.botonUnirse, internet.botonOpciones, internet.codigoPropio, internet.botonCopiar,
            internet.codigoOtro,  d.botonJugar,           d.botonSalir};
}

// What is wrong with the dialog's layout as it stands, or nothing: every
// field as high as it asks to be, every text as high as its lines need at
// its width, all of them inside the dialog, which fits a 1024 x 600 screen.
QString fallosDeColocacion(const DialogoInicio &d)
{
    QStringList mal;
    const auto fuera = [&d](QWidget *control) {
        return !d.rect().contains(QRect(control->mapTo(&d, QPoint(0, 0)), control->size()));
    };
    for (QWidget *campo : camposDe(d)) {
        if (!campo->isVisibleTo(&d))
            continue;
        if (campo->height() < campo->sizeHint().height())
            mal << QStringLiteral("%1 is %2 px high, not %3")
                       .arg(campo->accessibleName())
                       .arg(campo->height())
                       .arg(campo->sizeHint().height());
        if (fuera(campo))
            mal << campo->accessibleName() + QStringLiteral(" lies outside the dialog");
    }
    for (QLabel *texto : textosDe(d)) {
        if (!texto->isVisibleTo(&d))
            continue;
        if (texto->height() < texto->heightForWidth(texto->width()))
            mal << QStringLiteral("%1 is %2 px high, its lines need %3")
                       .arg(texto->accessibleName())
                       .arg(texto->height())
                       .arg(texto->heightForWidth(texto->width()));
        if (fuera(texto))
            mal << texto->accessibleName() + QStringLiteral(" lies outside the dialog");
    }
    if (d.frameGeometry().width() > 1024 || d.frameGeometry().height() > 600)
        mal << QStringLiteral("the dialog is %1 x %2 with its frame")
                   .arg(d.frameGeometry().width())
                   .arg(d.frameGeometry().height());
    return mal.join(QStringLiteral("; "));
}

// The same, once the dialog has laid itself out again after a change (a
// window takes its new size a moment later): what is still wrong after
// two seconds.
QString malColocados(DialogoInicio &d)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    (void)QTest::qWaitFor([&d] { return fallosDeColocacion(d).isEmpty(); }, 2000);
    return fallosDeColocacion(d);
}

// The window that a step of the dialog opened over it (a QDialog of type
// `Tipo`), once it is there.
template<typename Tipo>
Tipo *ventanaEncima(int espera = 5000)
{
    Tipo *encima = nullptr;
    (void)QTest::qWaitFor(
        [&encima] {
            encima = qobject_cast<Tipo *>(QApplication::activeModalWidget());
            return encima && encima->isVisible();
        },
        espera);
    return encima;
}

// What the player writes in "Más opciones" of `d`: opened by its button,
// filled as typed, closed by OK. `nota` is what it says of the password
// once the keyring has answered. The window closes in any case, so that a
// test that fails goes on to its end instead of waiting for it.
void rellenarMasOpciones(DialogoInicio &d, const QMap<QString, QString> &campos, QString &nota)
{
    QTimer::singleShot(0, &d, [&campos, &nota] {
        auto *opciones = ventanaEncima<QDialog>();
        if (!opciones)
            return;
        auto cerrar = qScopeGuard([opciones] { opciones->reject(); });
        auto *sobreClave = opciones->findChild<QLabel *>(QStringLiteral("notaClave"));
        (void)QTest::qWaitFor([sobreClave] { return sobreClave && !sobreClave->text().endsWith(QStringLiteral("…")); },
                              5000);
        nota = sobreClave ? sobreClave->text() : QString();
        for (auto campo = campos.begin(); campo != campos.end(); ++campo)
            if (auto *escrito = opciones->findChild<QLineEdit *>(campo.key()))
                escribirEn(escrito, campo.value());
        auto *botones = opciones->findChild<QDialogButtonBox *>();
        if (botones)
            QTest::mouseClick(botones->button(QDialogButtonBox::Ok), Qt::LeftButton);
        cerrar.dismiss();
    });
    QTest::mouseClick(d.panelInternet->botonOpciones, Qt::LeftButton);
}

} // namespace

class PruebaDialogo : public QObject
{
    Q_OBJECT

    QTemporaryDir carpetaAjustes;

private slots:
    void initTestCase()
    {
        QVERIFY(carpetaAjustes.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpetaAjustes.path());
        // No desktop keyring, whatever runs on this machine: the session's
        // bus is a socket that does not exist, so no password of these
        // tests ever reaches the user's own keyring.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QStringLiteral("unix:path=%1/sin-bus").arg(carpetaAjustes.path()).toLocal8Bit());
    }

    void init()
    {
        ajustes().clear(); // each test starts as on a first run
    }

    // Each way of joining, chosen by its access key and typed into its
    // fields, then Enter: the command line of that game.
    void cadaEleccion_data()
    {
        QTest::addColumn<char>("opcion");
        QTest::addColumn<char>("campo"); // the access key of the field to type into; 0: none
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("puertoTcp"); // typed into the TCP port; empty: left as is
        QTest::addColumn<QStringList>("argumentos");

        QTest::newRow("the first adapter of the list")
            << 'c' << '\0' << QString() << QString() << QStringList{"--port", "/dev/ttyUSB0"};
        QTest::newRow("a pseudo-terminal typed") << 'c' << 'p' << "PTY" << QString() << QStringList{"--port", "PTY"};
        QTest::newRow("waiting on the usual port")
            << 'e' << '\0' << QString() << QString() << QStringList{"--listen", "--tcp-port", "5555"};
        QTest::newRow("waiting on another port")
            << 'e' << 't' << QString() << "6000" << QStringList{"--listen", "--tcp-port", "6000"};
        QTest::newRow("connecting to an address")
            << 'o' << 'q' << "127.0.0.1" << QString() << QStringList{"--connect", "127.0.0.1", "--tcp-port", "5555"};
        QTest::newRow("connecting to a name and port, another TCP port")
            << 'o' << 'q' << "  equipo:5556 "
            << "7000" << QStringList{"--connect", "equipo:5556", "--tcp-port", "7000"};
        QTest::newRow("connecting to IPv6 with a port")
            << 'o' << 'q' << "[::1]:7001" << QString() << QStringList{"--connect", "[::1]:7001", "--tcp-port", "5555"};
    }

    void cadaEleccion()
    {
        QFETCH(char, opcion);
        QFETCH(char, campo);
        QFETCH(QString, texto);
        QFETCH(QString, puertoTcp);
        QFETCH(QStringList, argumentos);
        Pseudoterminal pty;
        texto.replace(QLatin1String("PTY"), pty.dispositivo());
        argumentos.replaceInStrings(QStringLiteral("PTY"), pty.dispositivo());

        Sistema sistema;
        Dialogo dialogo(sistema);
        dialogo.alt(opcion);
        if (campo) {
            dialogo.alt(campo);
            dialogo.escribir(texto);
        }
        if (!puertoTcp.isEmpty()) {
            dialogo.alt('t');
            QCOMPARE(dialogo.foco(), dialogo.d.campoPuertoTcp);
            dialogo.escribir(puertoTcp);
        }
        dialogo.intro();
        QVERIFY2(dialogo.aceptado(), qPrintable(dialogo.d.fallo()));
        // The very link that this command line chooses.
        const LineaOrdenes leida = leerLineaOrdenes(QStringList{QStringLiteral("serpientes")} + argumentos);
        const auto *porLinea = std::get_if<EleccionEnlace>(&leida);
        QVERIFY(porLinea);
        const EleccionEnlace porDialogo = dialogo.d.enlace();
        QCOMPARE(porDialogo.via, porLinea->via);
        QCOMPARE(porDialogo.dispositivo, porLinea->dispositivo);
        QCOMPARE(porDialogo.puertoEscucha, porLinea->puertoEscucha);
        QCOMPARE(porDialogo.destino.equipo, porLinea->destino.equipo);
        QCOMPARE(porDialogo.destino.puerto, porLinea->destino.puerto);
    }

    // A game started from the dialog over loopback TCP: first on a TCP port
    // that another program holds, which brings the dialog back with the
    // reason and the choice kept; then on a free port, where the window
    // waits, a computer connects, and the two play the turn order.
    void partidaDesdeElDialogo()
    {
        QTcpServer otroPrograma;
        QVERIFY(otroPrograma.listen(QHostAddress::Any, 0));
        const quint16 ocupado = otroPrograma.serverPort();
        const quint16 libre = puertoLibre();
        QList<QString> fallosVistos;
        int preguntas = 0;
        std::unique_ptr<Lado> otro;
        QString recibidoPorElOtro, turnoDelOtro, turnoPropio;
        std::function<void()> cerrar;
        RespondedorCajas cajas; // any box is closed, and counted: none is expected

        PasosInicio pasos;
        pasos.preguntar = [&](DialogoInicio &d) {
            fallosVistos << d.fallo();
            if (++preguntas > 2)
                return int(QDialog::Rejected);
            EleccionInicio eleccion = d.eleccion();
            if (preguntas == 1) {
                eleccion.via = EleccionEnlace::Via::Escucha;
                eleccion.puertoTcp = ocupado;
            } else {
                eleccion.puertoTcp = libre; // the kind stays as it was chosen
            }
            d.elegir(eleccion);
            d.accept();
            return d.result();
        };
        pasos.alAbrir = [&](frmSerpientes &ventana) {
            // The player, once the window shows: the other computer joins,
            // both press "Turno", and the window closes.
            QTimer::singleShot(0, &ventana, [&] {
                OpcionesVentana opciones;
                Destino destino;
                destino.equipo = QStringLiteral("127.0.0.1");
                destino.puerto = libre;
                opciones.transporte = [destino] { return TransporteTcp::conectar(destino); };
                otro = std::make_unique<Lado>(opciones, 2);
                otro->tiradas = {2};
                (*otro)->cmdturno->click();
                if (QTest::qWaitFor([&] { return !ventana.lblRecibe->text().isEmpty(); }, 5000)) {
                    recibidoPorElOtro = ventana.lblRecibe->text();
                    ventana.cmdturno->click();
                    (void)QTest::qWaitFor([&] { return !(*otro)->Label2->text().isEmpty(); }, 5000);
                }
                turnoDelOtro = (*otro)->Label2->text();
                turnoPropio = ventana.Label2->text();
                ventana.cerrarSinPreguntar();
            });
        };
        QCOMPARE(elegirYJugar(cerrar, pasos), 0);
        QCOMPARE(preguntas, 2);
        QCOMPARE(fallosVistos.value(0), QString());
        QVERIFY2(fallosVistos.value(1).contains(QStringLiteral("No se puede esperar al otro equipo en el puerto %1: "
                                                               "otro programa lo está usando")
                                                    .arg(ocupado)),
                 qPrintable(fallosVistos.value(1)));
        QCOMPARE(recibidoPorElOtro, QStringLiteral(" 2"));
        QVERIFY2(!turnoPropio.isEmpty() && !turnoDelOtro.isEmpty(), "the turn order was not played");
        QVERIFY(otro);
        QCOMPARE(otro->codigoFin, -1);
        QVERIFY(cajas.vistas.isEmpty());
        // Remembered as played.
        QCOMPARE(EleccionInicio::recordada(ajustes()).puertoTcp, libre);
        QCOMPARE(EleccionInicio::recordada(ajustes()).via, EleccionEnlace::Via::Escucha);
    }

    // The start from the desktop as a player meets it, with nothing of the
    // program replaced: a device that does not exist, then a TCP port that
    // another program holds. Each failure brings the dialog back, shown,
    // with that failure's reason and the choice kept; "Salir" then ends
    // with status 0.
    void fallosQueVuelvenAlDialogo()
    {
        QTcpServer otroPrograma;
        QVERIFY(otroPrograma.listen(QHostAddress::LocalHost, 0));
        const quint16 ocupado = otroPrograma.serverPort();
        const QString noExiste = QStringLiteral("/dev/ttyNOPE7");
        QVERIFY(!QFile::exists(noExiste));

        std::function<void()> cerrar;
        RespondedorCajas cajas; // any box is closed, and counted: none is expected
        JugadorReal jugador(cerrar);
        jugador.enDialogo = [&](DialogoInicio &d, int vez) {
            if (vez == 0) {
                d.opcionSerie->click();
                escribirEn(d.listaPuertos->lineEdit(), noExiste);
                QTest::mouseClick(d.botonJugar, Qt::LeftButton);
            } else if (vez == 1) {
                d.opcionEsperar->click();
                escribirEn(d.campoPuertoTcp, QString::number(ocupado));
                QTest::mouseClick(d.botonJugar, Qt::LeftButton);
            } else {
                QTest::mouseClick(d.botonSalir, Qt::LeftButton);
            }
        };
        QCOMPARE(elegirYJugar(cerrar), 0);
        QVERIFY2(!jugador.agotado, "the start did not end");
        QCOMPARE(jugador.dialogos.size(), 3);
        QCOMPARE(jugador.dialogos[0].fallo, QString());

        const JugadorReal::DialogoVisto &trasElPuerto = jugador.dialogos[1];
        QVERIFY2(trasElPuerto.fallo.startsWith(QStringLiteral("No se pudo abrir el puerto serie %1: el dispositivo no "
                                                              "existe")
                                                   .arg(noExiste)),
                 qPrintable(trasElPuerto.fallo));
        QCOMPARE(trasElPuerto.eleccion.via, EleccionEnlace::Via::Cable);
        QCOMPARE(trasElPuerto.eleccion.dispositivo, noExiste);

        const JugadorReal::DialogoVisto &trasLaRed = jugador.dialogos[2];
        QVERIFY2(trasLaRed.fallo.startsWith(
                     QStringLiteral("No se puede esperar al otro equipo en el puerto %1: otro programa lo está usando")
                         .arg(ocupado)),
                 qPrintable(trasLaRed.fallo));
        QCOMPARE(trasLaRed.eleccion.via, EleccionEnlace::Via::Escucha);
        QCOMPARE(trasLaRed.eleccion.puertoTcp, ocupado);
        QCOMPARE(jugador.ventanas, 0); // neither window ever showed
        QVERIFY(cajas.vistas.isEmpty());
    }

    // Connecting where nothing listens leaves a window that tries again
    // every second. Juego → "Cambiar conexión…" (after "Nuevo") leads back
    // to the dialog, with the choice kept and no question, although "Turno"
    // was pressed: no other computer was ever there. Once the other
    // computer listens, the same choice plays, and now that a game is under
    // way, leaving asks first.
    void cambiarConexionYJugar()
    {
        const quint16 puerto = puertoLibre();
        std::function<void()> cerrar;
        // Changing the link mid-game: kept. Leaving: yes.
        RespondedorCajas cajas({QMessageBox::Cancel, QMessageBox::Ok});
        std::unique_ptr<Lado> otro;
        QStringList menu;
        QString reintentando, turnoPropio, turnoDelOtro;
        int paso = 0;

        JugadorReal jugador(cerrar);
        jugador.enDialogo = [&](DialogoInicio &d, int vez) {
            if (vez == 0) {
                d.opcionConectar->click();
                escribirEn(d.campoEquipo, QStringLiteral("127.0.0.1"));
                escribirEn(d.campoPuertoTcp, QString::number(puerto));
            } else if (vez == 1) {
                // The other computer listens now, on loopback.
                OpcionesVentana opciones;
                opciones.transporte = [puerto] { return TransporteTcp::escuchar(puerto, QHostAddress::LocalHost); };
                otro = std::make_unique<Lado>(opciones, 2);
                otro->tiradas = {2};
            } else {
                QTest::mouseClick(d.botonSalir, Qt::LeftButton);
                return;
            }
            QTest::mouseClick(d.botonJugar, Qt::LeftButton);
        };
        jugador.enVentana = [&](frmSerpientes &ventana, int vez) {
            const QString estado = ventana.StatusBar1->currentMessage();
            if (vez == 0) {
                if (!estado.contains(QStringLiteral("no responde")))
                    return false;
                reintentando = estado;
                for (QAction *accion : ventana.mnuJuego->actions())
                    menu << accion->text();
                ventana.cmdturno->click(); // held until the other computer comes
                ventana.mnuJuego_CambiarConexion->trigger();
                return true;
            }
            switch (paso) {
            case 0:
                if (!estado.startsWith(QStringLiteral("Conectado con")))
                    return false;
                (*otro)->cmdturno->click();
                ventana.cmdturno->click();
                ++paso;
                return false;
            case 1:
                if (ventana.Label2->text().isEmpty() || (*otro)->Label2->text().isEmpty())
                    return false;
                turnoPropio = ventana.Label2->text();
                turnoDelOtro = (*otro)->Label2->text();
                ventana.mnuJuego_CambiarConexion->trigger(); // asked, and kept
                ventana.mnuJuego_Salir->trigger();           // asked, and left
                return true;
            }
            return true;
        };
        QCOMPARE(elegirYJugar(cerrar), 0);
        QVERIFY2(!jugador.agotado, "the start did not end");
        QCOMPARE(menu, (QStringList{"&Nuevo", "&Cambiar conexión…", "&Salir"}));
        QVERIFY2(reintentando.contains(QStringLiteral("127.0.0.1:%1").arg(puerto)), qPrintable(reintentando));
        QCOMPARE(jugador.dialogos.size(), 2);
        const JugadorReal::DialogoVisto &deVuelta = jugador.dialogos[1];
        QCOMPARE(deVuelta.fallo, QString());
        QCOMPARE(deVuelta.eleccion.via, EleccionEnlace::Via::Conexion);
        QCOMPARE(deVuelta.eleccion.equipo, QStringLiteral("127.0.0.1"));
        QCOMPARE(deVuelta.eleccion.puertoTcp, puerto);
        QCOMPARE(jugador.ventanas, 2);
        QVERIFY2(!turnoPropio.isEmpty() && !turnoDelOtro.isEmpty(), "the turn order was not played");
        QVERIFY(cajas.vistas.size() >= 2);
        QCOMPARE(cajas.vistas[0].texto, preguntaCambio());
        QCOMPARE(cajas.vistas[1].texto, preguntaSalir());
        QCOMPARE(cajas.sinRespuesta, 0);
    }

    // Only a window opened from the dialog has a way back to it.
    void cambiarConexionSoloDesdeElDialogo()
    {
        Pseudoterminal pty;
        for (const bool desdeElDialogo : {false, true}) {
            OpcionesVentana opciones = Lado::enDispositivo(pty.dispositivo());
            opciones.volverAlElegir = desdeElDialogo;
            frmSerpientes ventana(opciones);
            QStringList menu;
            for (QAction *accion : ventana.mnuJuego->actions())
                menu << accion->text();
            QCOMPARE(menu,
                     desdeElDialogo ? QStringList({"&Nuevo", "&Cambiar conexión…", "&Salir"})
                                    : QStringList({"&Nuevo", "&Salir"}));
            QCOMPARE(ventana.mnuJuego_CambiarConexion != nullptr, desdeElDialogo);
        }
    }

    // The status bar of a window that waits speaks to a player of the
    // dialog as the dialog does, and to one of the terminal in commands.
    void barraDeEstadoComoElDialogo()
    {
        SucesoEnlace esperando;
        esperando.tipo = SucesoEnlace::Tipo::Esperando;
        esperando.puerto = 5555;
        esperando.direcciones = {QStringLiteral("192.0.2.2"), QStringLiteral("198.51.100.7")};
        const QString desdeElDialogo = textoSuceso(esperando, LectorDeSucesos::Dialogo);
        QCOMPARE(desdeElDialogo,
                 QStringLiteral("Esperando en el puerto 5555; en el otro equipo, elija conectar y escriba 192.0.2.2 "
                                "(o 198.51.100.7)"));
        QVERIFY(textoSuceso(esperando).contains(QStringLiteral("serpientes --connect 192.0.2.2")));

        // The window itself, opened from the dialog, waiting on loopback.
        OpcionesVentana opciones;
        opciones.volverAlElegir = true;
        opciones.transporte = [] { return TransporteTcp::escuchar(0, QHostAddress::LocalHost); };
        Lado lado(opciones);
        const QString estado = lado->StatusBar1->currentMessage();
        QVERIFY2(estado.contains(QStringLiteral("elija conectar y escriba")), qPrintable(estado));
        QVERIFY2(!estado.contains(QStringLiteral("serpientes")), qPrintable(estado));
    }

    // Only the chosen way's fields take input: the others are skipped by Tab.
    void camposDeCadaEleccion()
    {
        Sistema sistema;
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        const struct
        {
            char tecla;
            QRadioButton *opcion;
            bool puertos, equipo, puertoTcp;
        } filas[] = {
            {'o', d.opcionConectar, false, true, true},
            {'e', d.opcionEsperar, false, false, true},
            {'c', d.opcionSerie, true, false, false},
        };
        for (const auto &fila : filas) {
            dialogo.alt(fila.tecla);
            QVERIFY(fila.opcion->isChecked());
            QCOMPARE(dialogo.foco(), fila.opcion);
            QCOMPARE(d.listaPuertos->isEnabled(), fila.puertos);
            QCOMPARE(d.campoEquipo->isEnabled(), fila.equipo);
            QCOMPARE(d.campoPuertoTcp->isEnabled(), fila.puertoTcp);
        }
        QVERIFY(!d.direcciones->text().isEmpty());
    }

    // USB adapters first, then by name as the player counts.
    void ordenDeLosPuertos()
    {
        const QList<PuertoSerie> desordenados{puerto("/dev/ttyS10"), puerto("/dev/ttyUSB10", {}, {}, true),
                                              puerto("/dev/ttyS2"), puerto("/dev/ttyACM0", {}, {}, true),
                                              puerto("/dev/ttyUSB2", {}, {}, true)};
        QStringList orden;
        for (const PuertoSerie &p : ordenarPuertos(desordenados))
            orden << p.dispositivo;
        QCOMPARE(orden, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS2", "/dev/ttyS10"}));
    }

    // The list shows each port with its description and maker; its text is
    // the bare device. It follows adapters plugged in and pulled out, keeping
    // the player's choice, and leaves typing alone when nothing changed.
    void listaQueSigueAlSistema()
    {
        Sistema sistema;
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        const ModeloPuertos &modelo = d.modeloPuertos();
        QCOMPARE(modelo.rowCount(), 2);
        QCOMPARE(d.listaPuertos->itemText(0), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(modelo.index(0).data().toString(), QStringLiteral("/dev/ttyUSB0 — FT232R USB UART (FTDI)"));
        QCOMPARE(modelo.index(1).data().toString(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(d.notaPuerto->text(), QStringLiteral("FT232R USB UART (FTDI)"));

        // The poll runs while the dialog shows, about once a second.
        QVERIFY(d.sondeo().isActive());
        QVERIFY(d.sondeo().interval() <= 2000);

        d.listaPuertos->setCurrentIndex(1);
        QCOMPARE(d.eleccion().dispositivo, QStringLiteral("/dev/ttyS0"));

        // Another adapter plugged in lands first; the choice stays.
        sistema.puertos.prepend(puerto("/dev/ttyACM0", "USB Serial", {}, true));
        d.actualizarPuertos();
        QCOMPARE(modelo.rowCount(), 3);
        QCOMPARE(d.listaPuertos->currentIndex(), 2);
        QCOMPARE(d.eleccion().dispositivo, QStringLiteral("/dev/ttyS0"));

        // The chosen one pulled out: still written, and said to be missing.
        sistema.puertos.removeLast();
        d.actualizarPuertos();
        QCOMPARE(modelo.rowCount(), 2);
        QCOMPARE(d.eleccion().dispositivo, QStringLiteral("/dev/ttyS0"));
        if (!QFile::exists(QStringLiteral("/dev/ttyS0")))
            QVERIFY2(d.notaPuerto->text().contains(QLatin1String("No se encuentra /dev/ttyS0")),
                     qPrintable(d.notaPuerto->text()));

        // Half a device typed: a look that finds nothing new leaves it be.
        dialogo.alt('p');
        dialogo.escribir(QStringLiteral("/dev/pt"));
        const int miradas = sistema.miradas;
        d.actualizarPuertos();
        QCOMPARE(sistema.miradas, miradas + 1);
        QCOMPARE(d.listaPuertos->currentText(), QStringLiteral("/dev/pt"));

        // Every port pulled out: the typed text stays, the note says what to do.
        dialogo.escribir(QString());
        sistema.puertos.clear();
        d.actualizarPuertos();
        QCOMPARE(d.listaPuertos->currentText(), QString());
        QVERIFY(d.notaPuerto->text().contains(QLatin1String("enchufe el adaptador USB")));
        // An adapter plugged in while none is chosen is chosen.
        sistema.puertos = {puerto("/dev/ttyUSB3", "CP2102", "Silicon Labs", true)};
        d.actualizarPuertos();
        QCOMPARE(d.eleccion().dispositivo, QStringLiteral("/dev/ttyUSB3"));

        d.reject();
        QVERIFY(!d.sondeo().isActive());
    }

    // This user's right to open a device, as the system tells it.
    void permisoDelSistema()
    {
        Pseudoterminal pty;
        QVERIFY(sePuedeAbrir(pty.dispositivo()));
        QVERIFY(!sePuedeAbrir(QStringLiteral("/dev/no-existe-este-puerto")));
        QTemporaryDir carpeta;
        const QString copia = carpeta.filePath(QStringLiteral("ttyCopia"));
        QFile archivo(copia);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();
        QVERIFY(sePuedeAbrir(copia));
        QVERIFY(archivo.setPermissions({}));
        if (::geteuid() == 0)
            QSKIP("Run as root, which opens any device file whatever its permissions");
        QVERIFY(!sePuedeAbrir(copia));
    }

    // A port this user may not open is marked in the list, and its note says
    // what to do. A device file without permissions stands for it; as root,
    // which opens it all the same, the dialog is told it is refused.
    void puertoSinPermiso()
    {
        QTemporaryDir carpeta;
        const QString copia = carpeta.filePath(QStringLiteral("ttyS9"));
        QFile archivo(copia);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();
        QVERIFY(archivo.setPermissions({}));

        Sistema sistema;
        sistema.puertos.append(puerto(copia, QStringLiteral("16550A")));
        DialogoInicio::Fuentes fuentes = sistema.fuentes();
        if (::geteuid() != 0)
            fuentes.accesible = sePuedeAbrir;
        else
            sistema.prohibidos.insert(copia);
        DialogoInicio d(fuentes);
        const ModeloPuertos &modelo = d.modeloPuertos();
        const int fila = modelo.fila(copia);
        QCOMPARE(fila, 2);
        QVERIFY(!modelo.accesibleEn(fila));
        QVERIFY(modelo.accesibleEn(0));
        QCOMPARE(modelo.index(fila).data().toString(), copia + QStringLiteral(" — 16550A — sin permiso para abrirlo"));
        QVERIFY(modelo.index(fila).data(Qt::ToolTipRole).toString().contains(QLatin1String("sudo usermod -aG")));

        d.listaPuertos->setCurrentIndex(fila);
        const QString nota = d.notaPuerto->text();
        QVERIFY2(nota.startsWith(QStringLiteral("No tiene permiso para abrir ") + copia), qPrintable(nota));
        QVERIFY2(nota.contains(QLatin1String("sudo usermod -aG ")) && nota.contains(QLatin1String("$USER")),
                 qPrintable(nota));
        QVERIFY(nota.contains(QStringLiteral("vuelva a iniciar la sesión")));

        // Typed rather than listed, it is told the same.
        sistema.puertos.removeLast();
        d.actualizarPuertos();
        d.listaPuertos->setEditText(copia);
        QVERIFY(d.notaPuerto->text().startsWith(QStringLiteral("No tiene permiso para abrir ") + copia));
    }

    // The last attempt's failure is shown with the choice kept, and the
    // player may play again at once.
    void falloConLaEleccionGuardada()
    {
        Sistema sistema;
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        EleccionInicio antes;
        antes.via = EleccionEnlace::Via::Conexion;
        antes.equipo = QStringLiteral("otro-equipo:6000");
        antes.dispositivo = QStringLiteral("/dev/ttyS0");
        d.elegir(antes);
        QCOMPARE(d.fallo(), QString());
        QVERIFY(!d.textoFallo->isVisible());

        const QString razon
            = QStringLiteral("No se encontró el equipo «otro-equipo»: compruebe el nombre, o escriba su dirección.");
        d.mostrarFallo(razon);
        QCOMPARE(d.fallo(), razon);
        QVERIFY(d.textoFallo->isVisible());
        QVERIFY(d.iconoFallo->isVisible());
        QCOMPARE(d.eleccion(), antes);
        QVERIFY(d.opcionConectar->isChecked());

        dialogo.intro();
        QVERIFY(dialogo.aceptado());
        QCOMPARE(d.eleccion(), antes);
    }

    // A choice that cannot start a game is told in the dialog, which stays
    // open with the field to mend in focus.
    void eleccionQueNoSirve_data()
    {
        QTest::addColumn<char>("opcion");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("razon");

        QTest::newRow("no device") << 'c' << ""
                                   << "Elija un puerto serie";
        QTest::newRow("only blanks for a device") << 'c' << "   "
                                                  << "Elija un puerto serie";
        QTest::newRow("no computer") << 'o' << ""
                                     << "Escriba el nombre o la dirección";
        QTest::newRow("a blank inside") << 'o' << "otro equipo"
                                        << "«otro equipo» no es un equipo";
        QTest::newRow("an unclosed bracket") << 'o' << "[::1"
                                             << "«[::1» no es un equipo";
        QTest::newRow("a colon with no port") << 'o' << "equipo:"
                                              << "«equipo:» no es un equipo";
        QTest::newRow("a port too large") << 'o' << "equipo:70000"
                                          << "«equipo:70000» no es un equipo";
        QTest::newRow("a port of letters") << 'o' << "equipo:abc"
                                           << "«equipo:abc» no es un equipo";
    }

    void eleccionQueNoSirve()
    {
        QFETCH(char, opcion);
        QFETCH(QString, texto);
        QFETCH(QString, razon);
        Sistema sistema;
        sistema.puertos.clear();
        Dialogo dialogo(sistema);
        dialogo.alt(opcion);
        dialogo.alt(opcion == 'c' ? 'p' : 'q');
        QWidget *campo = dialogo.foco();
        dialogo.escribir(texto);
        dialogo.intro();
        QVERIFY(dialogo.d.isVisible());
        QVERIFY2(dialogo.d.fallo().contains(razon), qPrintable(dialogo.d.fallo()));
        QCOMPARE(dialogo.foco(), campo);
        QVERIFY(!ajustes().contains(QStringLiteral("inicio/tipo")));
    }

    // The choice played is the one the next dialog opens with; one left
    // with Salir is not remembered.
    void recordadaEntreDialogos()
    {
        Sistema sistema;
        EleccionInicio jugada;
        {
            Dialogo primero(sistema);
            primero.alt('p');
            primero.escribir(QStringLiteral("/dev/ttyS0"));
            primero.alt('o');
            primero.alt('q');
            primero.escribir(QStringLiteral("[2001:db8::7]:6001"));
            primero.alt('t');
            primero.escribir(QStringLiteral("6002"));
            primero.intro();
            QVERIFY(primero.aceptado());
            jugada = primero.d.eleccion();
        }
        QCOMPARE(jugada.via, EleccionEnlace::Via::Conexion);
        {
            Dialogo segundo(sistema);
            QCOMPARE(segundo.d.eleccion(), jugada);
            QVERIFY(segundo.d.opcionConectar->isChecked());
            QCOMPARE(segundo.d.listaPuertos->currentIndex(), 1); // /dev/ttyS0, in the list
            QCOMPARE(segundo.d.campoPuertoTcp->value(), 6002);
            segundo.alt('e');
            QTest::keyClick(segundo.foco(), Qt::Key_Escape);
            QVERIFY(!segundo.d.isVisible());
            QCOMPARE(segundo.d.result(), int(QDialog::Rejected));
        }
        {
            // A device no longer plugged in is still offered, as typed.
            sistema.puertos.removeLast();
            Dialogo tercero(sistema);
            QCOMPARE(tercero.d.eleccion(), jugada);
            QCOMPARE(tercero.d.listaPuertos->currentIndex(), -1);
        }
    }

    // What the settings hold is read back with care: an unknown kind or a
    // port out of range gives the defaults.
    void ajustesLeidos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("puertoTcp");
        QTest::addColumn<int>("tipoLeido");
        QTest::addColumn<int>("puertoLeido");

        QTest::newRow("waiting, port 6000") << "esperar"
                                            << "6000" << int(EleccionEnlace::Via::Escucha) << 6000;
        QTest::newRow("connecting, port 1") << "conectar"
                                            << "1" << int(EleccionEnlace::Via::Conexion) << 1;
        QTest::newRow("an unknown kind") << "paloma"
                                         << "5556" << int(EleccionEnlace::Via::Cable) << 5556;
        QTest::newRow("port 0") << "serie"
                                << "0" << int(EleccionEnlace::Via::Cable) << 5555;
        QTest::newRow("port 70000") << "esperar"
                                    << "70000" << int(EleccionEnlace::Via::Escucha) << 5555;
        QTest::newRow("port in letters") << "esperar"
                                         << "cinco" << int(EleccionEnlace::Via::Escucha) << 5555;
    }

    void ajustesLeidos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, puertoTcp);
        QFETCH(int, tipoLeido);
        QFETCH(int, puertoLeido);
        QSettings guardados = ajustes();
        guardados.setValue(QStringLiteral("inicio/tipo"), tipo);
        guardados.setValue(QStringLiteral("inicio/puertoTcp"), puertoTcp);
        guardados.sync();
        Sistema sistema;
        DialogoInicio d(sistema.fuentes());
        QCOMPARE(int(d.eleccion().via), tipoLeido);
        QCOMPARE(int(d.eleccion().puertoTcp), puertoLeido);
    }

    // Enter plays and Escape leaves, wherever the focus is.
    void intoYEscape_data()
    {
        QTest::addColumn<char>("tecla");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("resultado");

        for (const char tecla : {'c', 'p', 'e', 't'}) {
            const QByteArray donde = QByteArray("Alt+") + tecla;
            QTest::newRow("Enter, " + donde) << tecla << int(Qt::Key_Return) << int(QDialog::Accepted);
            QTest::newRow("keypad Enter, " + donde) << tecla << int(Qt::Key_Enter) << int(QDialog::Accepted);
            QTest::newRow("Escape, " + donde) << tecla << int(Qt::Key_Escape) << int(QDialog::Rejected);
        }
    }

    void intoYEscape()
    {
        QFETCH(char, tecla);
        QFETCH(int, codigo);
        QFETCH(int, resultado);
        Sistema sistema;
        Dialogo dialogo(sistema);
        if (tecla == 't')
            dialogo.alt('e'); // the TCP port takes input only for the network
        dialogo.alt(tecla);
        QTest::keyClick(dialogo.foco(), Qt::Key(codigo));
        QVERIFY(!dialogo.d.isVisible());
        QCOMPARE(dialogo.d.result(), resultado);
    }

    // Every control can be named by a screen reader, each choice has an
    // access key of its own, and Tab walks the dialog top to bottom.
    void tecladoYLectorDePantalla()
    {
        Sistema sistema;
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        const QList<QWidget *> controles{d.opcionSerie,
                                         d.opcionEsperar,
                                         d.opcionConectar,
                                         d.opcionInternet,
                                         d.listaPuertos,
                                         d.notaPuerto,
                                         d.direcciones,
                                         d.campoEquipo,
                                         d.campoPuertoTcp,
                                         d.panelInternet->botonInvitar,
                                         d.panelInternet->botonUnirse,
                                         d.panelInternet->botonOpciones,
                                         d.panelInternet->paso,
                                         d.panelInternet->codigoPropio,
                                         d.panelInternet->botonCopiar,
                                         d.panelInternet->codigoOtro,
                                         d.textoFallo,
                                         d.botonJugar,
                                         d.botonSalir};
        for (QWidget *control : controles)
            QVERIFY2(!leer(control, QAccessible::Name).isEmpty(), control->metaObject()->className());

        QSet<QChar> teclas;
        for (QAbstractButton *opcion : std::initializer_list<QAbstractButton *>{
                 d.opcionSerie, d.opcionEsperar, d.opcionConectar, d.opcionInternet, d.panelInternet->botonInvitar,
                 d.panelInternet->botonUnirse, d.panelInternet->botonOpciones, d.panelInternet->botonCopiar}) {
            const qsizetype marca = opcion->text().indexOf(QLatin1Char('&'));
            QVERIFY2(marca >= 0, qPrintable(opcion->text()));
            teclas.insert(opcion->text().at(marca + 1).toLower());
        }
        QCOMPARE(teclas.size(), 8);
        QVERIFY(d.botonJugar->isDefault());

        // Waiting: from the choice, Tab reaches the TCP port, then the buttons.
        dialogo.alt('e');
        QList<QWidget *> recorrido;
        for (int paso = 0; paso < 3; ++paso) {
            QTest::keyClick(dialogo.foco(), Qt::Key_Tab);
            recorrido << dialogo.foco();
        }
        QCOMPARE(recorrido, (QList<QWidget *>{d.campoPuertoTcp, d.botonJugar, d.botonSalir}));
        // Serial: from the choice, Tab reaches the port first.
        dialogo.alt('c');
        QTest::keyClick(dialogo.foco(), Qt::Key_Tab);
        QVERIFY(dialogo.foco() == d.listaPuertos || dialogo.foco() == d.listaPuertos->lineEdit());
    }

    // The dialog on a 1024 x 600 screen (integration_dialogo_pantalla_pequena
    // gives the offscreen platform one), with a port whose description is
    // long and which this user may not open: a long reason set before the
    // dialog shows, then one that "Jugar" sets while it is on screen. The
    // dialog grows with it; no field shrinks and no text is cut.
    void cabeEnPantallaPequena()
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("configfile")))
            QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 600));
        Sistema sistema;
        sistema.puertos.append(puerto(QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_"
                                                     "Controller_D-if00-port0"),
                                      QStringLiteral("USB-Serial Controller D con un nombre muy largo de verdad"),
                                      QStringLiteral("Prolific Technology Inc."), true));
        sistema.prohibidos.insert(sistema.puertos.last().dispositivo);
        DialogoInicio d(sistema.fuentes());
        d.listaPuertos->setCurrentIndex(d.modeloPuertos().fila(sistema.puertos.last().dispositivo));
        d.mostrarFallo(QStringLiteral("No se pudo abrir el puerto serie: %1. ").repeated(6).arg("Permission denied"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, 2000));
        QString mal = malColocados(d);
        QVERIFY2(mal.isEmpty(), qPrintable(QStringLiteral("set before it showed: ") + mal));

        // A computer that is no computer, and long: "Jugar" tells why.
        d.opcionConectar->click();
        escribirEn(d.campoEquipo,
                   QStringLiteral("127.0.0.1:1:2 ")
                       + QStringLiteral("y otro nombre que no es de ninguna parte ").repeated(4));
        QTest::mouseClick(d.botonJugar, Qt::LeftButton);
        QVERIFY(d.isVisible());
        QVERIFY2(d.fallo().contains(QStringLiteral("no es un equipo")), qPrintable(d.fallo()));
        mal = malColocados(d);
        QVERIFY2(mal.isEmpty(), qPrintable(QStringLiteral("set by Jugar: ") + mal));

        // Across the internet, with every part shown: the invitation to
        // copy, the field for the answer, and a reason.
        d.opcionInternet->click();
        d.panelInternet->botonInvitar->click();
        QVERIFY(!codigoMostrado(d).isEmpty());
        QVERIFY(d.panelInternet->codigoOtro->isVisible());
        d.mostrarFallo(QStringLiteral("Esa respuesta es a otra invitación. ").repeated(6));
        mal = malColocados(d);
        QVERIFY2(mal.isEmpty(), qPrintable(QStringLiteral("across the internet: ") + mal));
    }

    // Two players at two start dialogs of this process, across the internet
    // on the loopback address alone, copying and pasting through the
    // clipboard as players do. The one who invites presses "Invitar" and
    // copies the invitation; the other presses "Unirse", pastes first a
    // mistyped copy of it (refused with its reason, the dialog still there),
    // then the right one, and copies the answer back. An answer to another
    // invitation is refused with its reason; the right one connects the
    // two: each dialog closes by itself, and the game windows, opened as
    // the program opens them from the dialog, play the turn order on the
    // path that the dialogs found.
    void partidaPorInternet()
    {
        Sistema sistema;
        Dialogo invita(sistema), seUne(sistema);
        QClipboard *portapapeles = QGuiApplication::clipboard();

        invita.d.opcionInternet->click();
        QTest::mouseClick(invita.d.panelInternet->botonInvitar, Qt::LeftButton);
        const QString invitacion = codigoMostrado(invita.d);
        QVERIFY(!invitacion.isEmpty());
        QVERIFY2(invita.d.panelInternet->paso->text().startsWith(QStringLiteral("Copie la invitación")),
                 qPrintable(invita.d.panelInternet->paso->text()));
        QTest::mouseClick(invita.d.panelInternet->botonCopiar, Qt::LeftButton);
        QCOMPARE(portapapeles->text(), invitacion);

        seUne.d.opcionInternet->click();
        QTest::mouseClick(seUne.d.panelInternet->botonUnirse, Qt::LeftButton);
        QString malCopiada = invitacion;
        malCopiada[20] = malCopiada[20] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        portapapeles->setText(malCopiada);
        pegarYJugar(seUne.d);
        QVERIFY2(seUne.d.fallo().contains(QStringLiteral("mal copiado")), qPrintable(seUne.d.fallo()));
        QVERIFY(seUne.d.isVisible());

        QTest::mouseClick(invita.d.panelInternet->botonCopiar, Qt::LeftButton);
        pegarYJugar(seUne.d);
        const QString respuesta = codigoMostrado(seUne.d);
        QVERIFY(!respuesta.isEmpty() && respuesta != invitacion);
        QCOMPARE(seUne.d.fallo(), QString());
        QVERIFY2(seUne.d.panelInternet->paso->text().contains(QStringLiteral("Buscando un camino hasta el otro "
                                                                             "equipo…")),
                 qPrintable(seUne.d.panelInternet->paso->text()));

        const qint64 ahora = QDateTime::currentSecsSinceEpoch();
        portapapeles->setText(
            escribirCodigo(respuestaA(invitacionNueva(credencialesNuevas(), ahora), credencialesNuevas())));
        pegarYJugar(invita.d);
        QVERIFY2(invita.d.fallo().contains(QStringLiteral("otra invitación")), qPrintable(invita.d.fallo()));
        QVERIFY(invita.d.isVisible());

        QTest::mouseClick(seUne.d.panelInternet->botonCopiar, Qt::LeftButton);
        pegarYJugar(invita.d);
        QCOMPARE(invita.d.fallo(), QString());
        QVERIFY(QTest::qWaitFor([&] { return invita.aceptado() && seUne.aceptado(); }, esperaInternet));
        QCOMPARE(invita.d.enlace().via, EleccionEnlace::Via::Invitar);
        QCOMPARE(seUne.d.enlace().via, EleccionEnlace::Via::Unirse);

        Lado a(opcionesDelDialogo(invita.d), 1, false);
        Lado b(opcionesDelDialogo(seUne.d), 2, false);
        for (Lado *lado : {&a, &b}) {
            QVERIFY(QTest::qWaitFor(
                [lado] { return (*lado)->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con")); },
                esperaInternet));
            QVERIFY((*lado)->mnuJuego_CambiarConexion); // opened from the dialog, with its way back
        }
        a.tiradas = {5};
        b.tiradas = {3};
        a->cmdturno->click();
        QVERIFY(QTest::qWaitFor([&] { return b->lblRecibe->text() == QLatin1String(" 5"); }, esperaInternet));
        b->cmdturno->click();
        QVERIFY(
            QTest::qWaitFor([&] { return a->Label2->text() == QLatin1String("Comienza la Ficha1"); }, esperaInternet));
        QCOMPARE(b->Label2->text(), QStringLiteral("Comienza la Ficha2"));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
        QCOMPARE(EleccionInicio::recordada(ajustes()).via, EleccionEnlace::Via::Invitar);
    }

    // The relay set in "Más opciones" as a player sets it, on a machine
    // with no desktop keyring: the window says the password will not be
    // kept, and asked for each time. Its address (a name, looked up first)
    // and its user are remembered beside the STUN server; the password
    // never reaches the settings file. The password typed there serves this
    // dialog's exchange, and the settings reach the transport. The next
    // start (a new dialog) remembers the relay but not the password: it
    // asks for it as the exchange starts, saying why, and a question
    // dismissed ends the exchange quietly.
    void relevoEnMasOpciones()
    {
        const QString clave = QStringLiteral("Clave-de-Ana-0123");
        Sistema sistema;
        {
            Dialogo dialogo(sistema);
            DialogoInicio &d = dialogo.d;
            d.opcionInternet->click();
            QString nota;
            rellenarMasOpciones(d,
                                {{QStringLiteral("servidorTurn"), QStringLiteral("localhost:3479")},
                                 {QStringLiteral("usuarioTurn"), QStringLiteral("ana")},
                                 {QStringLiteral("claveTurn"), clave}},
                                nota);
            QVERIFY2(nota.startsWith(QStringLiteral("No hay llavero del escritorio")), qPrintable(nota));
            QVERIFY2(nota.contains(QStringLiteral("se pide cada vez")), qPrintable(nota));
            QCOMPARE(ajustes().value(QStringLiteral("internet/turn")).toString(), QStringLiteral("localhost:3479"));
            QCOMPARE(ajustes().value(QStringLiteral("internet/usuarioTurn")).toString(), QStringLiteral("ana"));
            QCOMPARE(d.fallo(), QString());

            QTest::mouseClick(d.panelInternet->botonInvitar, Qt::LeftButton);
            QVERIFY(!codigoMostrado(d).isEmpty());
            const AjustesIce usados = d.panelInternet->ajustes();
            QCOMPARE(usados.servidorTurn, QStringLiteral("127.0.0.1:3479"));
            QCOMPARE(usados.usuarioTurn, QStringLiteral("ana"));
            QCOMPARE(usados.claveTurn, clave.toUtf8());
            QCOMPARE(usados.mando, AjustesIce::Mando::Dialogo);
        }
        ajustes().sync();
        QFile archivo(ajustes().fileName());
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray escrito = archivo.readAll();
        QVERIFY2(escrito.contains("ana") && !escrito.contains(clave.toUtf8()), escrito.constData());

        Dialogo siguiente(sistema);
        DialogoInicio &d = siguiente.d;
        QCOMPARE(d.panelInternet->servidores().turn, QStringLiteral("localhost:3479"));
        d.opcionInternet->click();
        for (const bool contesta : {false, true}) {
            QTest::mouseClick(d.panelInternet->botonInvitar, Qt::LeftButton);
            auto *pregunta = ventanaEncima<QInputDialog>();
            QVERIFY(pregunta);
            QVERIFY2(pregunta->labelText().contains(QStringLiteral("Contraseña de ana en el servidor de "
                                                                   "retransmisión localhost:3479"))
                         && pregunta->labelText().contains(QStringLiteral("No hay llavero del escritorio")),
                     qPrintable(pregunta->labelText()));
            QCOMPARE(pregunta->textEchoMode(), QLineEdit::Password);
            if (!contesta) {
                QTest::keyClick(pregunta, Qt::Key_Escape);
                QVERIFY(QTest::qWaitFor([&d] { return !d.panelInternet->enCurso(); }, 5000));
                QCOMPARE(d.fallo(), QString());
                QVERIFY(!d.panelInternet->codigoPropio->isVisible());
                continue;
            }
            QTest::keyClicks(QApplication::focusWidget(), clave);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!codigoMostrado(d).isEmpty());
            QCOMPARE(d.panelInternet->ajustes().claveTurn, clave.toUtf8());
        }
    }

    // What a player may write wrong about the relay is told in the dialog,
    // with where to put it right, and nothing starts.
    void relevoMalEscrito_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("razon");
        QTest::newRow("no server") << "turn:1:2"
                                   << "ana"
                                   << "no es un servidor de retransmisión";
        QTest::newRow("no user") << "127.0.0.1"
                                 << ""
                                 << "Falta el usuario del servidor de retransmisión 127.0.0.1";
    }

    void relevoMalEscrito()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, usuario);
        QFETCH(QString, razon);
        Sistema sistema;
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        d.opcionInternet->click();
        QString nota;
        rellenarMasOpciones(d, {{QStringLiteral("servidorTurn"), servidor}, {QStringLiteral("usuarioTurn"), usuario}},
                            nota);
        QTest::mouseClick(d.panelInternet->botonInvitar, Qt::LeftButton);
        QVERIFY2(d.fallo().contains(razon) && d.fallo().contains(QStringLiteral("Más opciones")),
                 qPrintable(d.fallo()));
        QVERIFY(!d.panelInternet->enCurso());
    }

    // A reason is about the choice that failed: it goes once the player
    // changes the kind of link or edits the field it is about, and stays
    // while anything else changes (another field, an adapter plugged in).
    void fallaQueSeOlvida_data()
    {
        QTest::addColumn<int>("tipo");       // the choice that failed
        QTest::addColumn<QString>("cambio"); // what the player does then
        QTest::addColumn<bool>("seOlvida");

        const int serie = int(EleccionEnlace::Via::Cable);
        const int esperar = int(EleccionEnlace::Via::Escucha);
        const int conectar = int(EleccionEnlace::Via::Conexion);
        QTest::newRow("connect, then the serial cable chosen") << conectar << "serie" << true;
        QTest::newRow("connect, the computer edited") << conectar << "equipo" << true;
        QTest::newRow("connect, the TCP port edited") << conectar << "puertoTcp" << true;
        QTest::newRow("connect, an adapter plugged in") << conectar << "enchufar" << false;
        QTest::newRow("wait, the TCP port edited") << esperar << "puertoTcp" << true;
        QTest::newRow("wait, then connect chosen") << esperar << "conectar" << true;
        QTest::newRow("serial, the device edited") << serie << "dispositivo" << true;
        QTest::newRow("serial, another port picked") << serie << "otroPuerto" << true;
        QTest::newRow("serial, an adapter plugged in") << serie << "enchufar" << false;
        QTest::newRow("serial, nothing plugged in since") << serie << "mirar" << false;
    }

    void fallaQueSeOlvida()
    {
        QFETCH(int, tipo);
        QFETCH(QString, cambio);
        QFETCH(bool, seOlvida);
        Sistema sistema;
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        EleccionInicio eleccion;
        eleccion.via = EleccionEnlace::Via(tipo);
        eleccion.dispositivo = QStringLiteral("/dev/ttyUSB0");
        eleccion.equipo = QStringLiteral("salon");
        d.elegir(eleccion);
        const QString razon = QStringLiteral("No se encontró el equipo salon.");
        d.mostrarFallo(razon);

        if (cambio == QLatin1String("serie"))
            d.opcionSerie->click();
        else if (cambio == QLatin1String("conectar"))
            d.opcionConectar->click();
        else if (cambio == QLatin1String("equipo"))
            escribirEn(d.campoEquipo, QStringLiteral("salon.local"));
        else if (cambio == QLatin1String("puertoTcp"))
            escribirEn(d.campoPuertoTcp, QStringLiteral("6000"));
        else if (cambio == QLatin1String("dispositivo"))
            escribirEn(d.listaPuertos->lineEdit(), QStringLiteral("/dev/ttyUSB1"));
        else if (cambio == QLatin1String("otroPuerto"))
            d.listaPuertos->setCurrentIndex(1);
        else if (cambio == QLatin1String("enchufar"))
            sistema.puertos.prepend(puerto(QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB Serial"), {}, true));
        d.actualizarPuertos(); // as the next look at the ports does
        QCOMPARE(d.fallo(), seOlvida ? QString() : razon);
        QCOMPARE(d.textoFallo->isVisible(), !seOlvida);
        QCOMPARE(d.iconoFallo->isVisible(), !seOlvida);
    }

    // The port list's note follows a change of permission alone: nothing
    // plugged in or pulled out, but a port becomes one this user may open
    // (added to its group), or stops being one. So does the note of a
    // device typed by hand.
    void permisoQueCambiaSolo()
    {
        QTemporaryDir carpeta;
        const QString escrito = carpeta.filePath(QStringLiteral("ttyEscrito"));
        QFile archivo(escrito);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();

        Sistema sistema;
        sistema.prohibidos = {QStringLiteral("/dev/ttyUSB0"), escrito};
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        const ModeloPuertos &modelo = d.modeloPuertos();
        const auto nota = [&d] { return d.notaPuerto->text(); };
        QVERIFY2(nota().startsWith(QStringLiteral("No tiene permiso para abrir /dev/ttyUSB0")), qPrintable(nota()));
        QVERIFY(modelo.index(0).data().toString().endsWith(QStringLiteral("sin permiso para abrirlo")));

        sistema.prohibidos.remove(QStringLiteral("/dev/ttyUSB0"));
        d.actualizarPuertos(); // the poll's next look
        QCOMPARE(nota(), QStringLiteral("FT232R USB UART (FTDI)"));
        QCOMPARE(modelo.index(0).data().toString(), QStringLiteral("/dev/ttyUSB0 — FT232R USB UART (FTDI)"));
        QCOMPARE(d.eleccion().dispositivo, QStringLiteral("/dev/ttyUSB0"));

        sistema.prohibidos.insert(QStringLiteral("/dev/ttyUSB0"));
        d.actualizarPuertos();
        QVERIFY2(nota().startsWith(QStringLiteral("No tiene permiso para abrir /dev/ttyUSB0")), qPrintable(nota()));

        // Typed by hand, in no list.
        escribirEn(d.listaPuertos->lineEdit(), escrito);
        QVERIFY2(nota().startsWith(QStringLiteral("No tiene permiso para abrir ") + escrito), qPrintable(nota()));
        sistema.prohibidos.remove(escrito);
        d.actualizarPuertos();
        QCOMPARE(nota(), QString());
        QVERIFY(!d.notaPuerto->isVisible());
        QCOMPARE(d.listaPuertos->currentText(), escrito);
    }

    // The texts that change (the reason, the port's note, this computer's
    // addresses) reach a screen reader: each keeps its name and reads its
    // text as its description, as it changes.
    void textosParaElLector()
    {
        Sistema sistema;
        sistema.prohibidos = {QStringLiteral("/dev/ttyS0")};
        Dialogo dialogo(sistema);
        DialogoInicio &d = dialogo.d;
        const auto leeLoMismo = [](QLabel *etiqueta) {
            return etiqueta->isHidden() || leer(etiqueta, QAccessible::Description) == etiqueta->text();
        };
        const auto todos = [&] {
            for (QLabel *etiqueta : textosDe(d))
                if (!leeLoMismo(etiqueta))
                    return etiqueta->accessibleName() + QStringLiteral(" reads ")
                        + leer(etiqueta, QAccessible::Description) + QStringLiteral(" for ") + etiqueta->text();
            return QString();
        };
        QVERIFY2(todos().isEmpty(), qPrintable(todos()));
        QVERIFY(!leer(d.direcciones, QAccessible::Description).isEmpty());

        d.mostrarFallo(QStringLiteral("No se encontró el equipo salon."));
        QCOMPARE(leer(d.textoFallo, QAccessible::Description), QStringLiteral("No se encontró el equipo salon."));
        QCOMPARE(leer(d.textoFallo, QAccessible::Name), QStringLiteral("Por qué no se pudo empezar"));
        d.listaPuertos->setCurrentIndex(1);
        QVERIFY(leer(d.notaPuerto, QAccessible::Description).startsWith(QStringLiteral("No tiene permiso")));
        d.opcionEsperar->click();
        escribirEn(d.campoPuertoTcp, QStringLiteral("6000"));
        QVERIFY2(todos().isEmpty(), qPrintable(todos()));
    }
};

QTEST_MAIN(PruebaDialogo)
#include "tst_dialogo.moc"
