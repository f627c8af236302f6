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
#include "ui/dialogoinicio.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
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
    return QSettings(organizacionAjustes(), aplicacionAjustes());
}

QString leer(QObject *control, QAccessible::Text que)
{
    QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(control);
    return interfaz ? interfaz->text(que) : QString();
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
                eleccion.tipo = EleccionInicio::Tipo::Esperar;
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
        QCOMPARE(EleccionInicio::recordada(ajustes()).tipo, EleccionInicio::Tipo::Esperar);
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
        antes.tipo = EleccionInicio::Tipo::Conectar;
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
        QCOMPARE(jugada.tipo, EleccionInicio::Tipo::Conectar);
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
                                            << "6000" << int(EleccionInicio::Tipo::Esperar) << 6000;
        QTest::newRow("connecting, port 1") << "conectar"
                                            << "1" << int(EleccionInicio::Tipo::Conectar) << 1;
        QTest::newRow("an unknown kind") << "paloma"
                                         << "5556" << int(EleccionInicio::Tipo::Serie) << 5556;
        QTest::newRow("port 0") << "serie"
                                << "0" << int(EleccionInicio::Tipo::Serie) << 5555;
        QTest::newRow("port 70000") << "esperar"
                                    << "70000" << int(EleccionInicio::Tipo::Esperar) << 5555;
        QTest::newRow("port in letters") << "esperar"
                                         << "cinco" << int(EleccionInicio::Tipo::Esperar) << 5555;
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
        QCOMPARE(int(d.eleccion().tipo), tipoLeido);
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
        const QList<QWidget *> controles{d.opcionSerie, d.opcionEsperar, d.opcionConectar, d.listaPuertos,
                                         d.notaPuerto,  d.direcciones,   d.campoEquipo,    d.campoPuertoTcp,
                                         d.textoFallo,  d.botonJugar,    d.botonSalir};
        for (QWidget *control : controles)
            QVERIFY2(!leer(control, QAccessible::Name).isEmpty(), control->metaObject()->className());

        QSet<QChar> teclas;
        for (QRadioButton *opcion : {d.opcionSerie, d.opcionEsperar, d.opcionConectar}) {
            const qsizetype marca = opcion->text().indexOf(QLatin1Char('&'));
            QVERIFY2(marca >= 0, qPrintable(opcion->text()));
            teclas.insert(opcion->text().at(marca + 1).toLower());
        }
        QCOMPARE(teclas.size(), 3);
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

    // The dialog fits a 1024 x 600 screen, with a long failure shown and a
    // port whose description is long.
    void cabeEnPantallaPequena()
    {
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
        const QSize tamano = d.sizeHint().expandedTo(d.minimumSizeHint());
        QVERIFY2(tamano.width() <= 1024 && tamano.height() <= 600,
                 qPrintable(QStringLiteral("%1 x %2").arg(tamano.width()).arg(tamano.height())));
        QVERIFY2(d.frameGeometry().width() <= 1024 && d.frameGeometry().height() <= 600,
                 qPrintable(QStringLiteral("%1 x %2").arg(d.frameGeometry().width()).arg(d.frameGeometry().height())));
    }
};

QTEST_MAIN(PruebaDialogo)
#include "tst_dialogo.moc"
